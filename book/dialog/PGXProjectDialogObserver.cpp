// The project dialog's observer: attaching, the route table that hands every change to one
// handler, the project list (add, remove, select), the product settings of the selected project
// and the control states.
//
// A handler that joins later is one row of Routes() (and its member function): the dispatcher
// commits the pending edits first when the row says so, then runs the action, then refreshes the
// control states when the row says so.
#include <chrono>

#include "book/data/IPGXBookData.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXBooksTreeView.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/FileUtils.h"
#include "shared/dialogs/PGXDialogHelpers.h"

using namespace pgxdlg;

namespace {

using namespace pgx::route;

// Turns a stored UTF-8 title into a PMString for tree node IDs.
PMString Data(const std::string& utf8) { return PMString(utf8); }

// (interface, widget) pairs the observer attaches to, in order.
const pgx::ProjectDialogObserverBase::Attachment kAttachments[] = {
    {host::kBooleanControlDataIID, host::kOKButtonWidgetID},
    {host::kRollOverButtonIID, kHelp},
    {host::kRollOverButtonIID, kLogIn},
    {host::kStringListControlDataIID, kSize},
    {host::kStringListControlDataIID, kPaper},
    {host::kStringListControlDataIID, kCover},
    {host::kTextControlDataIID, kPageCount},
    {host::kTextControlDataIID, kTitle},
    {host::kTextControlDataIID, kAuthor},
    {host::kBooleanControlDataIID, kCreatePages},
    {host::kBooleanControlDataIID, kCreateCover},
    {host::kBooleanControlDataIID, kAdd},
    {host::kBooleanControlDataIID, kRemove},
    {host::kRollOverButtonIID, kReplacePages},
    {host::kRollOverButtonIID, kOpenPages},
    {host::kRollOverButtonIID, kLinkPages},
    {host::kRollOverButtonIID, kReplaceCover},
    {host::kRollOverButtonIID, kOpenCover},
    {host::kRollOverButtonIID, kLinkCover},
    {host::kTreeViewControllerIID, kTree},
    {host::kRollOverButtonIID, kLogOut},
    {host::kStringListControlDataIID, kLogo},
    {host::kStringListControlDataIID, kCurrency},
    {host::kStringListControlDataIID, kQuantity},
    {host::kRollOverButtonIID, kUpload},
    {host::kRollOverButtonIID, kISBNHelp},
    {host::kStringListControlDataIID, kISBN},
};

}  // namespace


// --- The route table -----------------------------------------------------------------------------

const std::vector<PGXProjectDialogObserver::Route>& PGXProjectDialogObserver::Routes() {
    using P = Pending;
    using G = TextGuard;
    using O = PGXProjectDialogObserver;
    // widget, message (0 any), pending, guard, commit first, stop when refused, refresh last, action
    static const std::vector<Route> kRoutes = {
        {host::kOKButtonWidgetID, kPress, P::kClear, G::kNone, false, false, false, &O::OnOK, "ok"},
        {host::kCancelButtonWidgetID, 0, P::kClear, G::kNone, false, false, false, &O::OnCancel, "cancel"},
        {kTree, kTreeSel, P::kClear, G::kNone, false, false, false, &O::OnTreeSelection, "select project"},
        {kTree, kTreeSelUser, P::kClear, G::kNone, false, false, false, &O::OnTreeSelection, "select project"},
        // The upload road and the template builds join here.
        // An edit refused at the Upload press stops the upload there.
        {kUpload, kPress, P::kHandBackFirst, G::kNone, true, true, true, &O::OnUpload, "upload"},
        {kCreatePages, kPress, P::kHandBackFirst, G::kNone, true, false, true, &O::OnCreatePages, "create pages template"},
        {kCreateCover, kPress, P::kHandBackFirst, G::kNone, true, false, true, &O::OnCreateCover, "create cover template"},
        {kPaper, kChoice, P::kClear, G::kNone, true, false, true, &O::OnPaper, "paper"},
        {kSize, kChoice, P::kClear, G::kNone, true, false, true, &O::OnSize, "size"},
        {kCover, kChoice, P::kClear, G::kNone, true, false, true, &O::OnCover, "cover"},
        {kPageCount, kTextOther, P::kHandBackOther, G::kNone, false, false, false, nullptr, "page count focus"},
        {kPageCount, kTextChange, P::kClear, G::kUnlessGuarded, false, false, true, &O::OnPageCount, "page count"},
        // Prices: currency and quantity.
        {kCurrency, kChoice, P::kClear, G::kNone, true, false, true, &O::OnCurrency, "currency"},
        {kQuantity, kChoice, P::kClear, G::kNone, true, false, true, &O::OnQuantity, "quantity"},
        {kLogo, kChoice, P::kClear, G::kNone, true, false, true, &O::OnLogo, "logo page"},
        {kTitle, kTextChange, P::kClear, G::kAlways, false, false, true, &O::OnTitle, "title"},
        {kAuthor, kTextChange, P::kClear, G::kUnlessGuarded, false, false, true, &O::OnAuthor, "author"},
        {kISBN, 0, P::kClear, G::kNone, true, false, true, &O::OnISBN, "isbn"},
        // Presses of the other buttons.
        {kHelp, kPress, P::kClear, G::kNone, false, false, false, &O::OnHelp, "help"},
        {kLogOut, kPress, P::kClear, G::kNone, false, false, false, &O::OnLogOut, "log out"},
        {kLogIn, kPress, P::kClear, G::kNone, false, false, false, &O::OnLogIn, "log in"},
        {kAdd, kPress, P::kClear, G::kNone, true, true, true, &O::OnAdd, "add project"},
        {kRemove, kPress, P::kClear, G::kNone, true, false, true, &O::OnRemove, "remove project"},
        // Replacing, linking and opening documents join here.
        {kReplacePages, kPress, P::kClear, G::kNone, true, false, true, &O::OnReplacePages, "replace pages template"},
        {kReplaceCover, kPress, P::kClear, G::kNone, true, false, true, &O::OnReplaceCover, "replace cover template"},
        {kLinkPages, kPress, P::kClear, G::kNone, true, false, true, &O::OnLinkPages, "link pages document"},
        {kLinkCover, kPress, P::kClear, G::kNone, true, false, true, &O::OnLinkCover, "link cover document"},
        // The open routines commit the pending edits themselves (the upload road calls them too).
        {kOpenPages, kPress, P::kClear, G::kNone, false, false, true, &O::OnOpenPages, "open pages document"},
        {kOpenCover, kPress, P::kClear, G::kNone, false, false, true, &O::OnOpenCover, "open cover document"},
        {kISBNHelp, kPress, P::kClear, G::kNone, false, false, false, &O::OnISBNHelp, "isbn help"},
    };
    // The table is built once, on the first call, and returned by reference. A message of 0
    // matches every message from its widget, and a row without an action only sets the pending
    // state.
    return kRoutes;
}

// --- Life, attaching ----------------------------------------------------------------------------

PGXProjectDialogObserver::PGXProjectDialogObserver(IPMUnknown* boss)
    : ProjectDialogObserverBase(boss, pgx::kLeafcraft, kTree, kAttachments) {
    // The widget list must exist before DisableAllControls, which walks it.
    InitControlWidgetIDList();
    DisableAllControls();
    SetLogInStatusText();
    // Paper and cover start with every entry unavailable until a size is chosen.
    InitWidgetState();
}

