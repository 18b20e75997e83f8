// The project dialog's controller: filling the size, paper, cover and quantity lists, the
// pre-selection of a project, the readers and setters of the product drop-downs, the page-count
// and author checks, and what happens when the dialog is applied and closed.
#include <regex>

#include "book/data/IPGXBookData.h"
#include "book/dialog/PGXBooksTreeView.h"
#include "book/dialog/PGXPriceWidgets.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/Document.h"
#include "shared/dialogs/PGXDialogHelpers.h"

using namespace pgxdlg;

namespace {

// Read only by ValidateDialogFields. While it is false, applying the dialog never runs the
// page-count check, and SetValidateOnApplyForTesting is its only setter here.
bool gValidateOnApply = false;

using pgx::DropDown;
using pgx::List;

// Wraps UTF-8 text in a PMString. Here it builds tree node IDs from stored project titles.
PMString Data(const std::string& utf8) { return PMString(utf8); }

}  // namespace

namespace pgxdlg {

// Parses the page-count box. It trims spaces and tabs, accepts one leading sign and at most ten
// digits, and gives kNoPageCount for anything else. Example: " +12 " trims to "+12", the sign is
// dropped and 12 is returned, while "-", "12a" and "" all give kNoPageCount.
int32 PageCountFromText(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    // Blank or whitespace-only text holds no number.
    if (b == std::string::npos) return kNoPageCount;
    const size_t e = text.find_last_not_of(" \t");
    std::string t = text.substr(b, e - b + 1);
    bool negative = false;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        t.erase(0, 1);
    }
    // The ten-digit cap keeps std::stoll well inside long long, so neither the parse nor the sign
    // multiplication can overflow. A lone sign leaves t empty and is refused here.
    if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos) return kNoPageCount;
    const long long v = std::stoll(t) * (negative ? -1 : 1);
    // Results outside -2147483647..2147483646 are refused, so "2147483647" gives kNoPageCount even
    // though it fits in int32.
    if (v > 2147483646LL || v < -2147483647LL) return kNoPageCount;
    return static_cast<int32>(v);
}

}  // namespace pgxdlg

void PGXProjectDialogController::SetValidateOnApplyForTesting(bool on) { gValidateOnApply = on; }

// --- Set-up ------------------------------------------------------------------------------------

