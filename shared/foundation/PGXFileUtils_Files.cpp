// File and path helpers: file URLs and script paths, whole-file readers, file names.
#include <algorithm>
#include <cctype>

#include "shared/foundation/PGXFileHelpers.h"
#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "platform/Platform.h"
#include "shared/PGXPathUtils.h"
#include "shared/SharedFiles.h"

using namespace pgxfu;

namespace {

// Converts between file URLs and paths, reads whole text files, cleans file names, lists a
// folder's files by extension and writes text with CR LF pairs collapsed. Each method hands an
// IDFile's path or UTF-8 text to a pgx, platform or string helper and wraps the result back into
// an IDFile, PMString or WideString. Status codes are 0 for success and 1, or the helper's own
// code, for failure. Case is folded for ASCII letters only.
bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

std::string ToLowerASCII(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Paths are native POSIX paths: a leading one-letter folder is not a drive, so the drive-colon
// rewrites of the script path form have nothing to do and the path form is the absolute path.
std::string PGXSharedFileUtils::FileURLToURIPath(const std::string& url, bool /*removeDriveColon*/) {
    return pgx::FileURLToURIPath(url);
}

std::string PGXSharedFileUtils::AddDriveColonToURIPath(const std::string& pathOrURL) {
    if (pathOrURL.size() >= 7 && StartsWithNoCase(pathOrURL, "file://")) return pathOrURL;
    return pgx::PathToFileURL(pathOrURL);
}

std::string PGXSharedFileUtils::GetURIPathFromIDFile(const IDFile& file) {
    return FileURLToURIPath(FileUtils::SysFileToFileURL(file).GetUTF8String(), true);
}

std::string PGXSharedFileUtils::GetAllTextFromFile(const IDFile& file) { return pgx::AllTextFromFile(file.GetPath()); }

int32 PGXSharedFileUtils::ReadTextFileToWideString(const IDFile& file, WideString& textOut) {
    std::string text;
    // An unreadable file gives 1 and leaves textOut unchanged.
    if (!pgx::ReadTextFileUTF8(file.GetPath(), text)) return 1;
    textOut = StringUtils::ConvertUTF8RangeToWideString(text);
    return 0;
}

int32 PGXSharedFileUtils::ReadUTF8TextFile(const IDFile& file, std::string& textOut) {
    WideString wide;
    // The UTF-8 text makes a round trip through a wide string, and textOut is written only when
    // the read succeeds.
    int32 code = ReadTextFileToWideString(file, wide);
    if (code == 0) textOut = StringUtils::ConvertWideStringToUTF8(wide);
    return code;
}

void PGXSharedFileUtils::RemoveInvalidFileNameChars(PMString& name) {
    std::string text = name.GetUTF8String();
    pgx::RemoveInvalidFileNameChars(text);
    name.SetUTF8String(text);
}

void PGXSharedFileUtils::GetFilesWithExtension(const IDFile& folder, const PMString& extension, std::vector<IDFile>& filesOut) {
    filesOut.clear();
    // The extension is given without its dot: "JSX" matches "b.Jsx" (".Jsx", dot dropped, lowered
    // to "jsx"), ".jsx" matches nothing, and a file with no extension matches only an empty one.
    std::string wanted = ToLowerASCII(extension.GetUTF8String());
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    // A folder that cannot be opened sets ec, the loop runs zero times and filesOut stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPath(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        if (!ext.empty()) ext.erase(0, 1);
        if (ToLowerASCII(ext) == wanted) found.push_back(entry.path());
    }
    // Sorting gives callers one order whatever order the directory lists in.
    std::sort(found.begin(), found.end());
    for (const auto& p : found) filesOut.emplace_back(p);
}

int32 GetUniqueFilename(IDFile& file) {
    std::filesystem::path p = file.GetPath();
    int32 code = pgx::UniqueFilename(pgx::FoundationEdition(), p);
    // file changes only on success; on failure it keeps the name it came with.
    if (code == 0) file = IDFile(p);
    return code;
}

std::string AppendSlashIfMissing(const std::string& text) {
    // An empty text becomes "/".
    if (!text.empty() && text.back() == '/') return text;
    return text + "/";
}

int32 PGXSharedFileUtils::WriteTextFileCRLF(const WideString& text, const IDFile& file) {
    const std::string utf8 = StringUtils::ConvertWideStringToUTF8(text);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Each CR LF pair becomes a lone CR; lone CRs and LFs are copied, so "a\r\nb\nc" is
        // written from "a\rb\nc".
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            out.push_back('\r');
            ++i;
        } else {
            out.push_back(utf8[i]);
        }
    }
    return platform::WriteTextModeFile(file.GetPath(), out, true) ? 0 : 1;
}
