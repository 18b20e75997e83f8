/*
 * Locates Projects.xml in the support folder; it logs and returns false when the folder or the
 * appended path cannot be got.
 */
#include "shared/foundation/PGXProjectsFileLocation.h"

#include <filesystem>

#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"

namespace pgx {

bool GetProjectsFilePath(std::string& path, bool& missing) {
    IDFile file;
    if (PGXSharedFileUtils::GetPGXSupportFolder(&file, nullptr) != 0) {
        LogMessage("Didn't get the preferences folder in PGXBooksTreeViewAdapter::PGXBooksTreeViewAdapter().");
        return false;
    }
    const int32 err = PGXSharedFileUtils::PGXAppendPath(file, PMString("Projects.xml"), false, false);
    if (err != 0) {
        LogMessage("PGXAppendPath error in PGXBooksTreeViewAdapter::PGXBooksTreeViewAdapter() appending \"Projects.xml\". [Err: " +
                   std::to_string(err) + "]");
        return false;
    }
    std::error_code ec;
    // A missing file is reported through missing rather than as a failure, and a filesystem error
    // also counts as missing; path is set in both cases.
    missing = !std::filesystem::exists(file.GetPath(), ec);
    path = file.GetString();
    return true;
}

}  // namespace pgx
