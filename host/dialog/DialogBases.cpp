// The SDK side of dialogs: controller and observer bases, the utilities. This code runs in
// every module that links it (the host and each plug-in), so it reaches the host's objects
// only through their interfaces.
#include "host/Dialogs.h"
#include "host/HostObjectModel.h"
#include "host/HostSession.h"

namespace {

// An active context that asks GetExecutionContextSession for the session on every call, so it
// never holds on to a session of its own.
class HostContext : public IActiveContext {
public:
    ISession* GetContextSession() const override { return GetExecutionContextSession(); }
};

// One function-local instance serves every caller in the module; Update below hands its address to
// the controller's validate and apply hooks.
IActiveContext* Context() {
    static HostContext ctx;
    return &ctx;
}

// Returns null when the panel is null, the widget is absent or its control view lacks the
// interface. The reference QueryInterface takes is the one the callers' InterfacePtr later
// releases.
template <class T>
T* Find(IPanelControlData* panel, const WidgetID& id, PMIID iid) {
    if (!panel) return nullptr;
    IControlView* view = panel->FindWidget(id);
    return view ? static_cast<T*>(view->QueryInterface(iid)) : nullptr;
}

}  // namespace

// Returns an explicit panel as given; for a null argument it falls back to the controller's own
// panel-control-data interface, so callers can omit the panel when they mean the dialog's top
// panel.
IPanelControlData* CDialogController::Panel(IPanelControlData* panel) const {
    if (panel) return panel;
    InterfacePtr<IPanelControlData> own(this, host::kPanelControlDataIID);
    return own.get();  // the dialog keeps its panel
}

void CDialogController::SetTextControlData(const WidgetID& id, const PMString& text, IPanelControlData* panel,
                                           bool invalidate, bool notifyOfChange) {
    // A missing widget or a widget without text data makes this a silent no-op.
    InterfacePtr<ITextControlData> data(Find<ITextControlData>(Panel(panel), id, host::kTextControlDataIID));
    if (data) data->SetString(text, invalidate, notifyOfChange);
}

PMString CDialogController::GetTextControlData(const WidgetID& id, IPanelControlData* panel) const {
    InterfacePtr<ITextControlData> data(Find<ITextControlData>(Panel(panel), id, host::kTextControlDataIID));
    // A missing widget reads as an empty string, so callers cannot tell it from an empty field.
    return data ? data->GetString() : PMString();
}

void CDialogController::SetTriStateControlData(const WidgetID& id, ITriStateControlData::TriState state,
                                               IPanelControlData* panel, bool invalidate, bool notifyOfChange) {
    InterfacePtr<ITriStateControlData> data(
        Find<ITriStateControlData>(Panel(panel), id, host::kTriStateControlDataIID));
    if (data) data->SetState(state, invalidate, notifyOfChange);
}

ITriStateControlData::TriState CDialogController::GetTriStateControlData(const WidgetID& id,
                                                                         IPanelControlData* panel) const {
    InterfacePtr<ITriStateControlData> data(
        Find<ITriStateControlData>(Panel(panel), id, host::kTriStateControlDataIID));
    // A missing widget reads as unselected.
    return data ? data->GetState() : ITriStateControlData::kUnselected;
}

IPanelControlData* CDialogObserver::Panel(IPanelControlData* panel) const {
    if (panel) return panel;
    InterfacePtr<IPanelControlData> own(this, host::kPanelControlDataIID);
    return own.get();
}

void CDialogObserver::AttachToWidget(const WidgetID& id, const PMIID& protocol, IPanelControlData* panel) {
    InterfacePtr<ISubject> subject(Find<ISubject>(Panel(panel), id, host::kSubjectIID));
    // Checking IsAttached first keeps repeated AutoAttach calls from registering this observer
    // twice under fAttachIID.
    if (subject && !subject->IsAttached(this, protocol, fAttachIID)) subject->AttachObserver(this, protocol, fAttachIID);
}

void CDialogObserver::DetachFromWidget(const WidgetID& id, const PMIID& protocol, IPanelControlData* panel) {
    InterfacePtr<ISubject> subject(Find<ISubject>(Panel(panel), id, host::kSubjectIID));
    if (subject && subject->IsAttached(this, protocol, fAttachIID)) subject->DetachObserver(this, protocol, fAttachIID);
}

// Update only reacts on this boolean-control protocol, so OK and Cancel must be attached here for
// the default close handling to run.
void CDialogObserver::AutoAttach() {
    AttachToWidget(host::kOKButtonWidgetID, host::kBooleanControlDataIID);
    AttachToWidget(host::kCancelButtonWidgetID, host::kBooleanControlDataIID);
}

void CDialogObserver::AutoDetach() {
    DetachFromWidget(host::kOKButtonWidgetID, host::kBooleanControlDataIID);
    DetachFromWidget(host::kCancelButtonWidgetID, host::kBooleanControlDataIID);
}

void CDialogObserver::Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void*) {
    // Only a button turning true matters; other messages and protocols fall through untouched.
    if (protocol != host::kBooleanControlDataIID || theChange != ClassID(host::kTrueStateMessage)) return;
    InterfacePtr<IControlView> view(theSubject, host::kControlViewIID);
    if (!view) return;
    const WidgetID id = view->GetWidgetID();
    if (id == WidgetID(host::kOKButtonWidgetID)) {
        InterfacePtr<IDialogController> controller(this, host::kDialogControllerIID);
        // With no controller the OK button closes the dialog at once, with nothing validated or
        // applied.
        if (controller) {
            // A non-empty widget id from ValidateDialogFields names a failing field, and then
            // nothing is applied.
            if (controller->ValidateDialogFields(Context()) != WidgetID()) return;  // stays open
            controller->ApplyDialogFields(Context(), id);
        }
        CloseDialog(false);
    } else if (id == WidgetID(host::kCancelButtonWidgetID)) {
        // Cancel closes without calling the controller here; the dialog's own close path decides
        // what the controller hears.
        CloseDialog(true);
    }
}

void CDialogObserver::CloseDialog(bool cancelled) {
    InterfacePtr<IDialog> dialog(this, host::kDialogIID);
    if (dialog) dialog->Close(cancelled);
}

IPMUnknown* UtilsBoss::QueryUtils(PMIID iid) {
    // With no current session this yields null; otherwise each call makes a fresh utils boss and
    // queries it for iid.
    host::Session* s = host::Session::Current();
    return s ? s->Objects().CreateBoss(host::kUtilsBoss, iid) : nullptr;
}

// A dialog's own class takes precedence over its boss class; null input or an object with neither
// interface gives the default ClassID.
ClassID GetClass(const IPMUnknown* obj) {
    if (!obj) return ClassID();
    InterfacePtr<IDialog> dialog(obj, host::kDialogIID);
    if (dialog) return dialog->GetDialogClass();
    InterfacePtr<IBossClass> boss(obj, host::kBossClassIID);
    return boss ? boss->GetClass() : ClassID();
}
