#include "book/dialog/PGXBooksTreeView.h"

#include <filesystem>

#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"

const pgx::PGXTreeNodeHooks& PGXBooksTreeHooks() {
    static const pgx::PGXTreeNodeHooks hooks = pgx::TabKeyedHooks(pgx::kLeafcraft);
    return hooks;
}

PGXBooksTreeViewAdapter::PGXBooksTreeViewAdapter(IPMUnknown* boss)
    : PGXProjectsTreeViewAdapter(boss, PGXBooksTreeHooks()) {
    IDFile file;
    if (PGXFileUtils::GetPGXSupportFolder(&file, nullptr) != 0) return;
    const int32 err = PGXFileUtils::PGXAppendPath(file, PMString("Projects.xml"), false, false);
    if (err != 0) {
        LogMessage("PGXAppendPath error in PGXBooksTreeViewAdapter::PGXBooksTreeViewAdapter() appending \"Projects.xml\". [Err: " +
                   std::to_string(err) + "]");
        return;
    }
    std::error_code ec;
    const bool missing = !std::filesystem::exists(file.GetPath(), ec);
    fProjects.LoadProjectsFromFilePath(file.GetString(), missing);
}

PMString PGXBooksTreeViewAdapter::ProjectKey(int32 n) const { return PMString(fProjects.GetNthBookItemTitle(n)); }

PGXBooksTVWidgetMgr::PGXBooksTVWidgetMgr(IPMUnknown* boss) : PGXProjectsTVWidgetMgr(boss, pgx::kLeafcraft) {}