void PGXProjectDialogController::InitializeDialogFields(IActiveContext* context) {
    // The base set-up runs first. Without the panel nothing below is filled.
    CDialogController::InitializeDialogFields(context);
    IPanelControlData* panel = Panel(nullptr);
    if (!panel) return;
    // Cancel and OK become available before the checks below, so a dialog that returns early can
    // still be closed.
    for (uint32 id : {host::kCancelButtonWidgetID, host::kOKButtonWidgetID})
        if (IControlView* v = panel->FindWidget(WidgetID(id))) v->Enable(true, true);
    IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>();
    // All four pieces are needed; when any is missing, every list stays as it is.
    if (!panel->FindWidget(WidgetID(kTree)) || !panel->FindWidget(WidgetID(host::kOKButtonWidgetID)) ||
        !panel->FindWidget(WidgetID(host::kCancelButtonWidgetID)) || !bookData)
        return;

    // Sizes, grouped under a header per book type in the order the types first occur.
    if (IDropDownListController* dd = DropDown(panel, kSize); dd && List(panel, kSize)) {
        IStringListControlData* list = List(panel, kSize);
        // The list is filled only while it is empty. Reopening the dialog keeps the existing
        // entries, and only a lost selection is repaired below.
        if (list->Length() == 0) {
            list->AddString(Key("GenericPageSizeDropdownDefaultText"));
            std::vector<PMString> names;
            bookData->GetBookSizeNames(names);
            std::vector<std::string> listed;
            // These are the book types that get a header. The order of the headers comes from the
            // sizes, not from this table, and a type not named here gets no header.
            static const struct {
                const char* type;
                const char* header;
            } kHeaders[] = {{"trade", "ChooseATradeBookSize"},
                            {"magazine", "ChooseAMagazineBookSize"},
                            {"photo", "ChooseAPhotoBookSize"},
                            {"layflat", "ChooseALayflatBookSize"}};
            // Example: sizes trade A, trade B and photo C give prompt, "-", trade header, A, B,
            // "-", photo header, C. List positions therefore differ from size indexes, so sizes
            // are mapped back by name through the book data.
            for (size_t i = 0; i < names.size(); ++i) {
                WideString code;
                bookData->GetCodeByIndex(i, kSizeKind, code);
                const std::string type = bookData->GetBookTypeValue(code).GetUTF8String();
                for (const auto& h : kHeaders) {
                    // A type gets its separator and header once, just before its first size.
                    if (type != h.type || std::find(listed.begin(), listed.end(), type) != listed.end()) continue;
                    listed.push_back(type);
                    list->AddString(PMString("-"));
                    // Separators are no sizes either: unavailable like the headers.
                    dd->EnableItem(list->Length() - 1, false);
                    list->AddString(Key(h.header));
                    dd->EnableItem(list->Length() - 1, false);
                }
                PMString name = names[i];
                name.SetTranslatable(false);
                list->AddString(name);
            }
            // The prompt is no size. It stays unavailable but selected, so readers take position 0
            // as "no choice".
            dd->EnableItem(0, false);
            dd->Select(0, true, true);
        }
        // Covers a list that was filled earlier but whose selection was lost.
        if (dd->GetSelected() < 0) dd->Select(0, true, true);
    }
    // Papers and covers.
    struct NamedList {
        uint32 id;
        const char* prompt;
        void (IPGXBookData::*names)(std::vector<PMString>&) const;
        bool promptUnavailable;
        bool notify;
    };
    // The paper prompt is unavailable and its selection notifies observers. The cover prompt stays
    // available and is selected quietly.
    const NamedList lists[] = {
        {kPaper, "GenericPaperDropdownDefaultText", &IPGXBookData::GetPaperTypeNames, true, true},
        {kCover, "GenericCoverTypeDefaultText", &IPGXBookData::GetCoverTypeNames, false, false},
    };
    for (const auto& l : lists) {
        IDropDownListController* dd = DropDown(panel, l.id);
        IStringListControlData* list = List(panel, l.id);
        if (!dd || !list) continue;
        if (list->Length() == 0) {
            list->AddString(Key(l.prompt));
            std::vector<PMString> names;
            (bookData->*l.names)(names);
            // n is a by-value copy, so marking it untranslatable leaves the book data's names
            // unchanged.
            for (PMString n : names) {
                n.SetTranslatable(false);
                list->AddString(n);
            }
            if (l.promptUnavailable) dd->EnableItem(0, false);
            dd->Select(0, true, l.notify);
        }
        if (dd->GetSelected() < 0) dd->Select(0, true, l.notify);
    }
    // The logo list is not filled here; only its first entry is selected, without notifying.
    if (IDropDownListController* dd = DropDown(panel, kLogo)) dd->Select(0, true, false);
    // The price state, the currency list from the preference and the quantity placeholder.
    PGXPanelPriceWidgets priceWidgets(panel);
    // The price state fills its own widgets through a wrapper over this panel.
    fPrices.InitializeDialogFields(priceWidgets);
    ShowInfoMessageText();
}

