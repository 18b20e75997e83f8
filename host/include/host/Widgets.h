// Widgets of the host's dialogs and the interfaces the plug-ins use on them: control views,
// text, boolean and tri-state data, string lists of drop-downs, panels, subjects and observers.
//
// Every widget is one object answering several interfaces; all of them share its reference
// count. Changes notify the widget's observers synchronously, in the order they attached; an
// observer may change other widgets from within its Update (notification is re-entrant).
#pragma once

#include <string>
#include <vector>

#include "host/HostIDs.h"
#include "host/HostTypes.h"
#include "host/IPMUnknown.h"
#include "host/ObjectModel.h"
#include "host/PMString.h"

namespace host {

// Interface IDs of the dialog and widget interfaces (the host's numbering).
inline constexpr PMIID kWindowIID = 274;                  // IWindow (0x112)
inline constexpr PMIID kTextControlDataIID = 0x108;        // ITextControlData (text boxes attach here)
inline constexpr PMIID kTextControlDataAltIID = 0x603;     // ITextControlData asked for by number
inline constexpr PMIID kControlViewIID = 0x601;            // IControlView
inline constexpr PMIID kBooleanControlDataIID = 0x602;     // IBooleanControlData (buttons)
inline constexpr PMIID kTriStateControlDataIID = 0x604;    // ITriStateControlData (check boxes)
inline constexpr PMIID kPanelControlDataIID = 0x607;       // IPanelControlData (1543)
inline constexpr PMIID kObserverIID = 0x608;               // IObserver
inline constexpr PMIID kWidgetParentIID = 0x60B;           // IWidgetParent
inline constexpr PMIID kDialogIID = 0x611;                 // IDialog
inline constexpr PMIID kDialogControllerIID = 0x62A;       // IDialogController (1578)
inline constexpr PMIID kRollOverButtonIID = 0x62B;         // roll-over icon buttons notify here
inline constexpr PMIID kDropDownListControllerIID = 0x636; // IDropDownListController
inline constexpr PMIID kStringListControlDataIID = 0x637;  // IStringListControlData (drop-downs)
inline constexpr PMIID kTreeViewControllerIID = 0x66A;     // tree views notify here
inline constexpr PMIID kTextDataValidationIID = 0x6A5;     // ITextDataValidation (a text box's check)
inline constexpr PMIID kDontShowAgainUtilsIID = 0x16427;   // the don't-show-again utility (91175)

// The host's standard buttons.
inline constexpr uint32 kOKButtonWidgetID = 1538;      // 0x602
inline constexpr uint32 kCancelButtonWidgetID = 1539;  // 0x603

// Change IDs of widget notifications.
inline constexpr uint32 kTrueStateMessage = 0x768;         // a button was pressed, a box ticked
inline constexpr uint32 kFalseStateMessage = 0x769;        // a box was cleared
inline constexpr uint32 kListSelectionChangedMessage = 0x76B;  // a tree's selection changed
inline constexpr uint32 kPopupChangeStateMessage = 0x775;  // a drop-down entry was chosen
inline constexpr uint32 kTextChangeStateMessage = 0x78D;   // a text box's text changed
inline constexpr uint32 kWindowShownMessage = 0x119;       // a dialog's window is shown (protocol 274)

enum class WidgetKind { kPanel, kGroupPanel, kButton, kRollOverButton, kTextBox, kStaticText, kCheckBox, kDropDown, kTreeView, kIcon };
const char* WidgetKindName(WidgetKind k);
bool WidgetKindFromName(const std::string& name, WidgetKind& out);

}  // namespace host

class ISubject;

// Receives notifications from the subjects it attached to.
class IObserver : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kObserverIID;
    virtual void AutoAttach() = 0;
    virtual void AutoDetach() = 0;
    virtual void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) = 0;
};

// Sends notifications to its observers, per protocol.
class ISubject : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kSubjectIID;
    // attachIID: the interface under which the observer is reached on its own object.
    virtual void AttachObserver(IObserver* observer, const PMIID& protocol, const PMIID& attachIID) = 0;
    virtual void DetachObserver(IObserver* observer, const PMIID& protocol, const PMIID& attachIID) = 0;
    virtual bool IsAttached(IObserver* observer, const PMIID& protocol, const PMIID& attachIID) const = 0;
    // Tells every observer attached for protocol, synchronously and in attach order.
    virtual void Change(const ClassID& theChange, const PMIID& protocol, void* changedBy = nullptr) = 0;
};

