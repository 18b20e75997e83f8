/*
 * Supplies the books tree with its node hooks and rows. The adapter loads the project list when
 * constructed and keys row n by the nth stored book title. The widget manager adds nothing of its
 * own.
 */
#include "book/dialog/PGXBooksTreeView.h"

#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/foundation/PGXProjectsFileLocation.h"

// Built once on first call, so every node ID and the adapter share one hooks object.
const pgx::PGXTreeNodeHooks& PGXBooksTreeHooks() {
    static const pgx::PGXTreeNodeHooks hooks = pgx::TabKeyedHooks(pgx::kLeafcraft);
    return hooks;
}

PGXBooksTreeViewAdapter::PGXBooksTreeViewAdapter(IPMUnknown* boss)
    : PGXProjectsTreeViewAdapter(boss, PGXBooksTreeHooks()) {
    std::string path;
    bool missing = false;
    // When no projects path can be had, the manager is left as constructed.
    if (pgx::GetProjectsFilePath(path, missing)) fProjects.LoadProjectsFromFilePath(path, missing);
}

PMString PGXBooksTreeViewAdapter::ProjectKey(int32 n) const { return PMString(fProjects.GetNthBookItemTitle(n)); }

PGXBooksTVWidgetMgr::PGXBooksTVWidgetMgr(IPMUnknown* boss) : PGXProjectsTVWidgetMgr(boss, pgx::kLeafcraft) {}
