// Folder layout: the support, data, caches and temporary-items folders and the cached files.
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "platform/Platform.h"
#include "shared/PGXPathUtils.h"
#include "shared/SharedFiles.h"

using namespace pgxfu;

namespace {

// Locates the plug-in's folders under the local application-data folder and the files kept there:
// the product support folder, the data folder inside it, the caches and temporary-items folders,
// and single files in the support folder. Each getter starts from GetSpecialFolderIDFile, extends
// the path with PGXAppendPath and returns 0 for success and a nonzero code otherwise, writing
// outputs only on the paths shown. Names come from the edition that Ed returns. The data-folder
// getter asks for recovery of an interrupted update when the folder is missing, and deletion of a
// tree is gated by a check of its last name.
const pgx::Edition& Ed() { return pgx::FoundationEdition(); }

// Getters of one file in the support folder; the file may not exist.
int32 SupportFile(const char* function, const char* fileName, IDFile* fileOut, std::string* pathOut) {
    IDFile folder;
    // A failed support-folder lookup returns 1 with no log line here; only append errors are
    // logged.
    if (PGXSharedFileUtils::GetPGXSupportFolder(&folder, nullptr) != 0) return 1;
    int32 code = PGXSharedFileUtils::PGXAppendPath(folder, PMString(fileName), false, false);
    if (code != 0) {
        LogAppendError(function, fileName, code);
        return 1;
    }
    // The file need not exist; outputs are written only after both steps succeed.
    if (fileOut) *fileOut = folder;
    if (pathOut) *pathOut = folder.GetString();
    return 0;
}

}  // namespace

int32 PGXSharedFileUtils::PGXAppendPath(IDFile& folder, const PMString& name, bool createFolder, bool createChild) {
    std::filesystem::path p = folder.GetPath();
    int32 code = pgx::AppendPath(p, name.GetUTF8String(), createFolder, createChild);
    // folder takes whatever path the append left, even when code reports a failure.
    folder = IDFile(p);
    return code;
}

void PGXSharedFileUtils::SetFolderMakerForTesting(FolderMaker maker) { pgx::SetFolderMakerForTesting(maker); }

int32 PGXSharedFileUtils::GetSpecialFolderIDFile(int32 csidl, IDFile& folderOut) {
    platform::SpecialFolder which;
    switch (csidl) {
        case kLocalAppDataFolder: which = platform::SpecialFolder::LocalAppData; break;
        case kRoamingAppDataFolder: which = platform::SpecialFolder::RoamingAppData; break;
        case kDesktopFolder: which = platform::SpecialFolder::Desktop; break;
        // Any other constant gives 1 and leaves folderOut untouched.
        default: return 1;
    }
    auto folder = platform::GetSpecialFolder(which);
    if (!folder) return 1;
    folderOut = IDFile(*folder);
    // folderOut is already set when the path names something other than a folder, yet the result
    // is then 1.
    return IsFolder(folderOut) ? 0 : 1;
}

int32 PGXSharedFileUtils::GetSpecialFolderPathStr(int32 csidl, std::string& pathOut) {
    IDFile folder;
    if (GetSpecialFolderIDFile(csidl, folder) != 0) return 1;
    pathOut = folder.GetString();
    return 0;
}

int32 PGXSharedFileUtils::GetPGXSupportFolder(IDFile* folderOut, std::string* pathOut) {
    IDFile folder;
    int32 code = GetSpecialFolderIDFile(kLocalAppDataFolder, folder);
    if (code != 0) return code;
    // Unlike the data-folder getter, this asks the append to create the product folder.
    if (PGXAppendPath(folder, PMString(Ed().productFolder), true, true) != 0) return 1;
    if (!IsFolder(folder)) {
        // A path that still is not a folder clears pathOut and leaves folderOut untouched.
        if (pathOut) pathOut->clear();
        return 1;
    }
    if (pathOut) *pathOut = folder.GetString();
    if (folderOut) *folderOut = folder;
    return 0;
}

bool PGXSharedFileUtils::CheckDataFolders(pgx::FolderFailure& failure) {
    const std::filesystem::path local = platform::SpecialFolderPath(platform::SpecialFolder::LocalAppData);
    if (local.empty()) return true;  // no home: no folder of ours to name
    const std::filesystem::path support = local / Ed().productFolder;
    if (!pgx::MakeReadableFolder(support, failure)) return false;
    // A missing data folder is the data update's to make.
    const std::filesystem::path data = support / Ed().dataFolderName;
    struct stat st {};
    // lstat does not follow links, so only an absent name counts as missing; a dangling link, or a
    // stat failure other than ENOENT, still goes to MakeReadableFolder and its report in failure.
    if (::lstat(data.c_str(), &st) != 0 && errno == ENOENT) return true;
    return pgx::MakeReadableFolder(data, failure);
}

