/*
 * Runs the log-in dialog, whose widget IDs are the edition's prefix plus an offset. The controller
 * fills the fields from the session's log-in record and the remembered user name and password,
 * refuses empty or over-long input, and on OK writes the typed credentials and the remember choice
 * into the record; a cancel drops the pending request. The observer watches OK and the two link
 * widgets. On a click of a link it asks the edition for the page and opens it, showing the
 * edition's alert when a step is missing or fails. ShowLogInDialog builds the dialog from the
 * plug-in's resource and waits for it modally.
 */
#include "shared/login/PGXLogInDialog.h"

#include "host/CAlert.h"
#include "host/Session.h"

namespace pgx {

PGXLogInDialogController::PGXLogInDialogController(IPMUnknown* boss, const LogInDialogEdition& edition)
    : CDialogController(boss), fEd(edition) {}

void PGXLogInDialogController::UserCancelled() {
    // record is a function pointer that may be null; a null pointer or a null answer makes a
    // cancel do nothing.
    PGXLogInRecord* rec = fEd.logIn().record ? fEd.logIn().record() : nullptr;
    if (!rec) return;
    rec->clearPending();
    if (fEd.cancelClearsMessage) rec->clearMessage();
}

void PGXLogInDialogController::InitializeDialogFields(IActiveContext* context) {
    CDialogController::InitializeDialogFields(context);
    const PGXLogInEdition& logIn = fEd.logIn();
    PGXLogInRecord* rec = logIn.record ? logIn.record() : nullptr;
    std::string message;
    if (rec) {
        // A request left by an earlier dialog is dropped here, while the last message is kept and
        // shown in the message field.
        rec->clearPending();
        message = rec->getMessage();
    }
    PMString messageText(message);
    messageText.SetTranslatable(false);
    // The fields start blank and the box unchecked; the lines below replace these values with
    // remembered ones only when the preference can be read.
    SetTextControlData(Widget(kLogInUserNameOffset), PMString(""));
    SetTextControlData(Widget(kLogInPasswordOffset), PMString(""));
    SetTextControlData(Widget(kLogInMessageOffset), messageText);
    SetTriStateControlData(Widget(kLogInRememberOffset), ITriStateControlData::kUnselected);
    if (IPanelControlData* panel = Panel(nullptr)) {
        // Cancel and OK are enabled whenever the panel and each widget are found.
        for (uint32 id : {host::kCancelButtonWidgetID, host::kOKButtonWidgetID}) {
            if (IControlView* v = panel->FindWidget(WidgetID(id))) v->Enable(true);
        }
    }
    std::string user;
    // When the preference cannot be read, fUserName and fPassword keep their previous values
    // (empty on a first call), and those are written into the fields at the end.
    if (logIn.getPref && logIn.getPref("RememberMe", user) == 0) {
        fUserName = PMString(user);
        fPassword = PMString("");
        if (!user.empty()) {
            SetTriStateControlData(Widget(kLogInRememberOffset), ITriStateControlData::kSelected);
            std::string password;
            // The password is filled only when the secret store holds one for this same user name;
            // otherwise the field stays blank.
            if (PGXRememberedLogIn(logIn).ReadPassword(&password) == 0) fPassword = PMString(password);
        } else {
            SetTriStateControlData(Widget(kLogInRememberOffset), ITriStateControlData::kUnselected);
        }
    }
    fUserName.SetTranslatable(false);
    fPassword.SetTranslatable(false);
    SetTextControlData(Widget(kLogInUserNameOffset), fUserName);
    SetTextControlData(Widget(kLogInPasswordOffset), fPassword);
}

WidgetID PGXLogInDialogController::ValidateDialogFields(IActiveContext* context) {
    const std::string user = GetTextControlData(Widget(kLogInUserNameOffset)).GetUTF8String();
    const std::string password = GetTextControlData(Widget(kLogInPasswordOffset)).GetUTF8String();
    // An empty field shows the edition's translated alert and returns the user-name widget, which
    // keeps the dialog open.
    if (user.empty() || password.empty()) {
        PMString text(fEd.edition.StringKey("LoginFieldsCannotBeEmpty"));
        text.Translate();
        CAlert::InformationAlert(text);
        return Widget(kLogInUserNameOffset);
    }
    // Over-long input is refused here rather than cut.
    if (user.size() > kLogInFieldMaxBytes) return Widget(kLogInUserNameOffset);
    if (password.size() > kLogInFieldMaxBytes) return Widget(kLogInPasswordOffset);
    // The base class validates only when both of the checks above pass.
    return CDialogController::ValidateDialogFields(context);
}

void PGXLogInDialogController::ApplyDialogFields(IActiveContext*, const WidgetID&) {
    // Without a record, the typed values are dropped and nothing is stored.
    PGXLogInRecord* rec = fEd.logIn().record ? fEd.logIn().record() : nullptr;
    if (!rec) return;
    const std::string user = GetTextControlData(Widget(kLogInUserNameOffset)).GetUTF8String();
    const std::string password = GetTextControlData(Widget(kLogInPasswordOffset)).GetUTF8String();
    const bool remember =
        GetTriStateControlData(Widget(kLogInRememberOffset)) == ITriStateControlData::kSelected;
    // The record now holds the credentials that the log-in procedure reads back through getInfo.
    rec->setCredentials(user, password, remember);
}

PGXLogInDialogObserver::PGXLogInDialogObserver(IPMUnknown* boss, const LogInDialogEdition& edition)
    : CDialogObserver(boss), fEd(edition) {}

void PGXLogInDialogObserver::AutoAttach() {
    CDialogObserver::AutoAttach();
    // OK is attached here too, but Update acts only on the two links.
    AttachToWidget(WidgetID(host::kOKButtonWidgetID), host::kBooleanControlDataIID);
    AttachToWidget(Widget(kLogInForgotPasswordOffset), host::kBooleanControlDataIID);
    AttachToWidget(Widget(kLogInJoinTodayOffset), host::kBooleanControlDataIID);
}

void PGXLogInDialogObserver::AutoDetach() {
    CDialogObserver::AutoDetach();
    DetachFromWidget(WidgetID(host::kOKButtonWidgetID), host::kBooleanControlDataIID);
    DetachFromWidget(Widget(kLogInForgotPasswordOffset), host::kBooleanControlDataIID);
    DetachFromWidget(Widget(kLogInJoinTodayOffset), host::kBooleanControlDataIID);
}

void PGXLogInDialogObserver::Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol,
                                    void* changedBy) {
    CDialogObserver::Update(theChange, theSubject, protocol, changedBy);
    // Only a change to the true state of a boolean control counts, that is, a click.
    if (protocol != host::kBooleanControlDataIID || theChange != ClassID(host::kTrueStateMessage)) return;
    InterfacePtr<IControlView> view(theSubject, host::kControlViewIID);
    if (!view) return;
    const WidgetID id = view->GetWidgetID();
    std::string url;
    if (id == Widget(kLogInForgotPasswordOffset)) {
        // The chain stops at the first missing function or false answer and shows the alert; for
        // example, an empty address makes the URL getter false, so openURL is never called.
        if (!fEd.forgotPasswordURL || !fEd.forgotPasswordURL(url) || !fEd.openURL || !fEd.openURL(url)) {
            if (fEd.errorGettingHelpAlert) fEd.errorGettingHelpAlert();
        }
    } else if (id == Widget(kLogInJoinTodayOffset)) {
        // This takes the same path as the forgot-password link, with the sign-up page and its own
        // alert.
        if (!fEd.joinTodayURL || !fEd.joinTodayURL(url) || !fEd.openURL || !fEd.openURL(url)) {
            if (fEd.errorOpeningJoinTodayAlert) fEd.errorOpeningJoinTodayAlert();
        }
    }
}

bool ShowLogInDialog(const Edition& edition) {
    ISession* session = GetExecutionContextSession();
    // Without a session or a dialog manager, false is returned and nothing is shown.
    if (!session) return false;
    InterfacePtr<IApplication> app(session->QueryApplication());
    InterfacePtr<IDialogMgr> mgr(app, host::kDialogMgrIID);
    if (!mgr) return false;
    const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(edition.prefix), kViewRsrcType,
                        kLogInDialogRsrcID, true);
    IDialog* dialog = mgr->CreateNewDialog(spec, 1, true, true, false);
    if (!dialog) return false;
    // WaitForDialog blocks until the dialog closes, so true only says that the dialog was shown,
    // not what the user chose.
    dialog->Open(nullptr, true);
    dialog->WaitForDialog(false);
    return true;
}

}  // namespace pgx
