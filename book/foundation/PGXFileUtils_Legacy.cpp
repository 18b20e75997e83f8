// Preferences and projects of earlier releases, moved into the support folder at start-up.
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"

using namespace pgxfu;

namespace {

const char* LegacyFolderName() { return LeafcraftEdition().legacySupportFolder; }

// The legacy folder; 0 with the folder when it exists, missingResult with the path text
// cleared when it does not.
int32 LegacyFolder(const char* function, int32 missingResult, IDFile* folderOut, std::string* pathOut) {
    IDFile folder;
    // Any failure to build the path gives 1, whatever missingResult asks for.
    if (PGXFileUtils::GetSpecialFolderIDFile(PGXFileUtils::kLocalAppDataFolder, folder) != 0) return 1;
    int32 code = PGXFileUtils::PGXAppendPath(folder, PMString(LegacyFolderName()), false, false);
    if (code != 0) {
        LogAppendError(function, LegacyFolderName(), code);
        return 1;
    }
    // folderOut is written only when the folder exists; otherwise it keeps its old value.
    if (IsFolder(folder)) {
        if (folderOut) *folderOut = folder;
        if (pathOut) *pathOut = folder.GetString();
        return 0;
    }
    if (pathOut) pathOut->clear();
    return missingResult;
}

// Moves a legacy file into the support folder, keeping its name.
bool MoveIntoSupportFolder(const IDFile& legacyFile, const IDFile& supportFolder) {
    IDFile target(supportFolder.GetPath() / legacyFile.GetPath().filename());
    // Does not overwrite: when a file of that name is already in the support folder, the legacy
    // file stays where it is and false comes back.
    if (Exists(target)) return false;
    std::error_code ec;
    std::filesystem::rename(legacyFile.GetPath(), target.GetPath(), ec);
    if (!ec) return true;
    // Another file system: copy, then remove the original only once the copy is whole.
    if (!std::filesystem::copy_file(legacyFile.GetPath(), target.GetPath(), ec) || ec) {
        // Drops any partial copy, so the existence check above does not block a later attempt.
        std::filesystem::remove(target.GetPath(), ec);
        return false;
    }
    // A failed removal of the original is not reported; both copies then remain and the move still
    // counts as done.
    std::filesystem::remove(legacyFile.GetPath(), ec);
    return true;
}

}  // namespace

int32 PGXFileUtils::GetPGXPreferencesFolder_Legacy(IDFile* folderOut, std::string* pathOut) {
    // A missing preferences folder is not an error: the result is 0 with the path text cleared.
    return LegacyFolder("GetPGXPreferencesFolder_Legacy", 0, folderOut, pathOut);
}

int32 PGXFileUtils::GetPGXSupportFolder_Legacy(IDFile* folderOut, std::string* pathOut) {
    // Unlike the preferences folder, a missing support folder gives 1.
    return LegacyFolder("GetPGXSupportFolder_Legacy", 1, folderOut, pathOut);
}

int32 PGXFileUtils::GetPGXPreferencesFile_Legacy(IDFile* fileOut, std::string* pathOut) {
    if (pathOut) pathOut->clear();
    IDFile folder;
    std::string folderPath;
    // Since a missing folder still gives 0, the cleared path text is what shows that it is absent.
    if (GetPGXPreferencesFolder_Legacy(&folder, &folderPath) != 0 || folderPath.empty() || !IsFolder(folder)) return 1;
    const char* name = LeafcraftEdition().preferencesFileName;
    int32 code = PGXAppendPath(folder, PMString(name), false, false);
    if (code != 0) {
        LogAppendError("GetPGXPreferencesFile_Legacy", name, code);
        return 1;
    }
    // pathOut is filled only when the file exists, and fileOut whenever the path could be built.
    if (pathOut && Exists(folder)) *pathOut = folder.GetString();
    if (fileOut) *fileOut = folder;
    return 0;
}

int32 PGXFileUtils::GetPGXProjectsFile_Legacy(IDFile* fileOut, std::string* pathOut) {
    IDFile folder;
    // A missing legacy support folder ends here with 1.
    if (GetPGXSupportFolder_Legacy(&folder, nullptr) != 0) return 1;
    const char* name = LeafcraftEdition().projectsFileName;
    int32 code = PGXAppendPath(folder, PMString(name), false, false);
    if (code != 0) {
        LogAppendError("GetPGXProjectsFile_Legacy", name, code);
        return 1;
    }
    if (fileOut) *fileOut = folder;
    if (pathOut) *pathOut = folder.GetString();
    return 0;
}

// Moves the legacy preferences file and then the legacy projects file into the support folder.
// Each move happens only when its new file does not exist yet and the legacy one does. Always
// returns 0; failures are only logged.
int32 PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded() {
    // Preferences.
    IDFile current, legacy, support;
    if (GetPGXPreferencesFile(&current, nullptr, false) == 0 && !Exists(current) &&
        GetPGXPreferencesFile_Legacy(&legacy, nullptr) == 0 && Exists(legacy)) {
        if (GetPGXSupportFolder(&support, nullptr) != 0) {
            LogMessage("Failed to get the new preferences file reference in "
                       "PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().");
        } else if (MoveIntoSupportFolder(legacy, support)) {
            LogMessage("Successfully moved legacy preferences file in PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().");
        } else {
            LogMessage("Failed to move the legacy preferences file in "
                       "PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().");
        }
    }
    // Projects.
    if (GetPGXProjectsFile(&current, nullptr) != 0 || Exists(current)) return 0;
    if (GetPGXProjectsFile_Legacy(&legacy, nullptr) != 0 || !Exists(legacy)) return 0;
    if (GetPGXProjectsFile(&current, nullptr) != 0) {
        LogMessage("Failed to get the new projects file reference in PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().");
        return 0;
    }
    if (GetPGXSupportFolder(&support, nullptr) != 0) {
        LogMessage("Failed to get support folder in PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().");
        return 0;
    }
    if (MoveIntoSupportFolder(legacy, support)) {
        LogMessage("Successfully moved legacy projects file in PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().");
    } else {
        LogMessage("Failed to move the legacy projects file in PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().");
    }
    return 0;
}
