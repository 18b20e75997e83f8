// The host's dialogs: the dialog manager on the application, dialogs made from a plug-in's
// 'VIEW' resources, their controllers and observers, the application's notifications and the
// don't-show-again utility.
//
// Call order of one dialog (as the plug-ins rely on it):
//   CreateNewDialog  the dialog object and its widgets are made from the resource; the
//                    plug-in's implementations on the dialog's class are made on first use
//   Open             controller InitializeDialogFields, then observer AutoAttach, then the
//                    observer hears that the window is shown (0x119 under IWindow, 274);
//                    it hears that again whenever the hidden window is shown
//   a user's change  the widget notifies its observers at once (re-entrant)
//   OK (1538)        CDialogObserver: controller ValidateDialogFields (0 = valid), then
//                    ApplyDialogFields, then the dialog closes
//   Cancel / Escape  controller UserCancelled, then the dialog closes
//   closing          controller ClosingDialog, then observer AutoDetach
// WaitForDialog runs the modal loop: the scripted user's steps act on the dialog until it has
// closed; when no step is left for it, the host cancels it (and says so in the transcript).
#pragma once

#include <string>

#include "host/HostIDs.h"
#include "host/ObjectModel.h"
#include "host/Session.h"
#include "host/Widgets.h"

namespace host {
// Host classes of the dialog layer.
inline constexpr ClassID kDialogBoss = 0x00F10010;  // parent of every plug-in dialog class
inline constexpr ClassID kUtilsBoss = 0x00F10011;   // the host's utilities
// Host dialogs that a session can open (see ScriptedUser steps "host-dialog").
inline constexpr ClassID kPrintDialogBoss = 1585;
inline constexpr uint32 kPrintDialogPanelWidgetID = 0x2501;
// The application's notification of a dialog that has just opened: protocol and change ID.
inline constexpr PMIID kDialogOpenedProtocol = 272;
inline constexpr uint32 kDialogOpenedMessage = 0x16420;
// The session's end, told to the session's observers (interface 281 on the session): protocol,
// change ID and the class of the object that announces it.
inline constexpr PMIID kSessionProtocol = 0x1012;
inline constexpr uint32 kSessionEndMessage = 0x1005;
inline constexpr ClassID kSessionEndBoss = 0x133;
}  // namespace host

constexpr uint32 kViewRsrcType = 0x56494557;  // 'VIEW'

class RsrcSpec {
public:
    RsrcSpec(const PMLocaleId& locale, PluginID plugin, uint32 type, int32 id, bool isDialog = true)
        : fLocale(locale), fPlugin(plugin), fType(type), fID(id), fIsDialog(isDialog) {}
    const PMLocaleId& GetLocale() const { return fLocale; }
    PluginID GetPluginID() const { return fPlugin; }
    uint32 GetType() const { return fType; }
    int32 GetRsrcID() const { return fID; }
    bool IsDialog() const { return fIsDialog; }

private:
    PMLocaleId fLocale;
    PluginID fPlugin;
    uint32 fType;
    int32 fID;
    bool fIsDialog;
};

// The window around a dialog (interface 274). Its first two operations are the active state.
class IWindow : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kWindowIID;
    virtual int32 GetState() const = 0;  // non-zero: active (takes the user's input)
    virtual void SetState(int32 state, int32 flags = 0) = 0;
    virtual void SetTitle(const PMString& title) = 0;
    virtual PMString GetTitle() const = 0;
};

class IDialog : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kDialogIID;
    // How the dialog was closed.
    enum CloseReason { kNotClosed = 0, kClosedByWidget = 1, kCancelled = 2 };
    virtual void Open(IWindow* owner = nullptr, bool selectDefaultWidget = true) = 0;
    // The modal loop: returns when the dialog has closed.
    virtual void WaitForDialog(bool allowBackgroundTasks = false) = 0;
    virtual bool IsOpen() const = 0;
    // Closes the dialog; cancelled tells the controller (UserCancelled) first.
    virtual void Close(bool cancelled = false) = 0;
    virtual CloseReason GetCloseReason() const = 0;
    // The dialog's main panel (this object's control view); no reference added.
    virtual IControlView* GetDialogPanel() const = 0;
    // Lets the dialog take the keyboard's Return/Escape itself (true) or leave them to its buttons.
    virtual void SetHandlesKeys(bool handles) = 0;
    virtual int32 GetRsrcID() const = 0;
    // The class the dialog was made of.
    virtual ClassID GetDialogClass() const = 0;
};

// The host class of an object: that of a dialog or of any boss; 0 for objects that do not tell it.
ClassID GetClass(const IPMUnknown* obj);

// The dialog manager (interface 284 on the application).
class IDialogMgr : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kDialogMgrIID;
    // A new dialog from a 'VIEW' resource of a plug-in; nullptr when there is no such resource
    // or its class is unknown. The manager keeps the dialog until it has closed (no reference
    // for the caller). dialogType: 1 modal, 2 movable modal; the flags are the host's.
    virtual IDialog* CreateNewDialog(const RsrcSpec& spec, const int32& dialogType, bool flag1 = true,
                                     bool flag2 = false, bool flag3 = false) = 0;
    // True while the user cannot be asked anything (the session runs without interaction).
    virtual bool GetUserInteractionSuppressed() const = 0;
    // Number of dialogs open now.
    virtual int32 GetOpenDialogCount() const = 0;
};