void PGXProjectDialogObserver::AutoAttach() {
    ProjectDialogObserverBase::AutoAttach();
    // Lets the spine-check-unavailable alert appear once more after each attach.
    fSpineCheckSkipTold = false;
}

// --- Dispatch -----------------------------------------------------------------------------------

void PGXProjectDialogObserver::Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol,
                                      void* changedBy) {
    // Every change is matched against Routes() and handed to one handler.
    RouteChange(*this, theChange, theSubject, protocol, changedBy);
}

void PGXProjectDialogObserver::OnSessionClosing() {
    // Set first, so CommitEdits and OnCancel stop validating while the dialog closes.
    fClosing = true;
    if (IPGXBookData* bookData = BookData()) {
        InterfacePtr<IDialog> dialog(bookData->GetProjectDialog(), host::kDialogIID);
        if (dialog) dialog->Close(true);
    }
}

void PGXProjectDialogObserver::PrepareRoute(pgx::DialogRouteContext& context) {
    // The page-count box is the one whose focus is tracked. The dispatcher commits through
    // CommitEdits and refreshes through UpdateControlsEnableSettings.
    context.ownBox = kPageCount;
    context.commit = [this] { return CommitEdits(); };
    context.refresh = [this] { UpdateControlsEnableSettings(); };
}

// True only when the selected project is the one whose values were loaded into the boxes. This
// keeps edits meant for one project from being written to another after the selection moved.
bool PGXProjectDialogObserver::LoadedRecordSelected() {
    BookItem* item = SelectedRecord();
    return item && !fLoadedTitle.empty() && item->GetTitle() == fLoadedTitle;
}

bool PGXProjectDialogObserver::CommitEdits() {
    // Re-entry, a loading selection, closing and an unloaded project all count as success, so no
    // route is stopped.
    if (fValidating || fSelectionChanging || fClosing || !LoadedRecordSelected()) return true;
    Trace("commit");
    fValidating = true;
    // The title and author handlers always return true, so only a refused page count makes this
    // false. The && order handles the page count last.
    const bool ok = HandleTitleChanged() && HandleAuthorChanged() && HandlePageCountChanged(true);
    fValidating = false;
    return ok;
}

void PGXProjectDialogObserver::OnCancel() {
    // Same guards as CommitEdits. When any holds, the cancel goes on unchecked.
    if (fValidating || fSelectionChanging || fClosing || !LoadedRecordSelected()) {
        PassChangeOn();
        return;
    }
    Trace("commit");
    fValidating = true;
    const bool ok = HandleTitleChanged() && HandleAuthorChanged() && HandlePageCountChanged(true);
    fValidating = false;
    // A refused page count keeps the dialog open.
    if (ok) PassChangeOn();
}

void PGXProjectDialogObserver::OnSize() {
    HandlePageSizeChanged();
    // Trade sizes warn that blank pages may be added.
    if (IsTrade()) PGXDialogs::DoPotentialBlankPagesAlert();
}

void PGXProjectDialogObserver::OnHelp() { OpenHelpPage(PGXFileUtils::GetHelpURL(), true); }

void PGXProjectDialogObserver::OnISBNHelp() { OpenHelpPage(PGXFileUtils::GetISBNHelpURL(), false); }

void PGXProjectDialogObserver::OnLogOut() {
    // Any answer other than 0 keeps the session logged in.
    if (PGXDialogs::DoReallyLogOutNowAlert() != 0) return;
    if (IPGXBookData* bookData = BookData()) bookData->ClearLogInInfo();
    SetLogInStatusText();
}

void PGXProjectDialogObserver::OnLogIn() { DoLogIn(); }

// --- Lookups ------------------------------------------------------------------------------------

bool PGXProjectDialogObserver::Tree(TreeAccess& t) { return t.Open(Find(kTree)); }

IPGXBookData* PGXProjectDialogObserver::BookData() { return pgx::SessionInterface<IPGXBookData>(); }
// The book data doubles as the session data.
pgx::IPGXSessionData* PGXProjectDialogObserver::SessionData() { return BookData(); }

PGXProjectDialogController* PGXProjectDialogObserver::Controller() {
    InterfacePtr<IDialogController> c(this, host::kDialogControllerIID);
    // The dialog controller on this boss is cast to the project dialog's controller.
    return static_cast<PGXProjectDialogController*>(c.get());
}

// Returns -1 when there is no tree or no selection. With no selection it also disables every
// control.
int32 PGXProjectDialogObserver::GetSelectedProjectIndex() {
    TreeAccess t;
    if (!Tree(t)) return -1;
    if (!t.HasSelection()) {
        DisableAllControls();
        return -1;
    }
    return t.SelectedIndex();
}

// manager and indexOut are optional, and manager is set only when an item was found.
BookItem* PGXProjectDialogObserver::SelectedRecord(ProjectManager** manager, int32* indexOut) {
    TreeAccess t;
    if (!Tree(t)) return nullptr;
    BookItem* item = t.SelectedItem(indexOut);
    if (item && manager) *manager = t.projects;
    return item;
}

bool PGXProjectDialogObserver::CommitRecord(const char* what, void (*change)(BookItem&, const std::string&),
                                            const std::string& value) {
    TreeAccess t;
    // False when the tree is missing or the commit fails.
    return Tree(t) && CommitSelectedRecord(t, what, change, value);
}

// Copies the selected record into out and returns 0; each failure is logged and returns 1.
int32 PGXProjectDialogObserver::GetSelectedBookItemCopy(BookItem& out) {
    IPanelControlData* panel = Panel(nullptr);
    if (!panel) {
        LogMessage("PGXProjectDialogObserver::GetSelectedBookItemCopy() invalid iPanel.");
        return 1;
    }
    IControlView* tree = panel->FindWidget(WidgetID(kTree));
    if (!tree) {
        LogMessage("PGXProjectDialogObserver::GetSelectedBookItemCopy() tree widget not found.");
        return 1;
    }
    InterfacePtr<ITreeViewController> ctl(tree, host::kTreeViewControllerIID);
    if (!ctl) {
        LogMessage("PGXProjectDialogObserver::GetSelectedBookItemCopy() invalid iTreeViewController.");
        return 1;
    }
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, host::kTreeViewHierarchyAdapterIID);
    if (!adapter) {
        LogMessage("PGXProjectDialogObserver::GetSelectedBookItemCopy() invalid adapter.");
        return 1;
    }
    const int32 index = GetSelectedProjectIndex();
    BookItem* item = static_cast<PGXBooksTreeViewAdapter*>(adapter.get())->GetProjectManager()->GetNthBookItem(index);
    if (index < 0 || !item) {
        LogMessage("Reached PGXProjectDialogObserver::GetSelectedBookItemCopy() when the listbox has no selection!");
        return 1;
    }
    // Being a copy, it leaves the caller no pointer into the project list.
    out = *item;
    return 0;
}

