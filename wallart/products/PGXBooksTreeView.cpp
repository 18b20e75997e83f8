/*
 * Supplies the books tree's row text and key order, and finds the open project dialog's
 * ProjectManager by going from the session data to the stored dialog, its panel, the tree widget
 * and the tree's adapter. The adapter loads the projects file when it is built. Row text depends
 * on that lookup, so rows show the untitled name whenever no dialog is stored in the session data.
 */
#include "wallart/products/PGXBooksTreeView.h"

#include "host/Dialogs.h"
#include "host/Session.h"
#include "host/Widgets.h"
#include "shared/foundation/PGXProjectsFileLocation.h"
#include "shared/foundation/PGXFoundation.h"
#include "wallart/products/IPGXBookData.h"

namespace {

// A row shows the title of the project with its key, or the untitled text.
PMString RowText(const PMString& key) {
    ProjectManager* projects = PGXOpenDialogProjects();
    PMString title = projects ? projects->GetTitleForKVRNID(key) : PMString();
    if (title.empty()) {
        title = PMString(pgx::kPanelcraft.StringKey("NewBookTemplateName").c_str());
        title.Translate();
    }
    title.SetTranslatable(false);
    return title;
}

int32 CompareKeys(const PMString& a, const PMString& b) {
    const int c = a.GetUTF8String().compare(b.GetUTF8String());  // byte-wise; a prefix comes first
    // Clamps the comparison to -1, 0 or 1; for example, "ab" against "abc" gives -1.
    return static_cast<int32>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

}  // namespace

const pgx::PGXTreeNodeHooks& PGXBooksTreeHooks() {
    // Built once, on the first call; the node IDs and the adapter all share this one instance.
    static const pgx::PGXTreeNodeHooks hooks{pgx::kPanelcraft.prefix + 0x0B, &RowText, &CompareKeys};
    return hooks;
}

ProjectManager* PGXOpenDialogProjects() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) {
        LogMessage("bookData is nil in PGXProjectDialogObserver::Update().");
        return nullptr;
    }
    IDialog* dialog = bookData->GetKVRNDialog();
    if (!dialog) {
        LogMessage("kvrnDialog is NULL in PGXBooksTVWidgetMgr::ApplyDataToWidget()");
        return nullptr;
    }
    InterfacePtr<IPanelControlData> panel(dialog, host::kPanelControlDataIID);
    IControlView* tree = panel ? panel->FindWidget(WidgetID(pgx::kPanelcraft.prefix + 0x38), 9999) : nullptr;
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, host::kTreeViewHierarchyAdapterIID);
    // Null when the tree's adapter is of another class, so the function returns nullptr rather
    // than a wrong manager.
    auto* ours = dynamic_cast<PGXBooksTreeViewAdapter*>(adapter.get());
    return ours ? ours->GetProjectManager() : nullptr;
}

PGXBooksTreeViewAdapter::PGXBooksTreeViewAdapter(IPMUnknown* boss)
    : PGXProjectsTreeViewAdapter(boss, PGXBooksTreeHooks()) {
    std::string path;
    bool missing = false;
    // Nothing is loaded when no path is found; otherwise the missing flag is passed on to the
    // loader.
    if (pgx::GetProjectsFilePath(path, missing)) fProjectManager.LoadProjectsFromFilePath(path, missing);
}

PGXBooksTVWidgetMgr::PGXBooksTVWidgetMgr(IPMUnknown* boss) : PGXProjectsTVWidgetMgr(boss, pgx::kPanelcraft) {}
