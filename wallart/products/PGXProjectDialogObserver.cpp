// The wall-art project dialog's observer: attaching, the route table that hands every change to
// one handler, the project list (add, remove, select, rename), the log-in and log-out buttons
// and the two help buttons.
//
// A handler that joins later is one row of Routes() (and its member function).
#include <jansson.h>

#include "host/Session.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "shared/foundation/PGXFoundation.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/products/PGXBooksTreeView.h"
#include "wallart/products/PGXProjectDialogController.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/ProjectManager.h"

using namespace kvrndlg;

namespace {

// The log-in hook that SetLogInProcedure installs. It stays null until set, and while it is null
// DoLogIn's attempt step logs a message and returns 1 without trying.
PGXProjectDialogObserver::LogInFn gLogIn = nullptr;

using namespace pgx::route;

// (interface, widget) pairs the observer attaches to, in order.
const pgx::ProjectDialogObserverBase::Attachment kAttachments[] = {
    {host::kBooleanControlDataIID, host::kOKButtonWidgetID},
    {host::kRollOverButtonIID, kHelp},
    {host::kRollOverButtonIID, kLogIn},
    {host::kStringListControlDataIID, kProductDD},
    {host::kStringListControlDataIID, kMaterialDD},
    {host::kStringListControlDataIID, kSizeDD},
    {host::kTextControlDataIID, kTitle},
    {host::kBooleanControlDataIID, kCreateTemplate},
    {host::kBooleanControlDataIID, kAdd},
    {host::kBooleanControlDataIID, kRemove},
    {host::kRollOverButtonIID, kReplaceTemplate},
    {host::kRollOverButtonIID, kOpenDocument},
    {host::kRollOverButtonIID, kLinkDocument},
    {host::kTreeViewControllerIID, kTree},
    {host::kRollOverButtonIID, kLogOut},
    {host::kStringListControlDataIID, kCurrencyDD},
    {host::kRollOverButtonIID, kUpload},
    {host::kRollOverButtonIID, kWallArtHelp},
};

}  // namespace

// This replaces any hook set earlier, and one hook serves every observer in the process. Passing
// null puts log-in back in the state where each attempt only logs and returns 1.
void PGXProjectDialogObserver::SetLogInProcedure(LogInFn fn) { gLogIn = fn; }

// --- The route table -----------------------------------------------------------------------------

const std::vector<PGXProjectDialogObserver::Route>& PGXProjectDialogObserver::Routes() {
    using P = pgx::RoutePending;
    using G = pgx::RouteTextGuard;
    using O = PGXProjectDialogObserver;
    // Each handler commits a title still being typed itself (it is also called from elsewhere),
    // and ends with the control states refreshed; the rows ask for neither.
    // widget, message (0 any), pending, guard, commit first, stop when refused, refresh last, action
    static const std::vector<Route> kRoutes = {
        {host::kOKButtonWidgetID, kPress, P::kClear, G::kNone, false, false, false, &O::OnOK, "ok"},
        {host::kCancelButtonWidgetID, 0, P::kKeep, G::kNone, false, false, false, &O::OnCancel, "cancel"},
        {kTree, kTreeSel, P::kClear, G::kNone, false, false, false, &O::OnTreeSelection, "select project"},
        {kTree, kTreeSelUser, P::kClear, G::kNone, false, false, false, &O::OnTreeSelection, "select project"},
        {kUpload, kPress, P::kHandBackFirst, G::kNone, false, false, false, &O::OnUpload, "upload"},
        {kCreateTemplate, kPress, P::kHandBackFirst, G::kNone, false, false, false, &O::OnCreateTemplate,
         "create template"},
        {kMaterialDD, kChoice, P::kClear, G::kNone, false, false, false, &O::OnMaterial, "material"},
        {kProductDD, kChoice, P::kClear, G::kNone, false, false, false, &O::OnProduct, "product"},
        {kSizeDD, kChoice, P::kClear, G::kNone, false, false, false, &O::OnSize, "size"},
        {kCurrencyDD, kChoice, P::kClear, G::kNone, false, false, false, &O::OnCurrency, "currency"},
        {kTitle, kTextChange, P::kClear, G::kUnlessGuarded, false, false, false, &O::OnTitle, "title"},
        // Presses of the other buttons.
        {kHelp, kPress, P::kClear, G::kNone, false, false, false, &O::OnHelp, "help"},
        {kLogOut, kPress, P::kClear, G::kNone, false, false, false, &O::OnLogOut, "log out"},
        {kLogIn, kPress, P::kClear, G::kNone, false, false, false, &O::OnLogIn, "log in"},
        {kAdd, kPress, P::kClear, G::kNone, false, false, false, &O::OnAdd, "add project"},
        {kRemove, kPress, P::kClear, G::kNone, false, false, false, &O::OnRemove, "remove project"},
        {kReplaceTemplate, kPress, P::kClear, G::kNone, false, false, false, &O::OnReplaceTemplate,
         "replace template"},
        {kOpenDocument, kPress, P::kClear, G::kNone, false, false, false, &O::OnOpenDocument, "open document"},
        {kLinkDocument, kPress, P::kClear, G::kNone, false, false, false, &O::OnLinkDocument, "link document"},
        {kWallArtHelp, kPress, P::kClear, G::kNone, false, false, false, &O::OnWallArtHelp, "wall-art help"},
    };
    // The table is a function-local static, so it is built on the first call and every observer
    // shares it. Adding a handler means adding one row; the order of rows is the table's own.
    return kRoutes;
}