int32 PGXProjectDialogObserver::GetSelectedProjectIDFiles(IDFile& pages, bool& pagesExists, IDFile& cover,
                                                          bool& coverExists) {
    // The flags start false, so after any early return they mean "absent".
    pagesExists = coverExists = false;
    BookItem record;
    if (GetSelectedBookItemCopy(record) != 0) {
        LogMessage("GetSelectedBookItemCopy failed in GetSelectedProjectIDFiles. Is there a selection in the "
                   "projects list?");
        return 1;
    }
    // A file is taken only when its stored path is non-empty and names an existing file that is
    // not a directory.
    auto take = [](const std::string& path, IDFile& file, bool& exists) {
        if (path.empty()) return;
        const IDFile candidate = FileUtils::PMStringToSysFile(pgx::DataText(path));
        if (!FileUtils::DoesFileExist(candidate) || FileUtils::IsDirectory(candidate)) return;
        file = candidate;
        exists = true;
    };
    take(record.GetINDDPagesFilePath(), pages, pagesExists);
    take(record.GetINDDCoverFilePath(), cover, coverExists);
    return 0;
}

// Returns 1 only when no record is selected; the URI of a missing file stays empty.
int32 PGXProjectDialogObserver::GetSelectedProjectURIFilePaths(std::string& pagesURI, bool& pagesExists,
                                                               std::string& coverURI, bool& coverExists) {
    pagesURI.clear();
    coverURI.clear();
    IDFile pages, cover;
    if (GetSelectedProjectIDFiles(pages, pagesExists, cover, coverExists) != 0) {
        LogMessage("GetSelectedProjectIDFiles failed in GetSelectedProjectURIFilePaths.");
        return 1;
    }
    if (pagesExists) pagesURI = PGXFileUtils::GetURIPathFromIDFile(pages);
    if (coverExists) coverURI = PGXFileUtils::GetURIPathFromIDFile(cover);
    return 0;
}

// --- Project list -------------------------------------------------------------------------------

void PGXProjectDialogObserver::SelectNode(const PMString& key) {
    // The tree learns of the node before the selection is cleared. The node is then selected with
    // notification, so the selection change is routed.
    TreeAccess t;
    if (!Tree(t)) return;
    const NodeID node = PGXBooksNodeID::Make(key);
    t.mgr->NodeAdded(node);
    t.ctl->DeselectAll(true, false);
    t.mgr->ScrollToNode(node);
    t.ctl->Select(node, true, true);
}

// Creates a project, saves the projects file and selects the new node. Returns the stored title,
// or an empty string when the tree is missing or saving fails.
PMString PGXProjectDialogObserver::HandleListAddButton(const PMString* given) {
    // The dispatcher has committed the pending edits (and stopped when one was refused).
    GiveTreeTheFocus();
    TreeAccess t;
    if (!Tree(t)) return PMString();
    std::string title = given ? given->GetUTF8String() : std::string();
    // A title without a tab gets a tab and the current epoch milliseconds, so "Trip" becomes e.g.
    // "Trip\t123456". Only the part before the tab appears in the title box.
    if (title.find('\t') == std::string::npos) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        title += "\t" + std::to_string(ms);
    }
    t.projects->AddNewBookItem(title);
    if (t.projects->SaveProjectsFile() != 0) {
        // Saving failed, so entry 0 is removed again and nothing is selected.
        t.projects->RemoveNthBookItem(0);
        LogMessage("Failed to save the projects file; no project was added. [PGXProjectDialogObserver::HandleListAddButton]");
        return PMString();
    }
    SelectNode(Data(title));
    return Data(title);
}

// Removes the selected project after confirmation, which fQuietRemoval skips. It then refreshes
// the fields for whatever is selected afterwards.
void PGXProjectDialogObserver::HandleListRemoveButton() {
    GiveTreeTheFocus();
    TreeAccess t;
    if (Tree(t)) {
        const int32 index = GetSelectedProjectIndex();
        NodeIDList selected;
        t.ctl->GetSelectedItems(selected);
        if (!selected.empty() && index >= 0 &&
            (fQuietRemoval || PGXDialogs::DoDeleteProjectItemConfirmAlert() == 0)) {
            // The copy puts the project back at its old position if saving fails.
            const BookItem removed = *t.projects->GetNthBookItem(index);
            t.mgr->BeforeNodesDeleted(selected);
            t.projects->RemoveNthBookItem(index);
            if (t.projects->SaveProjectsFile() != 0) {
                t.projects->InsertBookItem(removed, index);
                t.mgr->ChangeRoot(true);
                t.ctl->Select(selected.front(), true, false);
                LogMessage("Failed to save the projects file; the project was not removed. "
                           "[PGXProjectDialogObserver::HandleListRemoveButton]");
            }
        }
    }
    // With the reload flag set, the refresh below only clears the fields when nothing is selected,
    // and never loads another project.
    const bool old = fSuppressListReload;
    fSuppressListReload = true;
    HandleListSelectionChange();
    fSuppressListReload = old;
}

// Returns false for legacy size codes, which lead to the project's removal. "standard_portrait" is
// renamed and saved, and still counts as standard even when a failed save puts the old code back.
bool PGXProjectDialogObserver::IsStandardSizeCode(BookItem* item, ProjectManager* manager) {
    if (!item) return false;
    const std::string size = item->GetSizeCode();
    if (size == "standard_portrait") {
        item->SetSizeCode("standard_portrait_true8x10");
        if (manager && manager->SaveProjectsFile() != 0) {
            item->SetSizeCode(size);
            LogMessage("Failed to save the projects file after renaming a legacy size. "
                       "[PGXProjectDialogObserver::IsStandardSizeCode]");
        }
        return true;
    }
    // Any other code, empty included, counts as standard.
    for (const char* legacy : {"ebook_768x1024_portrait", "brochure", "letter", "trade", "pocket"})
        if (size == legacy) return false;
    return true;
}

namespace {

// Returns the localized size name, or "?" with a log entry when there is no book data or the
// lookup fails.
PMString LocalizedSizeName(IPGXBookData* bookData, const char* code, const char* shortCode) {
    PMString name;
    if (!bookData || bookData->GetLocalizedNameFromCode(WideString(code), kSizeKind, name) != 0) {
        LogMessage(std::string("GetLocaleStringFromTypeCode() failed for '") + shortCode +
                   "' in PGXProjectDialogObserver::HandleListSelectionChange().");
        return PMString("?");
    }
    name.SetTranslatable(false);
    return name;
}

// Shows the alert for a legacy size; a code not listed here shows nothing.
void ShowLegacyAlert(const std::string& size, IPGXBookData* bookData) {
    if (size == "ebook_768x1024_portrait") {
        PGXDialogs::DoRemoveLegacyBrochureBookAlert(Key("PGXBookTypeEbook"));
    } else if (size == "letter") {
        PGXDialogs::DoRemoveLegacyLetterBookAlert();
    } else if (size == "brochure") {
        PGXDialogs::DoRemoveLegacyBrochureOrMagazineBookAlert();
    } else if (size == "trade" || size == "pocket") {
        PMString old = Key(size == "trade" ? "OldBookSizeNameTrade" : "OldBookSizeNamePocket");
        old.Translate();
        PGXDialogs::DoPhotoToTradeBookAlert(
            old, LocalizedSizeName(bookData, size == "trade" ? "trad%trade" : "trad%pocket", size.c_str()));
    }
}

}  // namespace