// Picks the project shown when the dialog opens. The remembered title wins if it belongs to an
// open document whose file exists and the tree has projects. Otherwise the active document's
// project wins, and failing that the remembered title alone. The node is scrolled to and selected
// only when it is a child of the root.
void PGXProjectDialogController::AutoSelectTreeViewNode(IDialogController* controller) {
    if (!controller) return;
    InterfacePtr<IPanelControlData> panel(controller, host::kPanelControlDataIID);
    if (!panel) return;
    panel->SelectWidget(WidgetID(kTree));
    IControlView* tree = panel->FindWidget(WidgetID(kTree));
    if (!tree) return;
    InterfacePtr<ITreeViewMgr> mgr(tree, host::kTreeViewMgrIID);
    InterfacePtr<ITreeViewController> ctl(tree, host::kTreeViewControllerIID);
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, host::kTreeViewHierarchyAdapterIID);
    if (!mgr || !ctl || !adapter) return;
    // The adapter is cast to the concrete tree adapter, which holds the project manager.
    ProjectManager* projects = static_cast<PGXBooksTreeViewAdapter*>(adapter.get())->GetProjectManager();

    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    if (!docs) {
        LogMessage("docList is nil. [PGXProjectDialogController::AutoSelectTreeViewNode]");
        return;
    }
    const host::Document* front = docs->GetDocCount() > 0 ? docs->GetActiveDocument() : nullptr;
    std::vector<std::string> titles;
    std::string frontTitle;
    for (int32 i = 0; i < docs->GetDocCount(); ++i) {
        const host::Document* doc = docs->GetNthDoc(i);
        // Unsaved documents and files missing from disk are skipped.
        if (!doc || doc->GetFile().IsEmpty()) continue;
        std::error_code ec;
        if (!std::filesystem::exists(doc->GetFile().GetPath(), ec)) continue;
        // A document that belongs to no project gives an empty title and is skipped.
        const std::string title = projects->GetTitleForINDDFilePath(doc->GetFile().GetString());
        if (title.empty()) continue;
        titles.push_back(title);
        if (doc == front) frontTitle = title;
    }
    std::string remembered;
    PGXFileUtils::GetDataFromPrefsFile("SelectedProjectTitle", remembered);
    // Clearing first means no earlier selection survives when no title matches.
    ctl->DeselectAll(true, false);

    const NodeID root = adapter->GetRootNode();
    const int32 children = adapter->GetNumChildren(root);
    std::string wanted;
    // Example: remembered "A", open documents of "A" and "B", active document "B". "A" is chosen
    // because it is open.
    if (!remembered.empty() && children > 0 && std::find(titles.begin(), titles.end(), remembered) != titles.end())
        wanted = remembered;
    else if (!frontTitle.empty())
        wanted = frontTitle;
    else
        wanted = remembered;
    // With nothing remembered and no project document open, the tree stays unselected.
    if (wanted.empty()) return;

    // Node IDs are made from the full stored title, so the match below is by title.
    const NodeID node = PGXBooksNodeID::Make(Data(wanted));
    for (int32 i = 0; i < children; ++i) {
        if (adapter->GetNthChild(root, i) == node) {
            mgr->ChangeRoot(true);
            mgr->ScrollToNode(node);
            ctl->Select(node, true, true);
            return;
        }
    }
    // The wanted title is not among the children, so the tree is rebuilt without a selection.
    mgr->ChangeRoot(true);
}

// --- Readers and setters -----------------------------------------------------------------------

void PGXProjectDialogController::GetDropDownSelections(int32& size, int32& paper, int32& pageCount, int32& cover) {
    // Returns raw list positions, with the prompt as 0. The outputs are left untouched when a
    // drop-down or the page-count box is missing.
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController *s = DropDown(panel, kSize), *p = DropDown(panel, kPaper), *c = DropDown(panel, kCover);
    if (!s || !p || !c || !panel->FindWidget(WidgetID(kPageCount))) return;
    size = s->GetSelected();
    paper = p->GetSelected();
    cover = c->GetSelected();
    // An empty or invalid page-count box gives kNoPageCount.
    pageCount = PageCountFromText(GetTextControlData(WidgetID(kPageCount)).GetUTF8String());
}

// Returns the shown names of the size, paper and cover choices. An empty name means the prompt, no
// selection or a missing widget.
void PGXProjectDialogController::GetDropDownSettings(PMString& size, PMString& paper, int32& pageCount, PMString& cover) {
    IPanelControlData* panel = Panel(nullptr);
    if (!panel || !panel->FindWidget(WidgetID(kPageCount))) return;
    auto name = [&](uint32 id, PMString& out) {
        IDropDownListController* dd = DropDown(panel, id);
        IStringListControlData* list = List(panel, id);
        out.clear();
        if (!dd || !list) return;
        const int32 sel = dd->GetSelected();
        // Position 0 is the prompt and counts as no choice; a stale position past the end of the
        // list is ignored too.
        if (sel > 0 && sel < list->Length()) out = list->GetString(sel);
    };
    name(kSize, size);
    name(kPaper, paper);
    name(kCover, cover);
    pageCount = PageCountFromText(GetTextControlData(WidgetID(kPageCount)).GetUTF8String());
}