// --- Life, attaching ----------------------------------------------------------------------------

PGXProjectDialogObserver::PGXProjectDialogObserver(IPMUnknown* boss)
    : ProjectDialogObserverBase(boss, pgx::kPanelcraft, kTree, kAttachments) {
    // The order matters: the status text is shown first, then the material and size drop-downs are
    // reset to position 0, and only then are enable states worked out from that state.
    SetLogInStatusText();
    InitWidgetState();
    UpdateControlsEnableSettings();
}

// Without a panel, nothing is reset. Each drop-down is handled only when its widget is found, so a
// missing size drop-down does not stop the material reset.
void PGXProjectDialogObserver::InitWidgetState() {
    IPanelControlData* panel = Panel(nullptr);
    if (!panel) return;
    if (IControlView* material = panel->FindWidget(WidgetID(kMaterialDD), 9999)) {
        InterfacePtr<IDropDownListController> dd(material, host::kDropDownListControllerIID);
        if (dd) dd->Select(0, true, false);
    }
    if (IControlView* size = panel->FindWidget(WidgetID(kSizeDD), 9999)) {
        // An empty position list with offset 0 disables every size item, so no size can be chosen
        // until a material fills the list.
        SetDropDownItemsEnabled(kSizeDD, {}, 0);
        InterfacePtr<IDropDownListController> dd(size, host::kDropDownListControllerIID);
        if (dd) dd->Select(0, true, false);
    }
}

// Each item is enabled only when some position plus offset equals its index, and every other item
// is disabled. For example, positions {2, 5} with offset 1 enable items 3 and 6 and disable the
// rest. The sum is taken in int64 so a large offset cannot overflow int32.
void PGXProjectDialogObserver::SetDropDownItemsEnabled(uint32 widget, const std::vector<int32>& positions,
                                                       int32 offset) {
    IControlView* v = Find(widget);
    InterfacePtr<IDropDownListController> dd(v, host::kDropDownListControllerIID);
    InterfacePtr<IStringListControlData> list(v, host::kStringListControlDataIID);
    if (!dd || !list) return;
    for (int32 i = 0; i < list->Length(); ++i) {
        bool on = false;
        for (int32 p : positions)
            if (static_cast<int64>(p) + offset == i) on = true;
        // EnableItem is called only when the state actually changes, which skips calls that would
        // change nothing.
        if (dd->IsItemEnabled(i) != on) dd->EnableItem(i, on);
    }
}

// --- Dispatch -----------------------------------------------------------------------------------

void PGXProjectDialogObserver::Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol,
                                      void* changedBy) {
    // Every notification goes through RouteChange with this observer. The matching row of Routes()
    // then decides the pending-widget handling, the guard and the handler to run.
    RouteChange(*this, theChange, theSubject, protocol, changedBy);
}