// Loads the selected project into the boxes, or clears them when nothing is selected.
// fSelectionChanging stays set throughout, so the handlers called here rebuild lists and states
// but write nothing back. Always returns 1.
int32 PGXProjectDialogObserver::HandleListSelectionChange() {
    fSelectionChanging = true;
    TreeAccess t;
    BookItem* item = nullptr;
    PGXProjectDialogController* controller = Controller();
    if (Tree(t)) {
        NodeIDList selected;
        t.ctl->GetSelectedItems(selected);
        const int32 index = selected.empty() ? -1 : t.adapter->GetChildIndex(t.adapter->GetRootNode(), selected.front());
        // With no project, every box returns to its prompt and the controls are disabled.
        if (selected.empty() || index < 0) {
            fLoadedTitle.clear();
            SetText(kTitle, "");
            SetText(kAuthor, "");
            SelectEntry(kSize, 0, false);
            HandlePageSizeChanged();
            SelectEntry(kPaper, 0, false);
            SelectEntry(kCover, 0, false);
            HandleCoverTypeChanged();
            SetText(kPageCount, "");
            UpdatePriceDisplay();
            DisableAllControls();
            // No project: no document paths either.
            SetPagesPanelState(PMString());
            SetCoverPanelState(PMString());
            if (controller) controller->SetISBNDropDownBySetting("none");
            PGXFileUtils::SetAnalyticsProjectID("No_Project");
        } else if (!fSuppressListReload) {
            // Cleared until the record proves loadable, so LoadedRecordSelected is false in the
            // meantime.
            fLoadedTitle.clear();
            if (IControlView* remove = Find(kRemove)) remove->Enable(true, true);
            item = t.projects->GetNthBookItem(index);
            // A legacy project is announced and removed without asking; the removal refreshes the
            // selection itself.
            if (item && !IsStandardSizeCode(item, t.projects)) {
                fSelectionChanging = false;
                ShowLegacyAlert(item->GetSizeCode(), BookData());
                const bool old = fQuietRemoval;
                fQuietRemoval = true;
                HandleListRemoveButton();
                fQuietRemoval = old;
                item = nullptr;
            } else if (item) {
                PGXFileUtils::SetAnalyticsProjectID(item->GetProjectID());
                const std::string stored = item->GetTitle();
                const size_t tab = stored.find('\t');
                // A stored title with no tab is not loaded, so the boxes keep their old values and
                // edits are not committed. Example: "Trip\t99*" shows "Trip" and keeps "\t99*" as
                // the suffix.
                if (!stored.empty() && tab != std::string::npos) {
                    fLoadedTitle = stored;
                    fVisibleTitle = stored.substr(0, tab);
                    fTitleSuffix = stored.substr(tab);
                    SetText(kTitle, fVisibleTitle);
                    SetText(kAuthor, item->GetAuthor());
                    // Size, paper and cover are set in that order, each followed by its handler,
                    // because each handler rebuilds the list of the next one.
                    SetDropDownByTypeCode(item->GetSizeCode(), kSizeKind, kSize);
                    HandlePageSizeChanged();
                    SetDropDownByTypeCode(item->GetPaperCode(), kPaperKind, kPaper);
                    HandlePaperTypeChanged();
                    SetDropDownByTypeCode(item->GetCoverCode(), kCoverKind, kCover);
                    HandleCoverTypeChanged();
                    SetText(kPageCount, item->GetPageCount());
                    // ISBN: a trade book always carries one. A stored "none" is shown as "own"
                    // and, so that the record says what the user sees, stored as "own".
                    std::string isbn = item->GetAddISBN();
                    if (controller) {
                        if (IsTrade()) {
                            controller->EnableISBNDropDownExceptNone();
                            if (isbn == "none" || isbn.empty()) {
                                LogMessage("A trade book cannot be without an ISBN: \"own\" is stored for \"none\". "
                                           "[PGXProjectDialogObserver::HandleListSelectionChange]");
                                isbn = "own";
                                item->SetAddISBN(isbn);
                                // If saving fails, the record returns to "none" while the box
                                // shows "own".
                                if (t.projects->SaveProjectsFile() != 0) item->SetAddISBN("none");
                            }
                        } else {
                            controller->EnableISBNDropDown();
                        }
                        controller->SetISBNDropDownBySetting(isbn);
                    }
                    HandleISBNChanged();
                    SetLogoPageTypeDropDownItems();
                    std::string logo = item->GetLogoPageType();
                    const std::string size = item->GetSizeCode();
                    // Magazine sizes and trade books get no logo page: the setting becomes "none"
                    // and the drop-down is disabled.
                    if (size.rfind("magazine", 0) == 0 || IsTrade()) {
                        logo = "none";
                        if (controller) controller->DisableLogoPageTypeDropDown();
                    } else {
                        SetLogoPageTypeDropDownItems();
                    }
                    if (controller) controller->SetLogoPageTypeDropDownBySetting(logo);
                    HandleLogoPageTypeChanged();
                    SetPagesPanelState(pgx::DataText(item->GetINDDPagesFilePath()));
                    SetCoverPanelState(pgx::DataText(item->GetINDDCoverFilePath()));
                    ShowPageCountAdjustmentHint();
                    // all needs author, size, paper and cover. The stored quantity is shown only
                    // when a page count is stored too, and a negative quantity shows as 0.
                    const bool all = !item->GetAuthor().empty() && !size.empty() && !item->GetPaperCode().empty() &&
                                     !item->GetCoverCode().empty();
                    SetQuantityDropDown(all && !item->GetPageCount().empty()
                                            ? static_cast<uint32>(std::max(item->GetOrderQuantity(), 0))
                                            : 0u);
                    EnableDetailsAndDocumentGroups(
                        item, all, !item->GetINDDPagesFilePath().empty() && !item->GetINDDCoverFilePath().empty());
                }
            }
        }
    }
    fSelectionChanging = false;
    // What the handlers compare a new choice with is what the project now shown stores.
    if (controller) {
        // The remembered positions are set to what is shown now, so the next size or paper choice
        // is compared with this project's values.
        int32 size = 0, paper = 0, count = 0, cover = 0;
        controller->GetDropDownSelections(size, paper, count, cover);
        fLastSizeIndex = size;
        fLastPaperIndex = paper;
    }
    UpdateControlsEnableSettings();
    // Prices are refreshed only after a real load.
    if (!fSuppressListReload && item) UpdatePriceDisplay();
    return 1;
}

// --- Product settings ---------------------------------------------------------------------------

bool PGXProjectDialogObserver::HandleTitleChanged() {
    // Always returns true, because a title is never refused.
    if (fSuppressListReload) return true;
    // GetTitleText normalizes the box text, and the box is rewritten when normalizing changed it.
    const std::string text = GetTitleText();
    // The box shows the title as it is kept.
    if (text != GetText(kTitle)) SetText(kTitle, text);
    // An unchanged title, or boxes not loaded from the selected record, stop here.
    if (text == fVisibleTitle) return true;
    if (!LoadedRecordSelected()) return true;
    fVisibleTitle = text;
    // The stored title is the visible text plus the kept suffix, so the tab part survives a
    // rename.
    ModifyListItem(fVisibleTitle + fTitleSuffix);
    UpdateControlsEnableSettings();
    return true;
}