namespace {

// Maps a two-choice drop-down to a setting. Position 1 gives one and position 2 gives two; the
// prompt, any other position, or a missing or disabled control give "none". Example: ISBN at
// position 2 reads "tolva".
std::string SettingOf(IPanelControlData* panel, uint32 id, const char* one, const char* two) {
    IControlView* view = panel ? panel->FindWidget(WidgetID(id)) : nullptr;
    IDropDownListController* dd = DropDown(panel, id);
    if (!view || !dd || !view->IsEnabled()) return "none";
    const int32 sel = dd->GetSelected();
    return sel == 1 ? one : sel == 2 ? two : "none";
}

}  // namespace

std::string PGXProjectDialogController::GetISBNSetting() { return SettingOf(Panel(nullptr), kISBN, "own", "tolva"); }

std::string PGXProjectDialogController::GetLogoPageTypeSetting() {
    return SettingOf(Panel(nullptr), kLogo, "white", "black");
}

// Inverse of GetISBNSetting: an unknown setting selects position 0. The selection does not notify,
// so no change is routed.
void PGXProjectDialogController::SetISBNDropDownBySetting(std::string setting) {
    IDropDownListController* dd = DropDown(Panel(nullptr), kISBN);
    if (!dd) return;
    dd->Select(setting == "own" ? 1 : setting == "tolva" ? 2 : 0, true, false);
}

void PGXProjectDialogController::SetLogoPageTypeDropDownBySetting(std::string setting) {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kLogo);
    IStringListControlData* list = List(panel, kLogo);
    if (!dd || !list || list->Length() == 0) return;
    // The list may hold fewer than three entries, and an index past its end falls back to 0.
    int32 index = setting == "white" ? 1 : setting == "black" ? 2 : 0;
    if (index >= list->Length()) index = 0;
    dd->Select(index, true, false);
}

// Makes the control, its label and every entry available.
void PGXProjectDialogController::EnableISBNDropDown() {
    IPanelControlData* panel = Panel(nullptr);
    for (uint32 id : {kISBN, kISBNLabel})
        if (IControlView* v = panel ? panel->FindWidget(WidgetID(id)) : nullptr) v->Enable(true, true);
    IDropDownListController* dd = DropDown(panel, kISBN);
    IStringListControlData* list = List(panel, kISBN);
    if (!dd || !list) return;
    for (int32 i = 0; i < list->Length(); ++i) dd->EnableItem(i, true);
}

// Used for trade books. Position 0 becomes unavailable, and if it was selected and a third entry
// exists, position 2 is selected instead, which GetISBNSetting reads as "tolva".
void PGXProjectDialogController::EnableISBNDropDownExceptNone() {
    IPanelControlData* panel = Panel(nullptr);
    for (uint32 id : {kISBN, kISBNLabel})
        if (IControlView* v = panel ? panel->FindWidget(WidgetID(id)) : nullptr) v->Enable(true, true);
    IDropDownListController* dd = DropDown(panel, kISBN);
    IStringListControlData* list = List(panel, kISBN);
    if (!dd || !list) return;
    for (int32 i = 0; i < list->Length(); ++i) dd->EnableItem(i, i != 0);
    if (dd->GetSelected() == 0 && list->Length() > 2) dd->Select(2, true, false);
}

// Entries whose positions are in keepUnavailable stay unavailable; a null pointer enables every
// entry. The control and its label are enabled after the entries.
void PGXProjectDialogController::EnableLogoPageTypeDropDown(const std::vector<uint32>* keepUnavailable) {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kLogo);
    IStringListControlData* list = List(panel, kLogo);
    if (dd && list) {
        for (int32 i = 0; i < list->Length(); ++i) {
            const bool keep = keepUnavailable && std::find(keepUnavailable->begin(), keepUnavailable->end(),
                                                           static_cast<uint32>(i)) != keepUnavailable->end();
            dd->EnableItem(i, !keep);
        }
    }
    for (uint32 id : {kLogo, kLogoLabel})
        if (IControlView* v = panel ? panel->FindWidget(WidgetID(id)) : nullptr) v->Enable(true, true);
}