void PGXProjectDialogObserver::OnSessionClosing() {
    // The flag is set before the dialog is closed so that CommitTitle does nothing while the
    // dialog is going away.
    fDialogClosing = true;
    if (IPGXBookData* bookData = BookData())
        if (IDialog* dialog = bookData->GetKVRNDialog()) dialog->Close(true);
}

void PGXProjectDialogObserver::CommitTitle() {
    // Nothing is committed when a commit is already running, when a project is loading, when the
    // dialog is closing, or when no project is selected (index -1). The fCommittingTitle flag
    // stops a commit from starting itself again through HandleTitleChanged.
    if (fCommittingTitle || fLoadingProject || fDialogClosing || GetSelectedProjectIndex() < 0) return;
    Trace("commit");
    fCommittingTitle = true;
    HandleTitleChanged();
    fCommittingTitle = false;
}

void PGXProjectDialogObserver::OnCancel() {
    // The typed title is stored before the cancel is passed on, so a title edit is not lost on
    // cancel.
    CommitTitle();
    PassChangeOn();
}

// Both help buttons go through OpenHelpPage, each with its own URL; only the flag passed differs
// (true here, false in the wall-art handler).
void PGXProjectDialogObserver::OnHelp() { OpenHelpPage(PGXFileUtils::GetHelpURL(), true); }

void PGXProjectDialogObserver::HandleWallArtHelpButton() { OpenHelpPage(PGXFileUtils::GetWallArtHelpURL(), false); }

void PGXProjectDialogObserver::OnLogOut() {
    // Any answer other than 0 leaves the session logged in and the status text unchanged.
    if (PGXDialogs::DoReallyLogOutNowAlert() != 0) return;
    if (IPGXBookData* bookData = BookData()) bookData->LogOut();
    SetLogInStatusText();
}

void PGXProjectDialogObserver::OnReplaceTemplate() {
    // The template is rebuilt only when the alert returns 0.
    if (PGXDialogs::DoReplaceWallArtTemplateAlert() == 0) HandleCreatePagesTemplateButton(false);
}

void PGXProjectDialogObserver::OnOpenDocument() {
    HandleOpenDocButton(false);
    // The event is sent whatever the open did. SendOpenedLegacyEvent itself skips it when
    // analytics are off or no project is selected.
    SendOpenedLegacyEvent();
}

void PGXProjectDialogObserver::SendOpenedLegacyEvent() {
    if (!PGXFileUtils::GetDoAnalyticsFlag() || GetSelectedProjectIndex() < 0) return;
    PGXAnalyticsEventsMgr* events = PGXFileUtils::GetEventMgr();
    if (!events) return;
    json_t* data = json_object();
    // json_object_set_new takes over the reference to the new string, so the string needs no
    // separate release here.
    json_object_set_new(data, "details", json_string("WallArt"));
    events->AddEvent("userOpenedLegacy", data);
}

// --- Lookups ------------------------------------------------------------------------------------

bool PGXProjectDialogObserver::Tree(TreeAccess& t) { return t.Open(Find(kTree)); }

IPGXBookData* PGXProjectDialogObserver::BookData() { return pgx::SessionInterface<IPGXBookData>(); }
// This is the same session object as BookData(), seen through its base interface.
pgx::IPGXSessionData* PGXProjectDialogObserver::SessionData() { return BookData(); }

PGXProjectDialogController* PGXProjectDialogObserver::Controller() {
    // The static_cast assumes that the boss's dialog controller is a PGXProjectDialogController.
    // The result is null when the boss has no controller.
    InterfacePtr<IDialogController> c(this, host::kDialogControllerIID);
    return static_cast<PGXProjectDialogController*>(c.get());
}

int32 PGXProjectDialogObserver::GetSelectedProjectIndex() {
    TreeAccess t;
    // The result is -1 when the tree cannot be opened; otherwise it is whatever TreeAccess reports
    // for the selection.
    return Tree(t) ? t.SelectedIndex() : -1;
}

WallArtItem* PGXProjectDialogObserver::SelectedRecord(ProjectManager** manager, int32* indexOut) {
    TreeAccess t;
    if (!Tree(t)) return nullptr;
    WallArtItem* item = t.SelectedItem(indexOut);
    // The manager is written only when an item was found, so callers must not read it after a null
    // result.
    if (item && manager) *manager = t.projects;
    return item;
}