// Renames the selected record by moving it to the top of the list with one more "*", then saves.
// Example: suffix "\t99" and new title "New" store "New\t99*" and the suffix becomes "\t99*", so a
// later rename to "New2" stores "New2\t99**". If saving fails, the list and the suffix stay as
// they were.
void PGXProjectDialogObserver::ModifyListItem(const std::string& title) {
    TreeAccess t;
    if (!Tree(t)) return;
    NodeIDList selected;
    t.ctl->GetSelectedItems(selected);
    if (selected.empty()) {
        DisableAllControls();
        return;
    }
    const int32 index = t.adapter->GetChildIndex(t.adapter->GetRootNode(), selected.front());
    BookItem* item = t.projects->GetNthBookItem(index);
    if (!item) return;
    // The renamed project goes to the top of the list; its stored title gains one "*".
    BookItem moved = *item;
    moved.SetTitle(title + "*");
    const BookItem before = *item;
    t.projects->RemoveNthBookItem(index);
    t.projects->AddBookItem(moved);
    if (t.projects->SaveProjectsFile() != 0) {
        t.projects->RemoveNthBookItem(0);
        t.projects->InsertBookItem(before, index);
        LogMessage("Failed to save the projects file; the title is kept as it was. "
                   "[PGXProjectDialogObserver::ModifyListItem]");
        return;
    }
    fTitleSuffix += "*";
    fLoadedTitle = moved.GetTitle();
    // The tree is told that the old node is gone before the renamed node is selected.
    t.mgr->BeforeNodesDeleted(selected);
    const bool old = fSuppressListReload;
    fSuppressListReload = true;  // the project is loaded already
    SelectNode(Data(moved.GetTitle()));
    fSuppressListReload = old;
}

// Always returns true, so a refused author never stops a commit or an upload. The refusal is shown
// and the box reverts to the stored author.
bool PGXProjectDialogObserver::HandleAuthorChanged() {
    if (fSuppressListReload || fSelectionChanging) return true;
    BookItem* item = SelectedRecord();
    if (!item || !LoadedRecordSelected()) return true;
    const std::string text = GetText(kAuthor);
    if (text == item->GetAuthor()) return true;
    // fPendingWidget is cleared on each check and names the author box only after a refusal.
    fPendingWidget = 0;
    WidgetID widget;
    PGXProjectDialogController* controller = Controller();
    if (controller && controller->ValidateAuthorText(widget) == WidgetID()) {
        CommitRecord("the author", [](BookItem& b, const std::string& v) { b.SetAuthor(v); }, text);
        UpdateControlsEnableSettings();
    } else {
        fPendingWidget = kAuthor;
        PGXDialogs::DoAuthorTextRestrictionsAlert();
        SetText(kAuthor, item->GetAuthor());
    }
    return true;
}

// Returns false when a new count is refused, and the box then shows the stored count again.
bool PGXProjectDialogObserver::HandlePageCountChanged(bool validate) {
    if (fSuppressListReload) return true;
    const std::string text = GetText(kPageCount);
    BookItem* item = SelectedRecord();
    if (!item) {
        if (GetSelectedProjectIndex() >= 0)
            LogMessage("bookItem is NULL in PGXProjectDialogObserver::HandlePageCountChanged().");
        return true;
    }
    if (text == item->GetPageCount() || !LoadedRecordSelected()) return true;
    PGXProjectDialogController* controller = Controller();
    if (!fSelectionChanging && controller) {
        const bool coverDoc = !item->GetINDDCoverFilePath().empty();
        // With a cover document, the spine limits the counts allowed; quiet removals and
        // unvalidated calls skip this check.
        if (coverDoc && validate && !fQuietRemoval && !SpinePageCountAccepted(item->GetPageCount(), text)) {
            SetText(kPageCount, item->GetPageCount());
            return false;
        }
        // With a cover document, the full check runs only when validating; without one, validate
        // decides. A count that reaches the commit unchecked is stored as typed.
        if (!coverDoc || (validate && !fQuietRemoval)) {
            if (validate) {
                fPendingWidget = 0;
                WidgetID widget;
                PMString message;
                // hints is true here, so a valid trade count can still raise a blank-page alert.
                if (controller->ValidatePageCountControl(widget, message, true) != WidgetID()) {
                    SetText(kPageCount, item->GetPageCount());
                    PGXDialogs::DoMessageAlert(message);
                    fPendingWidget = kPageCount;
                    return false;
                }
            }
        }
        CommitRecord("the page count", [](BookItem& b, const std::string& v) { b.SetPageCount(v); }, text);
    }
    // The control states refresh even while a selection loads; the prices refresh only afterwards.
    UpdateControlsEnableSettings();
    if (!fSelectionChanging) UpdatePriceDisplay();
    return true;
}

// Accepts newText when it lies within the spine range worked out for oldText. Example: a range of
// 100..120 refuses "130" with an alert naming 100 and 120.
bool PGXProjectDialogObserver::SpinePageCountAccepted(const std::string& oldText, const std::string& newText) {
    int32 lowest = -1, highest = -1;
    double width = -1.0;
    GetSpinePageRange(PageCountFromText(oldText), lowest, highest, width);
    if (lowest == -1 || highest == -1 || width == -1.0) {
        // Without the spine width script no count could ever be checked: the count is taken,
        // and the preflight before the upload checks the spine again.
        LogMessage("No spine page range for page count " + oldText + "; page count " + newText +
                   " taken without the spine check. [PGXProjectDialogObserver::HandlePageCountChanged]");
        // The alert appears once per attach, since AutoAttach clears the flag, but the log entry
        // is written every time.
        if (!fSpineCheckSkipTold) {
            fSpineCheckSkipTold = true;
            PGXDialogs::DoMessageAlert(Key("SpineCheckUnavailable"));
        }
        return true;
    }
    const int32 count = PageCountFromText(newText);
    if (count >= lowest && count <= highest) return true;
    PGXDialogs::DoCantChangePageCountAlert(Data(std::to_string(lowest)), Data(std::to_string(highest)));
    return false;
}