int32 PGXSharedFileUtils::GetTolvaDataFolderIDFile(IDFile& folderOut) {
    IDFile folder;
    if (GetPGXSupportFolder(&folder, nullptr) != 0) return 1;
    if (PGXAppendPath(folder, PMString(Ed().dataFolderName), false, false) != 0) return 1;
    // A missing folder gets one recovery attempt, and the path is returned with 0 whether or not
    // the folder exists afterwards.
    if (!Exists(folder)) RecoverDataFolderIfInterrupted(false);
    folderOut = folder;
    return 0;
}

int32 PGXSharedFileUtils::GetTolvaDataParentFolderIDFile(IDFile& folderOut) {
    return GetPGXSupportFolder(&folderOut, nullptr);
}

std::string PGXSharedFileUtils::GetTolvaDataFolderURLStr() {
    IDFile folder;
    if (GetTolvaDataFolderIDFile(folder) != 0) return {};
    return FileUtils::SysFileToFileURL(folder).GetUTF8String();
}

std::string PGXSharedFileUtils::GetTolvaDataFolderPath() {
    std::string url = GetTolvaDataFolderURLStr();
    // Any failure gives an empty string instead of a path.
    if (url.empty()) return {};
    return FileURLToURIPath(url, true);
}

int32 PGXSharedFileUtils::GetPGXProjectsFile(IDFile* fileOut, std::string* pathOut) {
    return SupportFile("GetPGXProjectsFile", Ed().projectsFileName, fileOut, pathOut);
}

int32 PGXSharedFileUtils::GetCachedUpdatesXMLFile(IDFile& fileOut) {
    return SupportFile("GetCachedUpdatesXMLFile", Ed().cachedUpdatesFileName, &fileOut, nullptr);
}

int32 PGXSharedFileUtils::GetCachedProductFile(const char* function, IDFile& fileOut) {
    return SupportFile(function, Ed().cachedProductFileName, &fileOut, nullptr);
}

std::string PGXSharedFileUtils::GetCurrentDataVersionStr(bool logErrors) {
    IDFile file;
    // Any failure, a missing file and a blank file all read as "0"; otherwise the file's text is
    // trimmed, so " 12\n" gives "12".
    if (GetTolvaDataFolderIDFile(file) != 0) return "0";
    int32 code = PGXAppendPath(file, PMString(Ed().dataVersionFileName), false, false);
    if (code != 0) {
        if (logErrors) LogAppendError("GetCurrentDataVersionStr", Ed().dataVersionFileName, code);
        return "0";
    }
    if (!Exists(file)) return "0";
    std::string version = pgx::TrimWhiteSpace(GetAllTextFromFile(file));
    return version.empty() ? "0" : version;
}

int32 PGXSharedFileUtils::GetPlugInCachesFolderIDFile(IDFile& folderOut, bool create) {
    if (GetSpecialFolderIDFile(kLocalAppDataFolder, folderOut) != 0) {
        LogMessage("Error getting the AppData folder in PGXFileUtils::GetPlugInCachesFolderIDFile.");
        return 1;
    }
    int32 code = PGXAppendPath(folderOut, PMString(Ed().productFolder), create, true);
    if (code != 0) {
        LogMessage("Error appending in PGXFileUtils::GetPlugInCachesFolderIDFile() [1]. [Err: " + std::to_string(code) + "]");
        return 1;
    }
    // With create false and no product folder the result is 0 while folderOut names the product
    // folder, not the caches folder.
    if (!create && !Exists(folderOut)) return 0;
    code = PGXAppendPath(folderOut, PMString(Ed().cachesFolderName), create, true);
    if (code != 0) {
        LogMessage("Error appending in PGXFileUtils::GetPlugInCachesFolderIDFile() [1]. [Err: " + std::to_string(code) + "]");
        return 1;
    }
    return 0;
}

