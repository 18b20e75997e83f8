// The wall-art plug-in's own file utilities.
#include <sys/stat.h>

#include <cctype>

#include "shared/PGXTextUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "wallart/foundation/PGXFileUtils.h"

using namespace pgxfu;

namespace {

// Set by SetMissingFileRecovery and SetDataFolderDownload. While they are null, a missing file
// counts as declined and DownloadDataFolder returns 1.
PGXFileUtils::MissingFileRecovery gRecovery = nullptr;
PGXFileUtils::DataFolderDownload gDownload = nullptr;

// White space at the end of a line (the classic locale's space class).
void TrimEnd(std::string& s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
}

}  // namespace

int32 PGXFileUtils::GetCachedDimensionsJSONFile(IDFile& fileOut) {
    return GetCachedProductFile("GetCachedDimensionsJSONFile", fileOut);
}

void PGXFileUtils::SetMissingFileRecovery(MissingFileRecovery recovery) { gRecovery = recovery; }

void PGXFileUtils::SetDataFolderDownload(DataFolderDownload download) { gDownload = download; }

int32 PGXFileUtils::DownloadDataFolder() { return gDownload ? gDownload() : 1; }

// Only a missing file reaches the recovery. Both out flags are written on every path and stay
// false unless the recovery sets them; with no recovery installed, the result is 0.
int32 PGXFileUtils::HandleTolvaDataFileMissing(const IDFile& file, bool* downloadAttemptedOut,
                                               bool* freshDataFolderOut) {
    bool attempted = false, fresh = false;
    int32 result = 0;
    if (!Exists(file)) {
        LogMessage("PGXFileUtils::HandleTolvaDataFileMissing() missing file: \"" + file.GetString() + "\".");
        if (gRecovery) result = gRecovery(file, attempted, fresh);
    }
    if (downloadAttemptedOut) *downloadAttemptedOut = attempted;
    if (freshDataFolderOut) *freshDataFolderOut = fresh;
    return result;
}

// The data folder itself goes through the recovery first. The path built is <data
// folder>/Locales/<locale>/UI/<fileName>.
int32 PGXFileUtils::GetFileFromCurrentLocaleUIFolder(const std::string& fileName, IDFile& fileOut) {
    IDFile folder;
    if (GetTolvaDataFolderIDFile(folder) != 0) {
        LogMessage("GetTolvaDataFolderIDFile failed in PGXFileUtils::GetFileFromCurrentLocaleUIFolder()");
        return 1;
    }
    bool attempted = false, fresh = false;
    if (HandleTolvaDataFileMissing(folder, &attempted, &fresh) != 0) {
        LogMessage("HandleTolvaDataFileMissing() for tolvaDataRootFolder failed in "
                   "PGXFileUtils::GetFileFromCurrentLocaleUIFolder().");
        return 1;
    }
    // Only these two appends stop on an error; the UI and file-name appends below are not checked.
    for (const std::string& name : {std::string("Locales"), GetAppLocaleStr()}) {
        const int32 code = PGXAppendPath(folder, PMString(name.c_str()), false, false);
        if (code != 0) {
            LogMessage("PGXAppendPath error in PGXFileUtils::GetFileFromCurrentLocaleUIFolder() appending \"" +
                       fileName + "\" [Err: " + std::to_string(code) + "]");
            return 1;
        }
    }
    PGXAppendPath(folder, PMString("UI"), false, false);
    PGXAppendPath(folder, PMString(fileName.c_str()), false, false);
    fileOut = folder;
    // A fresh data folder was just installed, so the file is checked directly instead of being
    // offered for recovery a second time.
    if (fresh) {
        if (Exists(fileOut)) return 0;
        LogMessage("After new data folder installed, the file, \"" + fileOut.GetString() +
                   "\" is still missing in PGXFileUtils::GetFileFromCurrentLocaleUIFolder().");
        return 1;
    }
    // A result of 0 here may also mean the user declined, so the file can still be missing.
    if (HandleTolvaDataFileMissing(fileOut) != 0) {
        LogMessage("HandleTolvaDataFileMissing() failed for the missing file \"" + fileOut.GetString() +
                   "\" in PGXFileUtils::GetFileFromCurrentLocaleUIFolder().");
        return 1;
    }
    return 0;
}

int32 PGXFileUtils::LoadTabDelLocalizationsFromUTF8File(const IDFile& file, std::map<std::string, WideString>& mapOut,
                                                        std::vector<std::string>* keysOut) {
    mapOut.clear();
    if (keysOut) keysOut->clear();
    std::string text;
    if (ReadUTF8TextFile(file, text) != 0) return 1;
    // Drops a UTF-8 byte-order mark only when it is at the very start of the text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    size_t start = 0;
    // The loop stops on the last line, whether or not it ends with a newline. For "a\tb\n", the
    // first pass reads "a\tb"; the second finds no newline, reads an empty line and breaks.
    for (int32 lineNumber = 1; start <= text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        TrimEnd(line);
        // Lines of two characters or fewer after trimming, such as "ab", are skipped without a log
        // line, but they still count toward the line number.
        if (line.size() <= 2) {
            if (end == text.size()) break;
            continue;
        }
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            LogMessage("There were not exactly 2 items separated by a tab on line " + std::to_string(lineNumber) +
                       " in the file: \"" + file.GetString() +
                       "\". Line will be ignored. [PGXFileUtils::LoadTabDelLocalizationsFromUTF8File()].");
        } else {
            const std::string key = line.substr(0, tab);
            std::string value = line.substr(tab + 1);
            // Only the text up to the second tab is kept: "k\tv\textra" stores "v".
            if (const size_t next = value.find('\t'); next != std::string::npos) value.resize(next);
            if (keysOut) keysOut->push_back(key);
            // For a duplicate key, the later value wins in the map, while keysOut lists the key
            // once for each line it appears on.
            mapOut[key] = StringUtils::ConvertUTF8RangeToWideString(value);
        }
        if (end == text.size()) break;
    }
    return 0;
}

int32 PGXFileUtils::WriteUTF8StrToFile(const std::string& text, const IDFile& file) {
    // The text is converted to a wide string, then written by WriteTextFileCRLF with CR LF line
    // ends.
    return WriteTextFileCRLF(StringUtils::ConvertUTF8RangeToWideString(text), file);
}

int64 PGXFileUtils::GetFileSize(const IDFile& file) {
    if (!Exists(file)) return -1;
    struct stat st {};
    // An existing file whose stat call fails is reported as 0 bytes, not -1.
    if (::stat(file.GetString().c_str(), &st) != 0) return 0;
    return static_cast<int64>(st.st_size);
}

std::string PGXFileUtils::GetLowerCaseExtension(const std::string& fileName) {
    // Examples: "Photo.JPG" gives "jpg", "a.tar.gz" gives "gz", "name." gives an empty string, and
    // ".hidden" gives "hidden".
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