// Stores a new size unless a pages document exists, adjusts the ISBN choices for trade or other
// books, and resets the stored page count to the size's minimum. When the size position moved, it
// also rebuilds the paper list, resets the paper and reruns the paper and logo handlers.
void PGXProjectDialogObserver::HandlePageSizeChanged() {
    ProjectManager* pm = nullptr;
    BookItem* item = SelectedRecord(&pm);
    int32 size = 0, paper = 0, count = 0, cover = 0;
    PGXProjectDialogController* controller = Controller();
    if (controller) controller->GetDropDownSelections(size, paper, count, cover);
    IPGXBookData* bookData = BookData();
    const std::string code = DropDownCode(kSizeKind, kSize);
    if (item && !fSelectionChanging && code != item->GetSizeCode()) {
        // A pages document fixes the size, so the drop-down goes back to the stored size.
        if (!item->GetINDDPagesFilePath().empty()) {
            PGXDialogs::DoCantChangeBookSizeAlert();
            SetDropDownByTypeCode(item->GetSizeCode(), kSizeKind, kSize);
            return;
        }
        if (controller) {
            if (IsTrade()) {
                std::string isbn = item->GetAddISBN();
                // A trade book needs an ISBN, so an empty or "none" choice becomes "tolva".
                if (isbn == "none" || isbn.empty()) isbn = "tolva";
                controller->SetISBNDropDownBySetting(isbn);
                controller->EnableISBNDropDownExceptNone();
            } else {
                controller->EnableISBNDropDown();
                controller->SetISBNDropDownBySetting(item->GetAddISBN());
            }
        }
        // The size and, unless a pages document keeps it, the size's minimum page count are
        // stored together, so the record never holds a count its product refuses.
        std::string newCount = item->GetPageCount();
        // Example: the size's minimum reads "24" and the record stores "30", so the record now
        // stores "24". A minimum that does not parse is logged and the count stays.
        if (size > 0 && bookData) {
            bool ok = false;
            const int32 min = PMString(bookData->GetBookMinPagesValue(WideString(code))).GetAsNumber(&ok);
            if (!ok)
                LogMessage("Failed to get min page count in PGXProjectDialogObserver::HandlePageSizeChanged()");
            else if (std::to_string(min) != newCount)
                newCount = std::to_string(min);
        }
        const BookItem before = *item;
        item->SetSizeCode(code);
        item->SetPageCount(newCount);
        // Read after the drop-down was set above, so the record stores what the ISBN control now
        // shows.
        item->SetAddISBN(controller ? controller->GetISBNSetting() : item->GetAddISBN());
        // If saving fails, the whole record goes back to its copy and the size drop-down follows
        // it.
        if (pm->SaveProjectsFile() != 0) {
            *item = before;
            LogMessage("Failed to save the projects file; the size is kept as it was. "
                       "[PGXProjectDialogObserver::HandlePageSizeChanged]");
            SetDropDownByTypeCode(item->GetSizeCode(), kSizeKind, kSize);
            return;
        }
    }
    // The lists are rebuilt only when the size position moved; HandleListSelectionChange keeps
    // fLastSizeIndex current.
    if (size == fLastSizeIndex) return;
    fLastSizeIndex = size;
    // Papers of the size.
    std::vector<uint64> papers;
    if (size > 0 && bookData) {
        WideString sizeCode(code);
        // No paper is passed, so every paper of the size is returned.
        papers = bookData->GetAvailablePaperTypeIndexes(&sizeCode, static_cast<const WideString*>(nullptr));
    }
    // Offset 1 skips the prompt: paper index n sits at list position n + 1, and the prompt stays
    // unavailable.
    SetDropDownItemsEnabled(kPaper, papers, 1);
    SelectEntry(kPaper, 0, false);
    HandlePaperTypeChanged();
    if (!fSelectionChanging) {
        if (code.rfind("magazine", 0) == 0) {
            if (controller) controller->DisableLogoPageTypeDropDown();
        } else {
            SetLogoPageTypeDropDownItems();
        }
        HandleLogoPageTypeChanged();
    }
    // Shows the minimum stored above, but only when no pages document exists.
    if (size > 0 && item && item->GetINDDPagesFilePath().empty()) SetText(kPageCount, item->GetPageCount());
    if (!fSelectionChanging) UpdatePriceDisplay();
}

// Stores a new paper unless a cover document refuses it, then rebuilds the cover list for the size
// and paper.
void PGXProjectDialogObserver::HandlePaperTypeChanged() {
    ProjectManager* pm = nullptr;
    BookItem* item = SelectedRecord(&pm);
    if (!item) return;
    int32 size = 0, paper = 0, count = 0, cover = 0;
    PGXProjectDialogController* controller = Controller();
    if (controller) controller->GetDropDownSelections(size, paper, count, cover);
    IPGXBookData* bookData = BookData();
    const std::string oldCode = item->GetPaperCode(), newCode = DropDownCode(kPaperKind, kPaper);
    const std::string sizeCode = DropDownCode(kSizeKind, kSize);
    bool ok = true;
    bool refused = false;
    // The choice is checked against the paper this project stores (its cover was made for it),
    // never against what another project chose last.
    if (newCode != oldCode && !fSelectionChanging && !item->GetINDDCoverFilePath().empty() && bookData) {
        // With a cover document, only a paper of the same thickness that the size and cover also
        // allow is accepted. Example: the paper at list position 3 needs index 2 in the allowed
        // list.
        const double oldT = bookData->GetPaperThickness(WideString(oldCode));
        const double newT = bookData->GetPaperThickness(WideString(newCode));
        WideString s(sizeCode), c(DropDownCode(kCoverKind, kCover));
        const auto allowed = bookData->GetAvailablePaperTypeIndexes(&s, &c);
        const bool inList = paper > 0 && std::find(allowed.begin(), allowed.end(), static_cast<uint64>(paper - 1)) !=
                                             allowed.end();
        if (oldT != newT || !inList) {
            PGXDialogs::DoCantChangePaperTypeAlert();
            SetDropDownByTypeCode(oldCode, kPaperKind, kPaper);
            refused = true;
        }
        // With a cover document the cover is kept, even when the paper is accepted.
        ok = false;
    }
    bool paperChanged = false;
    if (!fSelectionChanging && !refused) {
        // paperChanged is true only when the record was written.
        if (newCode != item->GetPaperCode())
            paperChanged =
                CommitRecord("the paper", [](BookItem& b, const std::string& v) { b.SetPaperCode(v); }, newCode);
        fLastPaperIndex = paper;
        SetLogoPageTypeDropDownItems();
    }
    std::vector<uint64> covers;
    if (bookData && !sizeCode.empty()) {
        // A refused choice builds the covers for the stored paper, and an empty paper code passes
        // null.
        WideString s(sizeCode), p(oldCode);
        if (!refused) p = WideString(newCode);
        covers = bookData->GetAvailableCoverTypeIndexes(&s, p.empty() ? nullptr : &p);
    }
    SetDropDownItemsEnabled(kCover, covers, 1);
    // Without a cover document, a new paper resets the cover to its prompt, and the cover handler
    // then updates the price.
    if (ok && !fSelectionChanging) {
        SelectEntry(kCover, 0, false);
        HandleCoverTypeChanged();
    } else if (paperChanged) {
        // With a cover document the cover stays, and the price follows the new paper here.
        UpdatePriceDisplay();
    }
}

// A cover document fixes the cover type; otherwise a new cover is stored. The hint, control states
// and price follow in both cases.
void PGXProjectDialogObserver::HandleCoverTypeChanged() {
    ProjectManager* pm = nullptr;
    BookItem* item = SelectedRecord(&pm);
    if (item) {
        const std::string code = DropDownCode(kCoverKind, kCover);
        if (code != item->GetCoverCode() && !fSelectionChanging) {
            if (!item->GetINDDCoverFilePath().empty()) {
                PGXDialogs::DoCantChangeCoverTypeAlert();
                SetDropDownByTypeCode(item->GetCoverCode(), kCoverKind, kCover);
                return;
            }
            CommitRecord("the cover type", [](BookItem& b, const std::string& v) { b.SetCoverCode(v); }, code);
        }
    }
    ShowPageCountAdjustmentHint();
    UpdateControlsEnableSettings();
    if (!fSelectionChanging) UpdatePriceDisplay();
}

// Writes the ISBN control's setting to the record when it differs, then updates the hint.
void PGXProjectDialogObserver::HandleISBNChanged() {
    BookItem* item = SelectedRecord();
    PGXProjectDialogController* controller = Controller();
    if (!item || !controller) return;
    const std::string setting = controller->GetISBNSetting();
    if (setting != item->GetAddISBN() && !fSelectionChanging)
        CommitRecord("the ISBN choice", [](BookItem& b, const std::string& v) { b.SetAddISBN(v); }, setting);
    ShowPageCountAdjustmentHint();
}