int32 PGXSharedFileUtils::GetTempItemsFolderIDFile(IDFile& folderOut, bool create) {
    int32 code = GetPlugInCachesFolderIDFile(folderOut, create);
    if (code != 0) {
        LogMessage("GetPlugInCachesFolderIDFile failed in GetTempItemsFolderIDFile().");
        return code;
    }
    // The same early success: with create false, folderOut may name the caches or product folder
    // instead of the temporary-items folder.
    if (!create && !Exists(folderOut)) return 0;
    code = PGXAppendPath(folderOut, PMString(Ed().tempItemsFolderName), create, true);
    if (code != 0) {
        LogMessage("Error appending in PGXFileUtils::GetTempItemsFolderIDFile() [1]. [Err: " + std::to_string(code) + "]");
        return 1;
    }
    return 0;
}

int32 PGXSharedFileUtils::GetSSLCertsFilePath(std::string& pathOut) {
    IDFile cert;
    bool found = false;
    // The data folder's Resources/cacert.pem comes first; a failed lookup, a failed append or a
    // missing file falls through to cacert.pem in the resources folder, and only when that also
    // fails is 1 returned.
    if (GetTolvaDataFolderIDFile(cert) != 0) {
        LogMessage("GetTolvaDataFolderIDFile() failed in PGXFileUtils::GetSSLCertsFilePath(). Trying backup location.");
    } else if (PGXAppendPath(cert, PMString("Resources"), false, false) == 0 &&
               PGXAppendPath(cert, PMString("cacert.pem"), false, false) == 0 && Exists(cert)) {
        found = true;
    }
    if (!found) {
        if (GetPlugInLKFResourcesFolder(cert) != 0) {
            LogMessage("PGXFileUtils::GetPlugInLKFResourcesFolder() failed in PGXFileUtils::GetSSLCertsFilePath().");
            return 1;
        }
        if (PGXAppendPath(cert, PMString("cacert.pem"), false, false) != 0 || !Exists(cert)) {
            LogMessage("The \"cacert.pem\" file doesn't exist in PGXFileUtils::GetSSLCertsFilePath().");
            return 1;
        }
    }
    pathOut = cert.GetString();
    return 0;
}

int32 PGXSharedFileUtils::DeleteDirectory(IDFile folder, PMString nameCheck) {
    // An absent folder counts as already deleted and gives 0.
    if (!Exists(folder)) {
        LogMessage("Directory to delete does not exist in PGXFileUtils::DeleteDirectory(). Nothing to do here. [" +
                   nameCheck.GetUTF8String() + "]");
        return 0;
    }
    std::filesystem::path p = folder.GetPath();
    // For "a/b/" the file name is empty, so "a/b" is used and "b" is the name checked.
    if (!p.has_filename()) p = p.parent_path();  // a path ending in a separator
    std::string name = p.filename().string();
    // The tree is removed only when its last folder name equals nameCheck, so a path that resolved
    // to some other folder is left alone.
    if (!PMString(name).IsEqual(nameCheck)) {
        LogMessage("PGXFileUtils::DeleteDirectory() not deleted because folder name not equal to name check. "
                   "(\"Dir name: \"" + name + "\"  Name check: \"" + nameCheck.GetUTF8String() + "\").");
        return 1;
    }
    return DeleteDirectoryTree(p.string(), true) ? 0 : 1;
}

bool PGXSharedFileUtils::DeleteDirectoryTree(const std::string& path, bool /*permanent*/) {
    // There is no recycle bin to send the folder to: both kinds delete it.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    // Success needs no error from remove_all and nothing left at the path, a link included, since
    // symlink_status does not follow it.
    if (ec || std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        LogMessage("Failed to delete the directory: \"" + path + "\"");
        return false;
    }
    return true;
}

int32 PGXSharedFileUtils::DeleteTempItemsFolder() {
    IDFile folder;
    // With create false the getter can succeed with a shorter path, which DeleteDirectory's name
    // check then refuses; errors are not passed on and the result is always 0.
    if (GetTempItemsFolderIDFile(folder, false) == 0 && IsFolder(folder)) {
        DeleteDirectory(folder, PMString(Ed().tempItemsFolderName));
    }
    return 0;
}

bool PGXSharedFileUtils::DoesDebugFileExist(const std::string& markerName) {
    IDFile marker;
    // No Desktop: no marker (looking never makes the folder).
    if (GetSpecialFolderIDFile(kDesktopFolder, marker) != 0) return false;
    const int32 code = PGXAppendPath(marker, PMString(markerName.c_str()), false, false);
    if (code != 0) {
        LogAppendError("DoesDebugFileExist", markerName, code);
        return false;
    }
    // Only existence counts; the marker's content is not read.
    return Exists(marker);
}
