// File and path helpers: file URLs and script paths, whole-file readers, file names.
#include <algorithm>
#include <cctype>

#include "book/foundation/PGXFileHelpers.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXFileUtilsInternal.h"
#include "platform/Platform.h"
#include "shared/SharedFiles.h"

using namespace pgxfu;

namespace {

// Returns the value of one hexadecimal digit in either case, 0 to 15. Any other character gives
// -1, which the decoder below reads as "not an escape".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each "%XY" escape into its byte, so "a%20b" becomes "a b". A "%" without two hex digits
// after it, such as a trailing "%4" or "%zz", is copied unchanged.
std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%00" stays as it is: a zero byte would cut the path short.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0 &&
            (HexValue(text[i + 1]) | HexValue(text[i + 2])) != 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The way file URLs are written here: every byte outside the unreserved set and "/" escaped.
std::string PercentEncodePath(const std::string& path) {
    // Each escaped byte becomes two upper-case hex digits, high nibble first: a space is "%20" and
    // the UTF-8 bytes of "é" give "%C3%A9".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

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
std::string PGXFileUtils::FileURLToURIPath(const std::string& url, bool /*removeDriveColon*/) {
    if (url.size() >= 8 && url.compare(0, 8, "file:///") == 0) return PercentDecode(url.substr(7));
    if (url.size() >= 7 && url.compare(0, 7, "file://") == 0) return PercentDecode(url.substr(5));
    return url;
}

std::string PGXFileUtils::AddDriveColonToURIPath(const std::string& pathOrURL) {
    if (pathOrURL.size() >= 7 && StartsWithNoCase(pathOrURL, "file://")) return pathOrURL;
    std::string encoded = PercentEncodePath(pathOrURL);
    if (encoded.rfind("//", 0) == 0) return "file:" + encoded;
    return "file://" + encoded;
}

std::string PGXFileUtils::GetURIPathFromIDFile(const IDFile& file) {
    return FileURLToURIPath(FileUtils::SysFileToFileURL(file).GetUTF8String(), true);
}

std::string PGXFileUtils::GetAllTextFromFile(const IDFile& file) {
    std::string bytes;
    // An empty string stands equally for a missing file, a folder, a failed read or an empty file.
    if (!IsFile(file) || !platform::ReadFileBytes(file.GetPath(), bytes)) return {};
    return bytes;
}

int32 PGXFileUtils::ReadTextFileToWideString(const IDFile& file, WideString& textOut) {
    std::string text;
    if (!pgx::ReadTextFileUTF8(file.GetPath(), text)) return 1;
    textOut = StringUtils::ConvertUTF8RangeToWideString(text);
    return 0;
}

int32 PGXFileUtils::ReadUTF8TextFile(const IDFile& file, std::string& textOut) {
    WideString wide;
    int32 code = ReadTextFileToWideString(file, wide);
    if (code == 0) textOut = StringUtils::ConvertWideStringToUTF8(wide);
    return code;
}

void PGXFileUtils::RemoveInvalidFileNameChars(PMString& name) {
    std::string text = name.GetUTF8String();
    // Works on UTF-8 bytes: the eight characters are ASCII, which never occur inside a multi-byte
    // sequence, so other characters come through intact. For example, "a/b:c?" becomes "a_b_c_".
    for (char& c : text) {
        switch (c) {
            case '\\': case '/': case ':': case '?': case '"': case '<': case '>': case '|':
                c = '_';
                break;
            default:
                break;
        }
    }
    name.SetUTF8String(text);
}

// Lists only regular files directly inside folder, sorted by path. extension is matched without
// its dot and ignoring ASCII case, so "TXT" finds "a.txt". Only the last extension counts
// ("x.tar.gz" is "gz"), and an empty extension finds files without one. A folder that cannot be
// opened gives an empty list.
void PGXFileUtils::GetFilesWithExtension(const IDFile& folder, const PMString& extension, std::vector<IDFile>& filesOut) {
    filesOut.clear();
    std::string wanted = ToLowerASCII(extension.GetUTF8String());
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPath(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        if (!ext.empty()) ext.erase(0, 1);
        if (ToLowerASCII(ext) == wanted) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    for (const auto& p : found) filesOut.emplace_back(p);
}

// Leaves file unchanged and returns 0 when nothing exists at its path. Otherwise it tries "Book
// 2.indd", "Book 3.indd" and so on up to 4999 next to "Book.indd", and takes the first free name.
// Returns 1 with file unchanged when the parent folder is missing or every suffix is taken.
int32 GetUniqueFilename(IDFile& file) {
    if (!Exists(file)) return 0;
    std::filesystem::path parent = file.GetPath().parent_path();
    std::error_code ec;
    if (parent.empty() || !std::filesystem::is_directory(parent, ec)) {
        LogMessage("GetParentDirectory failed in GetUniqueFilename.");
        return 1;
    }
    std::string base = file.GetPath().stem().string() + " ";
    std::string ext = file.GetPath().extension().string();  // with its dot; empty without one
    for (int n = 2; n <= 4999; ++n) {
        IDFile candidate(parent / (base + std::to_string(n) + ext));
        if (!Exists(candidate)) {
            file = candidate;
            return 0;
        }
    }
    LogMessage("Ran out of suffixes in GetUniqueFilename.");
    return 1;
}

std::string AppendSlashIfMissing(const std::string& text) {
    if (!text.empty() && text.back() == '/') return text;
    return text + "/";
}