// Writes the logo page setting to the record when it differs; the price follows outside a
// selection load.
void PGXProjectDialogObserver::HandleLogoPageTypeChanged() {
    BookItem* item = SelectedRecord();
    PGXProjectDialogController* controller = Controller();
    if (!item || !controller) return;
    const std::string setting = controller->GetLogoPageTypeSetting();
    if (setting != item->GetLogoPageType() && !fSelectionChanging)
        CommitRecord("the logo page", [](BookItem& b, const std::string& v) { b.SetLogoPageType(v); }, setting);
    if (!fSelectionChanging) UpdatePriceDisplay();
}

// True only when a size is chosen and its book type is "trade"; the prompt and unavailable entries
// give false.
bool PGXProjectDialogObserver::IsTrade() {
    const std::string code = DropDownCode(kSizeKind, kSize);
    IPGXBookData* bookData = BookData();
    return !code.empty() && bookData && bookData->GetBookTypeValue(WideString(code)).GetUTF8String() == "trade";
}

// Returns 0 with min and max for the chosen size, paper and cover, or 1 when one is unchosen or
// data is missing. step is always 2, and current is 0 for an invalid box.
int32 PGXProjectDialogObserver::GetMinPageCountForSettings(int32& min, int32& max, int32& step, int32& current) {
    int32 size = 0, paper = 0, count = 0, cover = 0;
    PGXProjectDialogController* controller = Controller();
    if (!controller) return 1;
    controller->GetDropDownSelections(size, paper, count, cover);
    if (size <= 0 || paper <= 0 || cover <= 0) return 1;
    IPGXBookData* bookData = BookData();
    if (!bookData) return 1;
    current = count == kNoPageCount ? 0 : count;
    // Codes come from the selected names rather than from positions, since positions include the
    // prompt, headers and separators.
    WideString s(DropDownCode(kSizeKind, kSize)), p(DropDownCode(kPaperKind, kPaper)), c(DropDownCode(kCoverKind, kCover));
    min = bookData->GetMinPageCount(&s, &p, &c);
    max = bookData->GetMaxPageCount(&s, &p, &c);
    step = 2;
    return 0;
}

void PGXProjectDialogObserver::ShowPageCountAdjustmentHint() {
    int32 min = 0, max = 0, step = 0, current = 0;
    PMString hint;
    // The hint names min and max when all three are chosen; otherwise a plain hint is shown.
    if (GetMinPageCountForSettings(min, max, step, current) == 0) {
        hint = Key("AddOrRemoveLaterPlusNumPages");
        hint.Translate();
        hint.ReplaceStringParameters({PMString(std::to_string(min)), PMString(std::to_string(max))});
    } else {
        hint = Key("AddOrRemoveLater");
        hint.Translate();
    }
    hint.SetTranslatable(false);
    if (PGXProjectDialogController* controller = Controller())
        controller->SetTextControlData(WidgetID(kPageCountHint), hint, nullptr, true, false);
}

// --- Drop-down and text helpers -----------------------------------------------------------------

void PGXProjectDialogObserver::SelectEntry(uint32 widget, int32 index, bool notify) {
    IControlView* v = Find(widget);
    InterfacePtr<IDropDownListController> dd(v, host::kDropDownListControllerIID);
    if (dd) dd->Select(index, true, notify);
}

int32 PGXProjectDialogObserver::SelectedEntry(uint32 widget) {
    InterfacePtr<IDropDownListController> dd(Find(widget), host::kDropDownListControllerIID);
    // Returns -1 when the widget has no drop-down.
    return dd ? dd->GetSelected() : -1;
}

// Returns true with the code of the selected entry. The prompt, stale positions and unavailable
// entries return false and leave code empty.
bool PGXProjectDialogObserver::GetTypeCodeFromDropDown(WideString& code, uint32 kind, uint32 widget) {
    code = WideString();
    IControlView* v = Find(widget);
    InterfacePtr<IDropDownListController> dd(v, host::kDropDownListControllerIID);
    InterfacePtr<IStringListControlData> list(v, host::kStringListControlDataIID);
    IPGXBookData* bookData = BookData();
    if (!dd || !list || !bookData) return false;
    const int32 sel = dd->GetSelected();
    // Entry 0 and stale positions are no choice; so are headers and separators.
    if (sel <= 0 || sel >= list->Length() || !dd->IsItemEnabled(sel)) return false;
    return bookData->GetCodeFromLocalizedName(list->GetString(sel), kind, code) == 0;
}

std::string PGXProjectDialogObserver::DropDownCode(uint32 kind, uint32 widget) {
    WideString code;
    return GetTypeCodeFromDropDown(code, kind, widget) ? code.GetUTF8String() : std::string();
}

// Selects the entry whose shown name matches the code's localized name. An empty code selects the
// prompt, and an unknown code leaves the selection as it was. Nothing is notified, and the control
// states refresh afterwards.
void PGXProjectDialogObserver::SetDropDownByTypeCode(const std::string& code, uint32 kind, uint32 widget) {
    IControlView* v = Find(widget);
    InterfacePtr<IDropDownListController> dd(v, host::kDropDownListControllerIID);
    InterfacePtr<IStringListControlData> list(v, host::kStringListControlDataIID);
    if (!dd || !list) return;
    if (code.empty()) {
        dd->Select(0, true, false);
    } else if (IPGXBookData* bookData = BookData()) {
        PMString name;
        if (bookData->GetLocalizedNameFromCode(WideString(code), kind, name) == 0) {
            for (int32 i = 0; i < list->Length(); ++i) {
                if (list->GetString(i) == name) {
                    dd->Select(i, true, false);
                    break;
                }
            }
        }
    }
    UpdateControlsEnableSettings();
}

// Enables list position i exactly when i - offset is in indexes. Example: offset 1 and indexes {0,
// 2} turn positions 1 and 3 on and 0 and 2 off. Only entries whose state changes are touched.
void PGXProjectDialogObserver::SetDropDownItemsEnabled(uint32 widget, const std::vector<uint64>& indexes, int32 offset) {
    IControlView* v = Find(widget);
    InterfacePtr<IDropDownListController> dd(v, host::kDropDownListControllerIID);
    InterfacePtr<IStringListControlData> list(v, host::kStringListControlDataIID);
    if (!dd || !list) return;
    for (int32 i = 0; i < list->Length(); ++i) {
        const bool on = i - offset >= 0 &&
                        std::find(indexes.begin(), indexes.end(), static_cast<uint64>(i - offset)) != indexes.end();
        if (dd->IsItemEnabled(i) != on) dd->EnableItem(i, on);
    }
}

// With the layflat paper, logo entry 2, which GetLogoPageTypeSetting reads as "black", stays
// unavailable.
void PGXProjectDialogObserver::SetLogoPageTypeDropDownItems() {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    if (DropDownCode(kPaperKind, kPaper) == "standard_layflat_paper") {
        const std::vector<uint32> keep = {2};
        controller->EnableLogoPageTypeDropDown(&keep);
    } else {
        controller->EnableLogoPageTypeDropDown(nullptr);
    }
}