void PGXProjectDialogController::DisableLogoPageTypeDropDown() {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kLogo);
    IStringListControlData* list = List(panel, kLogo);
    // Entry 0 is enabled before it is selected, so the selection never rests on an unavailable
    // entry; the other entries are disabled afterwards.
    if (dd && list && list->Length() > 0) {
        dd->EnableItem(0, true);
        dd->Select(0, true, false);
        for (int32 i = 1; i < list->Length(); ++i) dd->EnableItem(i, false);
    }
    // With the control disabled, GetLogoPageTypeSetting reports "none" whatever is selected.
    for (uint32 id : {kLogo, kLogoLabel})
        if (IControlView* v = panel ? panel->FindWidget(WidgetID(id)) : nullptr) v->Disable(true);
}

// --- Validation --------------------------------------------------------------------------------

WidgetID PGXProjectDialogController::ValidatePageCountControl(WidgetID& widget, PMString& message, bool hints) {
    // Returns the failing widget and sets message only then; an empty WidgetID means a pass. An
    // unchosen size, paper or cover, or missing book data, counts as a pass.
    widget = WidgetID();
    PMString msg;
    PMString size, paper, cover;
    int32 count = kNoPageCount;
    GetDropDownSettings(size, paper, count, cover);
    if (size.empty() || paper.empty() || cover.empty()) return widget;
    IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>();
    if (!bookData) return widget;
    WideString sizeCode;
    // The size code serves only the trade check of the hints.
    bookData->GetCodeFromLocalizedName(size, kSizeKind, sizeCode);
    const int32 min = bookData->GetMinPageCount(&size, &paper, &cover);
    const int32 max = bookData->GetMaxPageCount(&size, &paper, &cover);
    if (count == kNoPageCount) {
        widget = WidgetID(kPageCount);
        msg = Key("WarningPageCountTEInvalidNumber");
    } else if (count < min || count > max) {
        widget = WidgetID(kPageCount);
        msg = Key("WarningInvalidPageCount");
    } else {
        uint32 userMod = 0, mfgMod = 0;
        // A nonzero result is a failed lookup. It is logged, and the count passes.
        if (bookData->GetPageCountModVals(&size, &paper, &cover, userMod, mfgMod) != 0) {
            LogMessage("Failed to get page count mod values in PGXProjectDialogController::ValidatePageCountControl().");
            return widget;
        }
        // A modulus of 0 is no multiple rule.
        if (userMod != 0 && static_cast<uint32>(count) % userMod != 0) {
            widget = WidgetID(kPageCount);
            if (userMod == 2) msg = Key("WarningPageCountTEEvenPagesOnly");
            else if (userMod == 4) msg = Key("WarningPageCountTEMultOf4PagesOnly");
            else if (userMod == 6) msg = Key("WarningPageCountTEMultOf6PagesOnly");
        } else if (hints && bookData->GetBookTypeValue(sizeCode).GetUTF8String() == "trade" &&
                   (mfgMod == 4 || mfgMod == 6)) {
            // Hints run only when asked, only for trade sizes with an mfg modulus of 4 or 6, and
            // never fail the box. Example: mfgMod 6 and 20 pages leave a rest of 2, so 4 blank
            // pages are announced, while 24 pages give the matched alert.
            const int32 rest = count % static_cast<int32>(mfgMod);
            if (rest == 0) {
                if (mfgMod == 4) PGXDialogs::DoMod4PageCountMatchedAlert(size, count, max);
                else PGXDialogs::DoMod6PageCountMatchedAlert(size, count, max);
            } else {
                const int32 blank = static_cast<int32>(mfgMod) - rest;
                if (mfgMod == 4) PGXDialogs::DoMod4BlankPagesWillBeAddedAlert(size, blank);
                else PGXDialogs::DoMod6BlankPagesWillBeAddedAlert(size, blank);
            }
        }
    }
    // On a pass, message keeps whatever the caller put in it.
    if (widget != WidgetID()) message = msg;
    return widget;
}