// The code behind a dialog's widgets (interface 1578).
class IDialogController : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kDialogControllerIID;
    virtual void InitializeDialogFields(IActiveContext* context) = 0;
    // 0 when every field is valid, else the widget in error (the dialog stays open).
    virtual WidgetID ValidateDialogFields(IActiveContext* context) = 0;
    virtual void ApplyDialogFields(IActiveContext* context, const WidgetID& widgetId) = 0;
    virtual void ClosingDialog() = 0;
    virtual void UserCancelled() = 0;
};

// Base of dialog controllers: does nothing of its own and offers widget helpers.
class CDialogController : public CPMUnknown<IDialogController> {
public:
    explicit CDialogController(IPMUnknown* boss) : CPMUnknown<IDialogController>(boss) {}
    void InitializeDialogFields(IActiveContext*) override {}
    WidgetID ValidateDialogFields(IActiveContext*) override { return WidgetID(); }
    void ApplyDialogFields(IActiveContext*, const WidgetID&) override {}
    void ClosingDialog() override {}
    void UserCancelled() override {}

protected:
    // The panel to search: the given one, else the dialog's own.
    IPanelControlData* Panel(IPanelControlData* panel) const;
    void SetTextControlData(const WidgetID& id, const PMString& text, IPanelControlData* panel = nullptr,
                            bool invalidate = true, bool notifyOfChange = false);
    PMString GetTextControlData(const WidgetID& id, IPanelControlData* panel = nullptr) const;
    void SetTriStateControlData(const WidgetID& id, ITriStateControlData::TriState state,
                                IPanelControlData* panel = nullptr, bool invalidate = true,
                                bool notifyOfChange = false);
    ITriStateControlData::TriState GetTriStateControlData(const WidgetID& id,
                                                          IPanelControlData* panel = nullptr) const;
};

// Base of observers.
class CObserver : public CPMUnknown<IObserver> {
public:
    CObserver(IPMUnknown* boss, PMIID attachIID = host::kObserverIID)
        : CPMUnknown<IObserver>(boss), fAttachIID(attachIID) {}
    void AutoAttach() override {}
    void AutoDetach() override {}
    void Update(const ClassID&, ISubject*, const PMIID&, void*) override {}
    PMIID GetAttachIID() const { return fAttachIID; }

protected:
    PMIID fAttachIID;
};

// Base of dialog observers: OK and Cancel close the dialog through its controller.
class CDialogObserver : public CObserver {
public:
    explicit CDialogObserver(IPMUnknown* boss) : CObserver(boss, host::kObserverIID) {}
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;

protected:
    // Closes the dialog. cancelled: as by the Cancel button (the controller's UserCancelled).
    void CloseDialog(bool cancelled = false);
    void AttachToWidget(const WidgetID& id, const PMIID& protocol, IPanelControlData* panel = nullptr);
    void DetachFromWidget(const WidgetID& id, const PMIID& protocol, IPanelControlData* panel = nullptr);
    IPanelControlData* Panel(IPanelControlData* panel) const;
};

// Makes a plug-in's dialog (a dialog class's creator implementation).
class IDialogCreator : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = 0x629;
    // The new dialog, or nullptr; the dialog manager keeps it.
    virtual IDialog* CreateDialog() = 0;
};

class CDialogCreator : public CPMUnknown<IDialogCreator> {
public:
    explicit CDialogCreator(IPMUnknown* boss) : CPMUnknown<IDialogCreator>(boss) {}
};

// The host's don't-show-again records (interface 91175 of the utilities), kept per user.
class IDontShowAgainUtils : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kDontShowAgainUtilsIID;
    // Non-zero while the alert of this id is still to be shown; 0 when the user turned it off.
    virtual int32 IsDialogShown(int32 id) const = 0;
    // state 0 turns the alert off, anything else on again. 0 on success.
    virtual int32 SetDialogShown(int32 id, int32 state) = 0;
    // The answer the user gave when turning the alert off (def when none was kept).
    virtual int16 GetRememberedAnswer(int32 id, int16 def) const = 0;
    virtual int32 SetRememberedAnswer(int32 id, int16 answer) = 0;
    // Turns the alert off together with its answer: one record, written once, so that no
    // moment leaves the alert off without its answer. 0 on success.
    virtual int32 SetDialogOffWithAnswer(int32 id, int16 answer) = 0;
};

// The host's utilities, by interface ID.
class UtilsBoss {
public:
    // The utility answering iid, with a reference for the caller; nullptr when none.
    static IPMUnknown* QueryUtils(PMIID iid);
    template <class T>
    static T* QueryUtils() {
        return static_cast<T*>(QueryUtils(T::kDefaultIID));
    }
};