class IControlView : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kControlViewIID;
    virtual WidgetID GetWidgetID() const = 0;
    virtual host::WidgetKind GetKind() const = 0;
    virtual void Show(bool doShow = true) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Enable(bool doEnable = true, bool invalidate = true) = 0;
    virtual void Disable(bool invalidate = true) = 0;
    virtual bool IsEnabled() const = 0;
    // Hilited: a static text shown in its hilited state, a roll-over button with the pointer over it.
    virtual void SetHilite(bool hilite) = 0;
    virtual bool IsHilited() const = 0;
    // The resource shown by an icon or picture widget.
    virtual void SetRsrcID(int32 id) = 0;
    virtual int32 GetRsrcID() const = 0;
};

class ITextControlData : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTextControlDataIID;
    // A translatable text is shown translated.
    virtual void SetString(const PMString& text, bool invalidate = true, bool notifyOfChange = true) = 0;
    virtual PMString GetString() const = 0;
};

class IBooleanControlData : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kBooleanControlDataIID;
    virtual bool IsSelected() const = 0;
    virtual void Select(bool invalidate = true, bool notifyOfChange = true) = 0;
    virtual void Deselect(bool invalidate = true, bool notifyOfChange = true) = 0;
};

class ITriStateControlData : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTriStateControlDataIID;
    enum TriState { kUnselected = 0, kUnknown = 1, kSelected = 2 };
    virtual TriState GetState() const = 0;
    virtual void SetState(TriState state, bool invalidate = true, bool notifyOfChange = true) = 0;
    bool IsSelected() const { return GetState() == kSelected; }
    void Select(bool invalidate = true, bool notify = true) { SetState(kSelected, invalidate, notify); }
    void Deselect(bool invalidate = true, bool notify = true) { SetState(kUnselected, invalidate, notify); }
};

// Checks a text box's new text when the user has typed it. A widget names its validation
// implementation in the dialog resource ("validation"); the host makes it on first use.
class ITextDataValidation : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTextDataValidationIID;
    // Called once before the first check; false: the validation is not used.
    virtual bool PrepareValidation() = 0;
    // An empty text accepts the new text; any other is the message shown to the user.
    virtual PMString Validate() = 0;
    virtual void SetRestoreLastValueOnError(bool restore) = 0;
    virtual bool GetRestoreLastValueOnError() const = 0;
};

class CTextDataValidation : public CPMUnknown<ITextDataValidation> {
public:
    explicit CTextDataValidation(IPMUnknown* boss) : CPMUnknown<ITextDataValidation>(boss) {}
    bool PrepareValidation() override { return true; }
    void SetRestoreLastValueOnError(bool restore) override { fRestore = restore; }
    bool GetRestoreLastValueOnError() const override { return fRestore; }

private:
    bool fRestore = false;
};

class IStringListControlData : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kStringListControlDataIID;
    enum { kEnd = -1 };
    virtual void AddString(const PMString& s, int32 atIndex = kEnd, bool invalidate = true, bool notify = true) = 0;
    virtual void RemoveString(int32 index, bool invalidate = true, bool notify = true) = 0;
    virtual void Clear(bool invalidate = true, bool notify = true) = 0;
    virtual int32 Length() const = 0;
    virtual PMString GetString(int32 index) const = 0;
    // Index of the first entry equal to s (as given or as shown), -1 when none.
    virtual int32 GetIndex(const PMString& s) const = 0;
};

class IDropDownListController : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kDropDownListControllerIID;
    enum { kNoSelection = -1 };
    virtual void Select(int32 index, bool invalidate = true, bool notifyOfChange = true) = 0;
    virtual int32 GetSelected() const = 0;
    virtual void DeselectAll(bool invalidate = true, bool notifyOfChange = true) = 0;
    // Unavailable entries (headers, separators) cannot be chosen by the user.
    virtual void EnableItem(int32 index, bool enable = true) = 0;
    virtual bool IsItemEnabled(int32 index) const = 0;
};

class IPanelControlData : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kPanelControlDataIID;
    // The widget with this ID among the children, searching depth levels down (1 = children
    // only). No reference is added: the panel keeps its widgets.
    virtual IControlView* FindWidget(const WidgetID& id, int32 depth = 9999) const = 0;
    virtual int32 Length() const = 0;
    virtual IControlView* GetWidget(int32 index) const = 0;
    // Makes the widget the selected (default) one of the panel.
    virtual void SelectWidget(const WidgetID& id) = 0;
    virtual WidgetID GetSelectedWidget() const = 0;
};

// The parent chain of a widget.
class IWidgetParent : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kWidgetParentIID;
    // The first enclosing object (this one included) answering iid, with a reference added.
    virtual IPMUnknown* QueryParentFor(const PMIID& iid) const = 0;
};