bool PGXProjectDialogObserver::CommitRecord(const char* what, void (*change)(WallArtItem&, const std::string&),
                                            const std::string& value) {
    TreeAccess t;
    // The result is false when the tree cannot be opened; otherwise it is the result of
    // CommitSelectedRecord.
    return Tree(t) && CommitSelectedRecord(t, what, change, value);
}

// The result is 1 when the panel, tree, tree controller or adapter is missing, each case with its
// own log line. Otherwise it is 0, even when no project is selected, in which case item stays
// null.
int32 PGXProjectDialogObserver::GetSelectedWallArtItemCopy(WallArtItem*& item) {
    item = nullptr;
    IPanelControlData* panel = Panel(nullptr);
    if (!panel) {
        LogMessage("PGXProjectDialogObserver::GetSelectedWallArtItemCopy() invalid iPanel.");
        return 1;
    }
    IControlView* tree = panel->FindWidget(WidgetID(kTree), 9999);
    if (!tree) {
        LogMessage("PGXProjectDialogObserver::GetSelectedWallArtItemCopy() tree widget not found.");
        return 1;
    }
    InterfacePtr<ITreeViewController> ctl(tree, host::kTreeViewControllerIID);
    if (!ctl) {
        LogMessage("PGXProjectDialogObserver::GetSelectedWallArtItemCopy() invalid iTreeViewController.");
        return 1;
    }
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, host::kTreeViewHierarchyAdapterIID);
    if (!adapter) {
        LogMessage("PGXProjectDialogObserver::GetSelectedWallArtItemCopy() invalid adapter.");
        return 1;
    }
    const int32 index = GetSelectedProjectIndex();
    // The cast assumes the tree's adapter is a PGXBooksTreeViewAdapter.
    if (index >= 0) item = static_cast<PGXBooksTreeViewAdapter*>(adapter.get())->GetProjectManager()->GetNthBookItem(index);
    return 0;
}

// --- Project list -------------------------------------------------------------------------------

void PGXProjectDialogObserver::HandleListAddButton() {
    // The pending title is stored before the list changes, so an edit to the old project is not
    // lost.
    CommitTitle();
    GiveTreeTheFocus();
    TreeAccess t;
    if (!Tree(t)) return;
    // The new item is read back at position 0 by both the rollback and the node lookup below, so
    // it must sit first in the list.
    t.projects->AddNewWallArtItem("");
    if (t.projects->SaveProjectsFile() != 0) {
        // Nothing is shown that the file does not hold.
        t.projects->RemoveNthWallArtItem(0);
        LogMessage("Failed to save the projects file; no project was added. "
                   "[PGXProjectDialogObserver::HandleListAddButton]");
        UpdateControlsEnableSettings();
        return;
    }
    const NodeID node = PGXBooksNodeID::Create(pgx::DataText(t.projects->GetNthBookItem(0)->GetKVRNID()));
    // The tree learns about the node only after the file holds it. Deselecting everything first
    // leaves the new project as the only selection, and it is scrolled into view before being
    // selected.
    t.mgr->NodeAdded(node);
    t.ctl->DeselectAll(true, false);
    t.mgr->ScrollToNode(node);
    t.ctl->Select(node, true, true);
}

