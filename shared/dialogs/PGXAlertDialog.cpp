/*
 * Shows the plug-ins' alert dialog and collects its answer. DoAlert returns the remembered answer
 * of an alert the user turned off; otherwise it creates the dialog from the edition's resource,
 * fills the data interface on its panel and waits modally. When the dialog opens, the controller
 * copies that data into the widgets. The observer records which of the four buttons was pressed
 * and closes the dialog, UserCancelled records the cancel answer instead, and ClosingDialog stores
 * the recorded answer when the don't-show-again box is ticked. Every widget and interface ID is an
 * offset from the edition's prefix, so both plug-ins share this code.
 */
#include "shared/dialogs/PGXAlertDialog.h"

#include "shared/PGXLogFile.h"

namespace pgx {

namespace {

// The prefix plus an offset from the header, so each plug-in's dialog answers to its own widget
// IDs.
WidgetID Widget(const Edition& e, uint32 offset) { return WidgetID(e.prefix + offset); }

// Buttons 2 to 4 in order: position i stands for chosen-button index i + 1, with OK as index 0;
// the controller, both attach loops and Update all rely on this order.
const uint32 kButtonOffsets[3] = {kAlertButton2WidgetOffset, kAlertButton3WidgetOffset, kAlertButton4WidgetOffset};

}  // namespace

// Button 1 starts as "OK", but DoAlert always overwrites it with its button1 argument; when that
// argument is empty, the controller shows the edition's translated OK text.
PGXAlertDialogData::PGXAlertDialogData(IPMUnknown* boss, const Edition&)
    : CPMUnknown<IPGXAlertDialogData>(boss), fButtonText1("OK") {}

// Picks the highest-numbered button that has text, e.g. texts for buttons 2 and 3 give 2; button 1
// is never the answer, and -1 means only button 1 exists.
int16 AlertCancelAnswer(const PMString&, const PMString& b2, const PMString& b3, const PMString& b4) {
    if (!b4.IsEmpty()) return 3;
    if (!b3.IsEmpty()) return 2;
    if (!b2.IsEmpty()) return 1;
    return -1;
}

// --- Controller -----------------------------------------------------------------------------------

PGXAlertDialogController::PGXAlertDialogController(IPMUnknown* boss, const Edition& edition)
    : CDialogController(boss), fEdition(edition) {}

void PGXAlertDialogController::InitializeDialogFields(IActiveContext* context) {
    CDialogController::InitializeDialogFields(context);

    InterfacePtr<IPGXAlertDialogData> data(this, AlertDialogDataIID(fEdition));
    InterfacePtr<IWidgetParent> parent(this, host::kWidgetParentIID);
    InterfacePtr<IDialog> dialog(parent ? static_cast<IDialog*>(parent->QueryParentFor(host::kDialogIID)) : nullptr);
    // Without the dialog or the data nothing is filled in and the widgets keep their resource
    // defaults.
    if (!dialog || !data) return;
    dialog->SetHandlesKeys(false);
    InterfacePtr<IWindow> window(dialog, host::kWindowIID);
    if (window) window->SetTitle(data->GetTitle());

    SetTextControlData(Widget(fEdition, kAlertMessageWidgetOffset), data->GetMessage(), nullptr, true, true);

    IPanelControlData* panel = Panel(nullptr);
    if (!panel) return;

    fControlView = nullptr;
    fControlView = panel->FindWidget(Widget(fEdition, kAlertIconWidgetOffset), 9999);
    // The icon widget's resource ID becomes the data's icon, e.g. kAlertIconWarning for a warning
    // alert.
    if (fControlView) fControlView->SetRsrcID(data->GetIcon());

    fControlView = nullptr;
    fControlView = panel->FindWidget(Widget(fEdition, kAlertDontShowWidgetOffset), 9999);
    if (fControlView) {
        // The box appears only when there is an id to record the choice under; ClosingDialog tests
        // the same id.
        if (data->GetDontShowID() != 0) {
            fControlView->Show();
            fControlView->Enable();
        } else {
            fControlView->Hide();
            fControlView->Disable();
        }
    }

    const PMString* texts[3] = {&data->GetButtonText2(), &data->GetButtonText3(), &data->GetButtonText4()};
    for (int i = 0; i < 3; ++i) {
        const WidgetID id = Widget(fEdition, kButtonOffsets[i]);
        fControlView = nullptr;
        fControlView = panel->FindWidget(id, 9999);
        // An empty text hides and disables the button and leaves its label as it was.
        if (texts[i]->IsEmpty()) {
            if (fControlView) {
                fControlView->Disable();
                fControlView->Hide();
            }
        } else {
            SetTextControlData(id, *texts[i], nullptr, true, true);
            if (fControlView) {
                fControlView->Show();
                fControlView->Enable();
            }
        }
    }

    const WidgetID ok(host::kOKButtonWidgetID);
    // An alert without button texts shows the edition's "OK", in the user's language.
    PMString okText(fEdition.StringKey("OKButtonText"));
    okText.SetTranslatable(true);
    SetTextControlData(ok, data->GetButtonText1().IsEmpty() ? okText : data->GetButtonText1(), nullptr, true, true);
    fControlView = nullptr;
    fControlView = panel->FindWidget(ok, 9999);
    // OK is always shown, enabled and selected, whatever the other buttons are.
    if (fControlView) {
        fControlView->Show();
        fControlView->Enable();
    }
    panel->SelectWidget(ok);
}

void PGXAlertDialogController::UserCancelled() {
    InterfacePtr<IPGXAlertDialogData> data(this, AlertDialogDataIID(fEdition));
    if (!data) return;
    const int16 answer = AlertCancelAnswer(data->GetButtonText1(), data->GetButtonText2(), data->GetButtonText3(),
                                           data->GetButtonText4());
    // The uint16 cast stores -1 as 65535, which DoAlert's int16 cast reads back as -1.
    data->SetChosenButton(static_cast<uint16>(answer));
}

void PGXAlertDialogController::ClosingDialog() {
    InterfacePtr<IPGXAlertDialogData> data(this, AlertDialogDataIID(fEdition));
    if (!data) return;
    const int32 id = data->GetDontShowID();
    // Nothing is stored unless the alert has a don't-show id and its box is ticked.
    if (id == 0 || GetTriStateControlData(Widget(fEdition, kAlertDontShowWidgetOffset)) != ITriStateControlData::kSelected)
        return;
    InterfacePtr<IDontShowAgainUtils> utils(UtilsBoss::QueryUtils<IDontShowAgainUtils>());
    // The answer is kept with the choice, in the same record, so that a suppressed question
    // repeats it even after a kill at any moment of the save.
    if (!utils || utils->SetDialogOffWithAnswer(id, static_cast<int16>(data->GetChosenButton())) != 0)
        LogMessage(fEdition, "Error setting don't show in PGXAlertDialogController::ClosingDialog().");
}

// --- Observer -------------------------------------------------------------------------------------

PGXAlertDialogObserver::PGXAlertDialogObserver(IPMUnknown* boss, const Edition& edition)
    : CDialogObserver(boss), fEdition(edition) {}

void PGXAlertDialogObserver::AutoAttach() {
    CDialogObserver::AutoAttach();
    // OK and buttons 2 to 4 all report to Update through their boolean control data.
    AttachToWidget(WidgetID(host::kOKButtonWidgetID), host::kBooleanControlDataIID);
    for (uint32 offset : kButtonOffsets) AttachToWidget(Widget(fEdition, offset), host::kBooleanControlDataIID);
}

void PGXAlertDialogObserver::AutoDetach() {
    CDialogObserver::AutoDetach();
    // Detaches exactly what AutoAttach attached.
    DetachFromWidget(WidgetID(host::kOKButtonWidgetID), host::kBooleanControlDataIID);
    for (uint32 offset : kButtonOffsets) DetachFromWidget(Widget(fEdition, offset), host::kBooleanControlDataIID);
}

void PGXAlertDialogObserver::Update(const ClassID&, ISubject* theSubject, const PMIID&, void*) {
    InterfacePtr<IControlView> view(theSubject, host::kControlViewIID);
    if (!view) return;
    const WidgetID id = view->GetWidgetID();
    // Maps the pressed widget to its answer: OK gives 0, the widgets of kButtonOffsets give 1 to
    // 3, and any other subject is ignored.
    int index = -1;
    if (id == WidgetID(host::kOKButtonWidgetID)) index = 0;
    for (int i = 0; i < 3; ++i)
        if (id == Widget(fEdition, kButtonOffsets[i])) index = i + 1;
    if (index < 0) return;
    InterfacePtr<IPGXAlertDialogData> data(this, AlertDialogDataIID(fEdition));
    // The answer is recorded before CloseDialog so that ClosingDialog can store it with a ticked
    // don't-show box.
    if (data) data->SetChosenButton(static_cast<uint16>(index));
    CloseDialog(false);
}

// --- DoAlert -----------------------------------------------------------------------------------

int16 DoAlert(const Edition& edition, const PMString& message, const PMString& button1, const PMString& button2,
              const PMString& button3, const PMString& button4, const int32& dontShowID, const PMString& title,
              int16 iconID) {
    // A zero id never suppresses. For an alert that was turned off, the remembered answer is
    // returned without opening anything, with 0 passed as the fallback answer.
    if (dontShowID != 0) {
        InterfacePtr<IDontShowAgainUtils> utils(UtilsBoss::QueryUtils<IDontShowAgainUtils>());
        if (utils && utils->IsDialogShown(dontShowID) == 0) return utils->GetRememberedAnswer(dontShowID, 0);
    }
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IDialogMgr> mgr(app, host::kDialogMgrIID);
    // -1 when the session, the application or the dialog manager is unavailable.
    if (!mgr) return -1;

    // The dialog comes from the edition's plug-in resources, so each plug-in opens its own copy.
    const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(edition.prefix), kViewRsrcType, kAlertDialogRsrcID, true);
    const int32 type = 1;
    IDialog* dialog = mgr->CreateNewDialog(spec, type, true, false, false);
    if (!dialog) return -1;
    IControlView* panel = dialog->GetDialogPanel();
    InterfacePtr<IPGXAlertDialogData> data(panel, AlertDialogDataIID(edition));
    if (!panel || !data) return -1;

    // The content is set before Open so the controller finds it when it initializes the fields.
    data->SetIcon(static_cast<int32>(iconID));
    data->SetMessage(message);
    data->SetButtonText1(button1);
    data->SetButtonText2(button2);
    data->SetButtonText3(button3);
    data->SetButtonText4(button4);
    data->SetTitle(title);
    data->SetDontShowID(dontShowID);

    // Opens modally and waits, then reads back the chosen button; it stays 0 when nothing set it.
    dialog->Open(nullptr, true);
    dialog->WaitForDialog(false);
    return static_cast<int16>(data->GetChosenButton());
}

}  // namespace pgx