// Allows 1 to 60 bytes of UTF-8 that do not start with the word "by" and hold nothing shaped like
// a web address or an e-mail address, matched without regard to case. Multibyte characters count
// as several bytes toward the limit.
bool PGXAuthorTextAllowed(const std::string& text) {
    if (text.empty() || text.size() > 60) return false;
    // The patterns are compiled on the first call and reused afterwards.
    static const std::regex kPatterns[] = {
        std::regex(R"(^by\b)", std::regex::ECMAScript | std::regex::icase),
        std::regex(R"((\b(https?:\/\/)?([\da-z\.-]+)\.([a-z\.]{2,6})([\/\w \.-])\/?))",
                   std::regex::ECMAScript | std::regex::icase),
        std::regex(R"(.*(\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,4}\b).*)", std::regex::ECMAScript | std::regex::icase),
    };
    for (const auto& re : kPatterns)
        if (std::regex_search(text, re)) return false;
    return true;
}

WidgetID PGXProjectDialogController::ValidateAuthorText(WidgetID& widget) {
    // Starts as failing and is cleared on a pass, so the result is either kAuthor or an empty
    // WidgetID.
    widget = WidgetID(kAuthor);
    const std::string text = PGXFileUtils::PMStringToUTF8Str(GetTextControlData(WidgetID(kAuthor)));
    if (PGXAuthorTextAllowed(text)) widget = WidgetID();
    return widget;
}

WidgetID PGXProjectDialogController::ValidateDialogFields(IActiveContext*) {
    // The host supplies no switch for this check: the dialog may be applied unless it is on.
    if (!gValidateOnApply) return WidgetID();
    WidgetID widget;
    PMString message;
    // hints is false here, so applying the dialog never raises the blank-page alerts.
    return ValidatePageCountControl(widget, message, false);
}

// Saves the current names and page count as the book data's current settings. An invalid box is
// passed on as kNoPageCount.
void PGXProjectDialogController::ApplyDialogFields(IActiveContext*, const WidgetID&) {
    IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>();
    if (!bookData) return;
    PMString size, paper, cover;
    int32 count = kNoPageCount;
    GetDropDownSettings(size, paper, count, cover);
    bookData->SetCurrentBookSettings(1, size, paper, cover, count);
}

void PGXProjectDialogController::ClosingDialog() {
    // Remembers the selected project's title for AutoSelectTreeViewNode. With no selection an
    // empty title is stored, so the next opening falls back to the active document.
    CDialogController::ClosingDialog();
    IPanelControlData* panel = Panel(nullptr);
    IControlView* tree = panel ? panel->FindWidget(WidgetID(kTree)) : nullptr;
    if (tree) {
        InterfacePtr<ITreeViewController> ctl(tree, host::kTreeViewControllerIID);
        InterfacePtr<ITreeViewMgr> mgr(tree, host::kTreeViewMgrIID);
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, host::kTreeViewHierarchyAdapterIID);
        if (ctl && mgr && adapter) {
            std::string title;
            NodeIDList selected;
            ctl->GetSelectedItems(selected);
            if (!selected.empty()) {
                const int32 index = adapter->GetChildIndex(adapter->GetRootNode(), selected.front());
                title = static_cast<PGXBooksTreeViewAdapter*>(adapter.get())->GetProjectManager()->GetNthBookItemTitle(index);
            }
            PGXFileUtils::SetDataInPrefsFile("SelectedProjectTitle", title);
        }
    }
    // The book data stops pointing at this dialog, so OnSessionClosing no longer finds it.
    if (IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>()) bookData->SetProjectDialog(nullptr);
}

void PGXProjectDialogController::ShowInfoMessageText() {
    // The widget is hidden when the text is empty and shown otherwise.
    PMString text = PGXFileUtils::UTF8StrToPMString(PGXFileUtils::GetInfoMessageText(), true);
    text.SetTranslatable(false);
    SetTextControlData(WidgetID(kInfoText), text, nullptr, true, true);
    IPanelControlData* panel = Panel(nullptr);
    if (IControlView* v = panel ? panel->FindWidget(WidgetID(kInfoText)) : nullptr) {
        if (text.empty()) v->Hide();
        else v->Show(true);
    }
}