void PGXProjectDialogObserver::HandleListRemoveButton() {
    CommitTitle();
    GiveTreeTheFocus();
    TreeAccess t;
    if (Tree(t)) {
        NodeIDList selected;
        t.ctl->GetSelectedItems(selected);
        const int32 index = GetSelectedProjectIndex();
        if (!selected.empty() && index >= 0) {
            // A nonzero answer means nothing is removed. The fields are refreshed under
            // fRemovingProject and the method returns early.
            if (PGXDialogs::DoDeleteProjectItemConfirmAlert() != 0) {
                fRemovingProject = true;
                HandleListSelectionChange();
                fRemovingProject = false;
                UpdateControlsEnableSettings();
                return;
            }
            // Kept until the file without it is written; put back when that fails.
            const WallArtItem removed = *t.projects->GetNthBookItem(index);
            // The tree is told before the item leaves the list, while the node still maps to it.
            t.mgr->BeforeNodesDeleted(selected);
            t.projects->RemoveNthWallArtItem(index);
            if (t.projects->SaveProjectsFile() != 0) {
                // The copy is put back at its old index. ChangeRoot rebuilds the rows, and the old
                // node is selected again.
                t.projects->InsertWallArtItem(removed, index);
                t.mgr->ChangeRoot(true);
                t.ctl->Select(selected.front(), true, false);
                LogMessage("Failed to save the projects file; the project was not removed. "
                           "[PGXProjectDialogObserver::HandleListRemoveButton]");
            }
        }
    }
    // The selection handler runs with fRemovingProject set. If the tree still has a selection, it
    // stops after its empty-selection check without loading a project.
    fRemovingProject = true;
    HandleListSelectionChange();
    fRemovingProject = false;
    UpdateControlsEnableSettings();
}

void PGXProjectDialogObserver::HandleListSelectionChange() {
    // fLoadingProject stays set for the whole load, so the title-box changes made by
    // RefreshFromSelectedItem are not taken as user edits. The end lambda clears the flag and
    // refreshes the controls on every exit path.
    fLoadingProject = true;
    auto end = [this] {
        fLoadingProject = false;
        UpdateControlsEnableSettings();
    };
    TreeAccess t;
    if (!Tree(t)) return end();
    NodeIDList selected;
    t.ctl->GetSelectedItems(selected);
    if (selected.empty()) {
        RefreshFromSelectedItem(nullptr);
        return end();
    }
    if (fRemovingProject) return end();
    IControlView* remove = Find(kRemove);
    if (!remove) return end();
    remove->Enable(true, true);
    const NodeID root = t.adapter->GetRootNode();
    // Selecting the root node counts as no project, so the fields are cleared.
    if (selected.front() == root) {
        RefreshFromSelectedItem(nullptr);
        return end();
    }
    const int32 index = t.adapter->GetChildIndex(root, selected.front());
    if (index < 0) {
        LogMessage("selIndex < 0 in PGXProjectDialogObserver::HandleListSelectionChange().");
        return end();
    }
    WallArtItem* item = t.projects->GetNthBookItem(index);
    if (!item) {
        RefreshFromSelectedItem(nullptr);
        LogMessage("myWallArtItem is NULL in PGXProjectDialogObserver::HandleListSelectionChange().");
        return end();
    }
    // The product settings are handled before the fields are filled from the item.
    HandleProductTypeChanged();
    PGXFileUtils::SetAnalyticsProjectID(item->GetProjectID());
    RefreshFromSelectedItem(item);
    // The selection is remembered last, and only for a real item; this GUID is what
    // AutoSelectTreeViewNode reads on the next opening.
    PGXFileUtils::SetDataInPrefsFile("SelectedProjectGUID", item->GetKVRNID());
    end();
}

void PGXProjectDialogObserver::HandleTitleChanged() {
    // Changes made while removing, loading, modifying the list or updating enable states come from
    // the observer itself, so they are ignored.
    if (fRemovingProject || fLoadingProject || fModifyingListItem || fUpdatingEnableSettings) return;
    TreeAccess t;
    if (!Tree(t)) return;
    const std::string typed = PGXFileUtils::PMStringToUTF8Str(GetTitleText());
    // The kept title can differ from what was typed. When it matches the stored title but the box
    // differs, the box is rewritten to the kept form and nothing is stored.
    const std::string text = pgx::TitleFromTitleBox(typed);
    const int32 index = GetSelectedProjectIndex();
    if (index < 0) {
        LogMessage("selIndex < 0 in PGXProjectDialogObserver::HandleTitleChanged().");
        return;
    }
    WallArtItem* item = t.projects->GetNthBookItem(index);
    if (!item) return;
    if (item->GetTitle() == text) {
        if (typed != text) SetTitleText(pgx::DataText(text));  // the box shows the title as it is kept
        return;
    }
    // The pending widget is cleared, and set back to the title box only when the title is refused.
    fPendingWidget = 0;
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    // The length rule reads the box as typed.
    if (controller->ValidateTitleText() != WidgetID()) {
        fPendingWidget = kTitle;
        PGXDialogs::DoTitleTextRestrictionsAlert();
        // A refused title is replaced in the box by the stored one after the alert.
        SetTitleText(pgx::DataText(item->GetTitle()));
        return;
    }
    // An emptied box leaves the stored title as it was.
    if (!text.empty()) {
        ModifyListItem(pgx::DataText(text), text);
        const WallArtItem* kept = t.projects->GetNthBookItem(index);
        // The box is rewritten only when the store really kept the new title. After a failed save,
        // ModifyListItem has already put back the old one.
        if (typed != text && kept && kept->GetTitle() == text) SetTitleText(pgx::DataText(text));
    }
    UpdateControlsEnableSettings();
}

