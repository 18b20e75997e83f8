/*
 * Implements the host's widget objects. A Widget keeps all of a control's state in public fields,
 * and small facet classes expose that state through the SDK interfaces. Each facet forwards
 * reference counting and interface queries to its owning widget, so one count governs the whole
 * object. The constructor chooses which facets exist from the widget kind, and QueryInterface maps
 * interface IDs onto them, making the plug-in's text validation on first request. Changes made
 * through facets reach observers through Notify, and StateLine renders a widget as one transcript
 * line.
 */
#include <algorithm>

#include "WidgetObjects.h"
#include "host/ControlViews.h"
#include "host/StringTables.h"
#include "host/TreeViews.h"
#include "host/HostObjectModel.h"
#include "host/HostSession.h"

namespace host {

// Each kind maps to a fixed transcript name, and an enum value outside the switch gives "?".
// WidgetKindFromName relies on these names being distinct.
const char* WidgetKindName(WidgetKind k) {
    switch (k) {
        case WidgetKind::kPanel: return "panel";
        case WidgetKind::kGroupPanel: return "group";
        case WidgetKind::kButton: return "button";
        case WidgetKind::kRollOverButton: return "rollover-button";
        case WidgetKind::kTextBox: return "text-box";
        case WidgetKind::kStaticText: return "static-text";
        case WidgetKind::kCheckBox: return "check-box";
        case WidgetKind::kDropDown: return "drop-down";
        case WidgetKind::kTreeView: return "tree-view";
        case WidgetKind::kIcon: return "icon";
    }
    return "?";
}

// Reverse lookup that compares the name against WidgetKindName for each listed kind, so the two
// directions cannot drift apart; a kind missing from kAll can never be parsed. On no match, out is
// left unchanged and false is returned.
bool WidgetKindFromName(const std::string& name, WidgetKind& out) {
    static const WidgetKind kAll[] = {WidgetKind::kPanel,    WidgetKind::kGroupPanel, WidgetKind::kButton, WidgetKind::kRollOverButton,
                                      WidgetKind::kTextBox,  WidgetKind::kStaticText, WidgetKind::kCheckBox,
                                      WidgetKind::kDropDown, WidgetKind::kTreeView,   WidgetKind::kIcon};
    for (WidgetKind k : kAll) {
        if (name == WidgetKindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

// Facets have no count of their own: queries and reference counting go to the owning widget, so
// holding any facet keeps the whole widget alive.
template <class I>
IPMUnknown* Facet<I>::QueryInterface(PMIID iid) const {
    return fOwner->QueryInterface(iid);
}
template <class I>
void Facet<I>::AddRef() const {
    fOwner->AddRef();
}
template <class I>
void Facet<I>::Release() const {
    fOwner->Release();
}

// The copy is translated when it is marked translatable, or when it is not marked as data and the
// string tables accept its UTF-8 text; otherwise it is returned as given.
PMString ShownText(const PMString& s) {
    PMString out = s;
    if (out.IsTranslatable() || (!out.IsData() && StringTables::Instance().Translate(out.GetUTF8String())))
        out.Translate();
    return out;
}

namespace {

PMString Shown(const PMString& s) { return ShownText(s); }

// Visibility, enabling, hiliting and the resource ID are plain widget fields; the second argument
// of Enable and Disable is ignored.
class ControlViewFacet : public Facet<IControlView> {
public:
    using Facet::Facet;
    WidgetID GetWidgetID() const override { return fOwner->ID(); }
    WidgetKind GetKind() const override { return fOwner->Kind(); }
    void Show(bool doShow) override { fOwner->visible = doShow; }
    void Hide() override { fOwner->visible = false; }
    bool IsVisible() const override { return fOwner->visible; }
    void Enable(bool doEnable, bool) override { fOwner->enabled = doEnable; }
    void Disable(bool) override { fOwner->enabled = false; }
    bool IsEnabled() const override { return fOwner->enabled; }
    void SetHilite(bool hilite) override { fOwner->hilited = hilite; }
    bool IsHilited() const override { return fOwner->hilited; }
    void SetRsrcID(int32 id) override { fOwner->rsrcID = id; }
    int32 GetRsrcID() const override { return fOwner->rsrcID; }
};

class SubjectFacet : public Facet<ISubject> {
public:
    using Facet::Facet;
    // Null observers and exact duplicates (same observer, protocol and attach IID) are ignored, so
    // one detach undoes any number of attaches.
    void AttachObserver(IObserver* o, const PMIID& protocol, const PMIID& attachIID) override {
        if (!o || IsAttached(o, protocol, attachIID)) return;
        fOwner->observers.push_back({o, protocol, attachIID, true});
    }
    // Entries are marked dead and then erased. Notify works on a copy and rechecks this list
    // before each delivery, so a detach made during notification stops later deliveries to that
    // observer.
    void DetachObserver(IObserver* o, const PMIID& protocol, const PMIID& attachIID) override {
        for (auto& e : fOwner->observers)
            if (e.live && e.observer == o && e.protocol == protocol && e.attachIID == attachIID) e.live = false;
        std::erase_if(fOwner->observers, [](const ObserverEntry& e) { return !e.live; });
    }
    bool IsAttached(IObserver* o, const PMIID& protocol, const PMIID& attachIID) const override {
        for (const auto& e : fOwner->observers)
            if (e.live && e.observer == o && e.protocol == protocol && e.attachIID == attachIID) return true;
        return false;
    }
    void Change(const ClassID& theChange, const PMIID& protocol, void* changedBy) override {
        fOwner->Notify(theChange, protocol, changedBy);
    }
};

class WidgetParentFacet : public Facet<IWidgetParent> {
public:
    using Facet::Facet;
    // Starts with this widget itself and climbs through its parents, returning the first answer
    // with the reference its QueryInterface added; null when no widget on the chain answers.
    IPMUnknown* QueryParentFor(const PMIID& iid) const override {
        for (const Widget* w = fOwner; w; w = w->Parent())
            if (IPMUnknown* p = w->QueryInterface(iid)) return p;
        return nullptr;
    }
};

class TextFacet : public Facet<ITextControlData> {
public:
    using Facet::Facet;
    // The text is stored in its shown form, the second argument is ignored, and observers hear
    // kTextChangeStateMessage only when notify is set.
    void SetString(const PMString& text, bool, bool notify) override {
        fOwner->text = Shown(text);
        if (notify) fOwner->Notify(kTextChangeStateMessage, kTextControlDataIID);
    }
    PMString GetString() const override { return fOwner->text; }
};

class BoolFacet : public Facet<IBooleanControlData> {
public:
    using Facet::Facet;
    bool IsSelected() const override { return fOwner->selected; }
    // selected is true while observers are told, so they can read the press; only check boxes keep
    // it afterwards.
    void Select(bool, bool notify) override {
        fOwner->selected = true;
        if (notify) fOwner->Notify(kTrueStateMessage, Protocol());
        // A push button springs back once its press is told.
        if (fOwner->Kind() != WidgetKind::kCheckBox) fOwner->selected = false;
    }
    void Deselect(bool, bool notify) override {
        fOwner->selected = false;
        if (notify) fOwner->Notify(kFalseStateMessage, Protocol());
    }

private:
    // Roll-over buttons report on their own protocol, so observers attached with
    // kBooleanControlDataIID do not hear them.
    PMIID Protocol() const {
        return fOwner->Kind() == WidgetKind::kRollOverButton ? kRollOverButtonIID : kBooleanControlDataIID;
    }
};

class TriFacet : public Facet<ITriStateControlData> {
public:
    using Facet::Facet;
    TriState GetState() const override { return fOwner->triState; }
    // Only kSelected is told as a true-state message; kUnselected and kUnknown both go out as
    // kFalseStateMessage.
    void SetState(TriState state, bool, bool notify) override {
        fOwner->triState = state;
        if (notify) fOwner->Notify(state == kSelected ? kTrueStateMessage : kFalseStateMessage, kTriStateControlDataIID);
    }
};

class ListFacet : public Facet<IStringListControlData> {
public:
    using Facet::Facet;
    // A negative or too-large index appends. The selection is shifted so it keeps pointing at the
    // same entry: with [A, B] and B selected (1), inserting X at 1 gives [A, X, B] and selection
    // 2, while a selection of -1 stays -1. Each new item starts enabled.
    void AddString(const PMString& s, int32 at, bool, bool notify) override {
        auto& items = fOwner->items;
        const size_t pos = at < 0 || static_cast<size_t>(at) > items.size() ? items.size() : static_cast<size_t>(at);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), Shown(s));
        fOwner->itemEnabled.insert(fOwner->itemEnabled.begin() + static_cast<std::ptrdiff_t>(pos), true);
        if (fOwner->selectedItem >= static_cast<int32>(pos)) ++fOwner->selectedItem;
        if (notify) fOwner->Notify(kTextChangeStateMessage, kStringListControlDataIID);
    }
    // Out-of-range indexes do nothing and notify nobody. Removing the selected item clears the
    // selection, and removing one before it moves it down, e.g. selection 2 becomes 1 after
    // removing index 0. items and itemEnabled shrink together.
    void RemoveString(int32 index, bool, bool notify) override {
        auto& items = fOwner->items;
        if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
        items.erase(items.begin() + index);
        fOwner->itemEnabled.erase(fOwner->itemEnabled.begin() + index);
        if (fOwner->selectedItem == index) fOwner->selectedItem = -1;
        else if (fOwner->selectedItem > index) --fOwner->selectedItem;
        if (notify) fOwner->Notify(kTextChangeStateMessage, kStringListControlDataIID);
    }
    void Clear(bool, bool notify) override {
        fOwner->items.clear();
        fOwner->itemEnabled.clear();
        fOwner->selectedItem = -1;
        if (notify) fOwner->Notify(kTextChangeStateMessage, kStringListControlDataIID);
    }
    int32 Length() const override { return static_cast<int32>(fOwner->items.size()); }
    PMString GetString(int32 index) const override {
        if (index < 0 || static_cast<size_t>(index) >= fOwner->items.size()) return PMString();
        return fOwner->items[static_cast<size_t>(index)];
    }
    // Items are stored in shown form, so s is matched both as given and as ShownText shows it; the
    // first match wins, and -1 means none.
    int32 GetIndex(const PMString& s) const override {
        const PMString shown = Shown(s);
        for (size_t i = 0; i < fOwner->items.size(); ++i)
            if (fOwner->items[i] == s || fOwner->items[i] == shown) return static_cast<int32>(i);
        return -1;
    }
};

class DropDownFacet : public Facet<IDropDownListController> {
public:
    using Facet::Facet;
    // -1 is accepted and clears the selection; any other out-of-range index is ignored without
    // notification.
    void Select(int32 index, bool, bool notify) override {
        if (index < -1 || index >= static_cast<int32>(fOwner->items.size())) return;
        fOwner->selectedItem = index;
        if (notify) fOwner->Notify(kPopupChangeStateMessage, kStringListControlDataIID);
    }
    int32 GetSelected() const override { return fOwner->selectedItem; }
    void DeselectAll(bool, bool notify) override { Select(-1, true, notify); }
    // Indexes outside itemEnabled are ignored here, and IsItemEnabled reports them as disabled.
    void EnableItem(int32 index, bool enable) override {
        if (index >= 0 && static_cast<size_t>(index) < fOwner->itemEnabled.size())
            fOwner->itemEnabled[static_cast<size_t>(index)] = enable;
    }
    bool IsItemEnabled(int32 index) const override {
        return index >= 0 && static_cast<size_t>(index) < fOwner->itemEnabled.size() &&
               fOwner->itemEnabled[static_cast<size_t>(index)];
    }
};

class PanelFacet : public Facet<IPanelControlData> {
public:
    using Facet::Facet;
    // depth counts levels below this panel: 1 searches only direct children, and 0 or less finds
    // nothing. The view is returned without an added reference.
    IControlView* FindWidget(const WidgetID& id, int32 depth) const override {
        Widget* w = fOwner->Find(id, depth);
        return w ? w->ControlView() : nullptr;
    }
    int32 Length() const override { return static_cast<int32>(fOwner->Children().size()); }
    IControlView* GetWidget(int32 index) const override {
        if (index < 0 || static_cast<size_t>(index) >= fOwner->Children().size()) return nullptr;
        return fOwner->Children()[static_cast<size_t>(index)]->ControlView();
    }
    void SelectWidget(const WidgetID& id) override { fOwner->selectedWidget = id; }
    WidgetID GetSelectedWidget() const override { return fOwner->selectedWidget; }
};

}  // namespace

// Every kind gets the control-view, subject and parent facets, and the others depend on the kind.
// QueryInterface returns null for any interface whose facet was never made, so an icon answers no
// data interface.
Widget::Widget(WidgetKind kind, WidgetID id) : fKind(kind), fID(id) {
    fControlView = std::make_unique<ControlViewFacet>(this);
    fSubject = std::make_unique<SubjectFacet>(this);
    fWidgetParent = std::make_unique<WidgetParentFacet>(this);
    switch (kind) {
        case WidgetKind::kButton:
        case WidgetKind::kRollOverButton:
            fTextData = std::make_unique<TextFacet>(this);
            fBoolData = std::make_unique<BoolFacet>(this);
            break;
        case WidgetKind::kTextBox:
        case WidgetKind::kStaticText:
            fTextData = std::make_unique<TextFacet>(this);
            break;
        case WidgetKind::kCheckBox:
            fTextData = std::make_unique<TextFacet>(this);
            fTriData = std::make_unique<TriFacet>(this);
            break;
        case WidgetKind::kDropDown:
            fListData = std::make_unique<ListFacet>(this);
            fDropDown = std::make_unique<DropDownFacet>(this);
            break;
        case WidgetKind::kPanel:
        case WidgetKind::kGroupPanel:
        case WidgetKind::kTreeView:
            fPanel = std::make_unique<PanelFacet>(this);
            fTextData = std::make_unique<TextFacet>(this);
            break;
        case WidgetKind::kIcon:
            break;
    }
    MakeDrawFacets();
}

// Each child holds the reference taken in AddChild. Its parent pointer is cleared before that
// reference is released, so a child that outlives this widget does not point back at freed memory.
Widget::~Widget() {
    for (Widget* c : fChildren) {
        c->fParent = nullptr;
        c->Release();
    }
}

// fetch_sub returns the previous count, so only the call that takes it from 1 to 0 deletes. The
// count is raised before deleting so that AddRef and Release pairs made during destruction cannot
// bring it to zero again and delete twice.
void Widget::Release() const {
    if (fRefs.fetch_sub(1) != 1) return;
    fRefs.store(1 << 20);  // what goes now may still query this widget while it goes
    delete this;
}

// Each non-null result carries one added reference on the widget, since all facets share its
// count.
IPMUnknown* Widget::QueryInterface(PMIID iid) const {
    IPMUnknown* p = nullptr;
    // The validation object is made on its first request from the implementation validationImpl,
    // through the current session's factory, with the control view as its owner. After
    // DropPlugInObjects it is never made again, and null is returned.
    if (iid == kTextDataValidationIID) {
        if (!fValidation && validationImpl && !fValidationDropped) {
            Session* s = Session::Current();
            InterfaceFactoryRecord rec;
            if (s && s->Objects().GetFactory(ImplementationID(validationImpl), rec) && rec.create) {
                fValidation = rec.create(fControlView.get());
                fValidationDestroy = rec.destroy;
            }
        }
        if (fValidation) AddRef();
        return fValidation;
    }
    switch (iid.Get()) {
        case kControlViewIID: p = fControlView.get(); break;
        case kSubjectIID: p = fSubject.get(); break;
        case kWidgetParentIID: p = fWidgetParent.get(); break;
        case kTextControlDataIID:
        case kTextControlDataAltIID: p = fTextData.get(); break;
        case kBooleanControlDataIID: p = fBoolData.get(); break;
        // Only roll-over buttons answer this ID, although plain buttons also have a boolean facet.
        case kRollOverButtonIID: p = fKind == WidgetKind::kRollOverButton ? fBoolData.get() : nullptr; break;
        case kTriStateControlDataIID: p = fTriData.get(); break;
        case kStringListControlDataIID: p = fListData.get(); break;
        case kDropDownListControllerIID: p = fDropDown.get(); break;
        case kPanelControlDataIID: p = fPanel.get(); break;
        case kDrawnControlViewIID: p = View(); break;
        // The drawing facets are offered only when the style describes colours, text attributes or
        // a font.
        case kWidgetColorsIID: p = style.colors.empty() ? nullptr : fColors.get(); break;
        case kTextAttributesIID: p = style.hasTextAttributes ? fTextAttributes.get() : nullptr; break;
        case kUIFontSpecIID: p = style.fontID != 0 ? fFontSpec.get() : nullptr; break;
        default: break;
    }
    if (p) AddRef();
    return p;
}

// The validation is destroyed with its factory's destroy function and then marked dropped, so
// QueryInterface does not make it again; the view is dropped after it.
void Widget::DropPlugInObjects() {
    if (fValidation && fValidationDestroy) fValidationDestroy(fValidation);
    fValidation = nullptr;
    fValidationDropped = true;
    DropView();
}

// PrepareValidation runs once per widget, on the first typed text, and its answer decides whether
// any later text is validated.
bool Widget::TypeText(const PMString& typed, PMString& message) {
    InterfacePtr<ITextDataValidation> check(fControlView.get(), kTextDataValidationIID);
    if (check && !fValidationPrepared) {
        fValidationPrepared = true;
        fValidationUsable = check->PrepareValidation();
    }
    const PMString before = text;
    text = typed;  // the check reads the box
    if (check && fValidationUsable) message = check->Validate();
    // A non-empty message means the text was refused. The earlier text comes back only when the
    // validation asks for it; otherwise the refused text stays in the box.
    if (!message.empty()) {
        if (check->GetRestoreLastValueOnError()) text = before;
        return false;
    }
    // Accepted text goes through SetString, so it is stored in shown form and observers get
    // kTextChangeStateMessage.
    InterfacePtr<ITextControlData> data(fControlView.get(), kTextControlDataIID);
    if (data) data->SetString(typed, true, true);
    return true;
}

void Widget::AddChild(Widget* child) {
    child->AddRef();
    child->fParent = this;
    fChildren.push_back(child);
}

// Each level checks all direct children before descending into any of them, and each descent
// spends one unit of depth. For example, a grandchild is found with depth 2 but not with depth 1.
Widget* Widget::Find(WidgetID id, int32 depth) const {
    if (depth <= 0) return nullptr;
    for (Widget* c : fChildren)
        if (c->ID() == id) return c;
    for (Widget* c : fChildren)
        if (Widget* w = c->Find(id, depth - 1)) return w;
    return nullptr;
}

// Walks to the root of the tree. The result is non-null only when that root is a panel, which is
// then treated as the Dialog.
Dialog* Widget::GetDialog() const {
    const Widget* w = this;
    while (w->fParent) w = w->fParent;
    return w->Kind() == WidgetKind::kPanel ? static_cast<Dialog*>(const_cast<Widget*>(w)) : nullptr;
}

// Only entries with a matching protocol are told, in the order they were attached.
void Widget::Notify(uint32 change, PMIID protocol, void* changedBy) {
    AddRef();  // an observer may close the dialog this widget belongs to
    // Observers attached while telling are not told this change; detached ones are skipped.
    const std::vector<ObserverEntry> snapshot = observers;
    ISubject* subject = fSubject.get();
    for (const auto& e : snapshot) {
        if (e.protocol != protocol) continue;
        const bool stillAttached = std::any_of(observers.begin(), observers.end(), [&](const ObserverEntry& o) {
            return o.live && o.observer == e.observer && o.protocol == e.protocol && o.attachIID == e.attachIID;
        });
        if (stillAttached) e.observer->Update(ClassID(change), subject, protocol, changedBy);
    }
    // Balances the AddRef above. If an observer dropped the last other reference, the widget is
    // deleted here, so callers must not touch it after Notify returns.
    Release();
}

// Example: a selected check box gives `<name> check-box "Label" [x]`, and a drop-down with the
// first of two items selected and the second disabled gives `<name> drop-down [>"A", "B"
// (unavailable)]`. Panels and tree views show no text, and hidden widgets are not drawn and end
// with " hidden".
std::string Widget::StateLine() const {
    std::string line = WidgetName(fID) + " " + WidgetKindName(fKind);
    if (fTextData && (fKind != WidgetKind::kPanel && fKind != WidgetKind::kGroupPanel && fKind != WidgetKind::kTreeView))
        line += " \"" + text.GetUTF8String() + "\"";
    if (fKind == WidgetKind::kCheckBox)
        line += triState == ITriStateControlData::kSelected ? " [x]" : triState == ITriStateControlData::kUnknown ? " [-]" : " [ ]";
    if (fKind == WidgetKind::kDropDown) {
        line += " [";
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) line += ", ";
            if (static_cast<int32>(i) == selectedItem) line += ">";
            line += "\"" + items[i].GetUTF8String() + "\"";
            if (!itemEnabled[i]) line += " (unavailable)";
        }
        line += "]";
    }
    if (visible) {
        RecordingPort port;
        if (DrawCustom(port)) line += " draws [" + port.Short() + "]";
    }
    if (!visible) line += " hidden";
    if (!enabled) line += " disabled";
    return line;
}

// Facet's members are defined only in this file, so each Facet used anywhere, including the
// dialog, tree-view and drawing ones, must be instantiated here for the program to link.
template class Facet<IControlView>;
template class Facet<ISubject>;
template class Facet<IWidgetParent>;
template class Facet<ITextControlData>;
template class Facet<IBooleanControlData>;
template class Facet<ITriStateControlData>;
template class Facet<IStringListControlData>;
template class Facet<IDropDownListController>;
template class Facet<IPanelControlData>;
template class Facet<IDialog>;
template class Facet<IWindow>;
template class Facet<ITreeViewController>;
template class Facet<ITreeViewMgr>;
template class Facet<IWidgetColors>;
template class Facet<ITextAttributes>;
template class Facet<IUIFontSpec>;

}  // namespace host