// Sets the text without notifying, then refreshes the control states.
void PGXProjectDialogObserver::SetText(uint32 widget, const std::string& utf8) {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    controller->SetTextControlData(WidgetID(widget), pgx::DataText(utf8), nullptr, true, false);
    UpdateControlsEnableSettings();
}

std::string PGXProjectDialogObserver::GetText(uint32 widget) {
    PGXProjectDialogController* controller = Controller();
    return controller ? controller->GetTextControlData(WidgetID(widget)).GetUTF8String() : std::string();
}

std::string PGXProjectDialogObserver::GetTitleText() {
    return pgx::TitleFromTitleBox(GetText(kTitle));
}

// --- Control states -----------------------------------------------------------------------------

void PGXProjectDialogObserver::InitControlWidgetIDList() {
    // Offsets that W turns into widget IDs, forming the list that DisableAllControls walks.
    static const uint32 kOffsets[] = {0x3C, 0x40, 0x41, 0x70, 0x6F, 0x42, 0x71, 0x43, 0x72, 0x5B, 0x73,
                                      0x8D, 0x8E, 0x8C, 0x74, 0x77, 0x78, 0x54, 0x67, 0x4E, 0x59, 0x55,
                                      0x56, 0x6D, 0x50, 0x5A, 0x51, 0x57, 0x58, 0x6E, 0x60, 0x68, 0x63,
                                      0x65, 0x64, 0x88, 0x89, 0x84, 0x85, 0x86, 0x5D, 0x7E, 0x7F};
    // Cleared first, so a second call does not double the list.
    fControlWidgetIDs.clear();
    for (uint32 o : kOffsets) fControlWidgetIDs.push_back(W(o));
}

void PGXProjectDialogObserver::InitWidgetState() {
    for (uint32 id : {kPaper, kCover}) {
        // Empty indexes with offset 0 make every entry unavailable, the prompt included, and the
        // prompt is still selected.
        SetDropDownItemsEnabled(id, {}, 0);
        SelectEntry(id, 0, false);
    }
}

void PGXProjectDialogObserver::DisableAllControls() {
    // Does nothing until both the controller and the panel exist.
    if (!Controller() || !Panel(nullptr)) return;
    for (uint32 id : fControlWidgetIDs)
        if (IControlView* v = Find(id)) v->Disable(true);
    // Two of the widgets are made available again after the pass.
    for (uint32 id : {W(0x88), W(0x89)})
        if (IControlView* v = Find(id)) v->Enable(true, true);
}

namespace {
// Enables or disables each child of a group's panel; a group without a panel is left alone.
void SetMembers(IControlView* group, bool enable) {
    InterfacePtr<IPanelControlData> panel(group, host::kPanelControlDataIID);
    if (!panel) return;
    for (int32 i = 0; i < panel->Length(); ++i)
        if (IControlView* v = panel->GetWidget(i)) v->Enable(enable, true);
}
}  // namespace

void PGXProjectDialogObserver::EnableDetailsGroupControls(bool enable) {
    IControlView* group = Find(kDetailsGroup);
    if (!group) return;
    group->Enable(enable, true);
    SetMembers(group, true);
    if (PGXProjectDialogController* controller = Controller()) {
        // Trade books keep "none" unavailable.
        if (IsTrade()) controller->EnableISBNDropDownExceptNone();
        else controller->EnableISBNDropDown();
    }
}

// When disabled, only the members are disabled. When enabled, the pages controls follow a stored
// pages path, and cover creation and linking need a pages document until a cover document exists.
void PGXProjectDialogObserver::EnableDocumentGroupControls(BookItem* item, bool enable) {
    IControlView* group = Find(kDocumentGroup);
    if (!group) return;
    if (!enable) {
        SetMembers(group, false);
        return;
    }
    group->Enable(true, true);
    SetMembers(group, true);
    auto set = [&](uint32 id, bool on) {
        if (IControlView* v = Find(id)) v->Enable(on, true);
    };
    const bool pages = item && !item->GetINDDPagesFilePath().empty();
    const bool cover = item && !item->GetINDDCoverFilePath().empty();
    for (uint32 id : {kPagesDocText, kReplacePages, kOpenPages}) set(id, pages);
    set(kLinkPages, true);
    if (IControlView* v = Find(kCreatePages)) {
        // Create pages is shown and available only while no pages document exists.
        v->Show(!pages);
        v->Enable(!pages, true);
    }
    for (uint32 id : {kCoverDocText, kReplaceCover, kOpenCover}) set(id, cover);
    if (IControlView* v = Find(kCreateCover)) v->Show(!cover);
    // Example: with pages stored but no cover, create cover and link cover are available; with
    // neither stored, both are unavailable.
    if (cover) {
        set(kLinkCover, true);
    } else {
        set(kCreateCover, pages);
        set(kLinkCover, pages);
    }
}

// The members are enabled first; the price widgets and the upload button are then disabled as
// asked.
void PGXProjectDialogObserver::EnableOrderGroupControls(bool enablePrices, bool enableUpload) {
    IControlView* group = Find(kOrderGroup);
    if (!group) return;
    SetMembers(group, true);
    if (!enablePrices)
        for (uint32 o : {0x63u, 0x64u, 0x84u, 0x85u, 0x86u, 0x7Eu, 0x7Fu})
            if (IControlView* v = Find(W(o))) v->Disable(true);
    if (!enableUpload)
        if (IControlView* v = Find(kUpload)) v->Disable(true);
}

void PGXProjectDialogObserver::EnableDetailsAndDocumentGroups(BookItem* item, bool enable, bool enableUpload) {
    EnableDetailsGroupControls(true);
    EnableDocumentGroupControls(item, enable);
    EnableOrderGroupControls(enable, enableUpload);
}

// Recomputes the group states from what the boxes show, not from the record. Skipped while a
// selection loads, when the tree is missing or when nothing is selected.
void PGXProjectDialogObserver::UpdateControlsEnableSettings() {
    if (fSelectionChanging) return;
    Trace("refresh");
    TreeAccess t;
    if (!Tree(t)) return;
    NodeIDList selected;
    t.ctl->GetSelectedItems(selected);
    if (selected.empty()) return;
    BookItem* item = t.projects->GetNthBookItem(GetSelectedProjectIndex());
    if (!item) return;
    const bool allChosen = !DropDownCode(kSizeKind, kSize).empty() && !DropDownCode(kPaperKind, kPaper).empty() &&
                           !DropDownCode(kCoverKind, kCover).empty() && !GetText(kPageCount).empty();
    // The upload needs both document paths shown.
    const bool documents = !GetText(kPagesDocText).empty() && !GetText(kCoverDocText).empty();
    EnableDetailsGroupControls(true);
    EnableDocumentGroupControls(item, allChosen);
    EnableOrderGroupControls(allChosen, documents);
}

void PGXProjectDialogObserver::SetLogInStatusText() {
    // Passes the status text widget and the log-in and log-out buttons to the base class's session
    // display.
    ShowSessionLogInStatus(kLogInStatus, kLogIn, kLogOut);
}

void PGXProjectDialogObserver::SetProjectDialogShown(bool shown) {
    // Tells the book data whether the dialog is shown.
    if (IPGXBookData* bookData = BookData()) bookData->SetProjectDialogState(shown);
}