// Only the UTF-8 title is used; the PMString parameter is ignored.
void PGXProjectDialogObserver::ModifyListItem(PMString, std::string utf8Title) {
    // fModifyingListItem blocks HandleTitleChanged while SetTitleText below changes the box.
    fModifyingListItem = true;
    TreeAccess t;
    if (Tree(t)) {
        NodeIDList selected;
        t.ctl->GetSelectedItems(selected);
        const NodeID root = t.adapter->GetRootNode();
        if (!selected.empty() && selected.front() != root) {
            const int32 index = t.adapter->GetChildIndex(root, selected.front());
            if (index < 0) {
                LogMessage("selIndex < 0 in PGXProjectDialogObserver::ModifyListItem().");
            } else if (WallArtItem* item = t.projects->GetNthBookItem(index)) {
                // The title is stored and the file saved together; a failed save keeps the old title.
                const std::string before = item->GetTitle();
                // The file is saved only when setting the title succeeded, and a failed save puts
                // the previous title back.
                if (t.projects->SetNthWallArtItemTitle(utf8Title, index) && t.projects->SaveProjectsFile() != 0) {
                    t.projects->SetNthWallArtItemTitle(before, index);
                    LogMessage("Failed to save the projects file; the title is kept as it was. "
                               "[PGXProjectDialogObserver::ModifyListItem]");
                    SetTitleText(pgx::DataText(before));
                }
                // The row is redrawn even after a failed save, so it always shows the stored
                // title.
                t.mgr->ChangeRoot(true);  // the row shows the new title
            }
        }
    }
    fModifyingListItem = false;
}

PMString PGXProjectDialogObserver::GetTitleText() {
    PGXProjectDialogController* controller = Controller();
    return controller ? controller->GetTextControlData(WidgetID(kTitle)) : PMString();
}

void PGXProjectDialogObserver::SetTitleText(PMString title) {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    // The text is rebuilt from its wide string and marked not translatable, so the title is shown
    // exactly as stored.
    PMString text(title.GetWideString());
    text.SetTranslatable(false);
    controller->SetTextControlData(WidgetID(kTitle), text, nullptr, true, false);
    // The enable states depend on the title, so they are refreshed after each change to the box.
    UpdateControlsEnableSettings();
}

// --- Log-in -------------------------------------------------------------------------------------

void PGXProjectDialogObserver::DoLogIn() {
    IPGXBookData* bookData = BookData();
    if (!bookData) return;
    // RunSessionLogInLoop gets two steps: one that resets the session (log out, clear the error
    // code and message), and one that attempts the log-in through the installed hook.
    RunSessionLogInLoop(
        [bookData] {
            bookData->LogOut();
            bookData->ClearLogInErrorCode();
            bookData->ClearLogInErrorMessage();
        },
        [](std::string* message) -> int32 {
            // With no hook installed, each attempt returns 1 after logging.
            if (gLogIn) return gLogIn(message);
            LogMessage("No log-in procedure is set. [PGXProjectDialogObserver::DoLogIn]");
            return 1;
        });
    // The status text is updated after the loop, whatever its outcome.
    SetLogInStatusText();
}

void PGXProjectDialogObserver::SetLogInStatusText() {
    // The log-in status text and the log-in and log-out buttons are updated together from the
    // session.
    ShowSessionLogInStatus(kLogInStatus, kLogIn, kLogOut);
}
