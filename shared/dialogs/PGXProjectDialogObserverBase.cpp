/*
 * Shared observer steps: attach to the declared widgets and the session subject while the dialog
 * is open, turn each notification into a widget id for route lookup, and read the session's log-in
 * record for the status line and the log-in loop. AutoAttach and AutoDetach mirror each other and
 * also set and clear the session's project-dialog-open flag. The log-in record is read afresh on
 * every query rather than cached.
 */
#include "shared/dialogs/PGXProjectDialogObserverBase.h"

#include <algorithm>

#include "host/Session.h"
#include "platform/Platform.h"
#include "shared/PGXLogFile.h"
#include "shared/dialogs/PGXSharedAlerts.h"
#include "shared/dialogs/PGXLogInStatus.h"
#include "shared/login/PGXLogInDialog.h"
#include "shared/login/PGXLogInLoop.h"

namespace pgx {

namespace {

// Process-wide and shared by every observer instance; null means tracing is off.
ProjectDialogObserverBase::TraceFn gTrace = nullptr;

struct LogInRecord {
    std::string user, session;
    bool pending = false;
};

// The session's log-in record; the password is read only to be wiped.
LogInRecord ReadLogInRecord(IPGXSessionData* data) {
    LogInRecord r;
    std::string password;
    bool remember = false;
    data->GetLogInInfo(r.user, password, r.session, r.pending, remember);
    // The password copy is overwritten before it goes out of scope; only user, session and pending
    // leave this function.
    std::fill(password.begin(), password.end(), '\0');
    return r;
}

}  // namespace

void ProjectDialogObserverBase::SetTraceForTesting(TraceFn fn) {
    gTrace = fn;
}

void ProjectDialogObserverBase::Trace(const std::string& what) {
    if (gTrace) gTrace(what);
}

// Widget attachments are made only when the panel exists. The session subscription is guarded by
// IsAttached, so a repeated AutoAttach does not register twice.
void ProjectDialogObserverBase::AutoAttach() {
    CDialogObserver::AutoAttach();
    if (IPanelControlData* panel = Panel(nullptr)) {
        for (size_t i = 0; i < fAttachmentCount; ++i)
            AttachToWidget(WidgetID(fAttachments[i].second), fAttachments[i].first, panel);
    }
    InterfacePtr<ISubject> session(GetExecutionContextSession(), host::kSubjectIID);
    if (session && !session->IsAttached(this, PMIID(kSessionProtocol), PMIID(kSessionInterest)))
        session->AttachObserver(this, PMIID(kSessionProtocol), PMIID(kSessionInterest));
    if (IPGXSessionData* data = SessionData()) data->SetIsProjectDialogOpen(true);
}

// Undoes AutoAttach step by step; the dialog-open flag is cleared even when the panel is already
// gone.
void ProjectDialogObserverBase::AutoDetach() {
    CDialogObserver::AutoDetach();
    if (IPanelControlData* panel = Panel(nullptr)) {
        for (size_t i = 0; i < fAttachmentCount; ++i)
            DetachFromWidget(WidgetID(fAttachments[i].second), fAttachments[i].first, panel);
    }
    InterfacePtr<ISubject> session(GetExecutionContextSession(), host::kSubjectIID);
    if (session && session->IsAttached(this, PMIID(kSessionProtocol), PMIID(kSessionInterest)))
        session->DetachObserver(this, PMIID(kSessionProtocol), PMIID(kSessionInterest));
    if (IPGXSessionData* data = SessionData()) data->SetIsProjectDialogOpen(false);
}

// All three must match: the protocol, the close change, and a sender of the session changer class.
// A close-like message from another object is therefore not taken as the session closing.
bool ProjectDialogObserverBase::IsSessionClose(const ClassID& change, const PMIID& protocol,
                                               void* changedBy) {
    return protocol == PMIID(kSessionProtocol) && change == ClassID(kSessionCloseChange) &&
           GetClass(static_cast<IPMUnknown*>(changedBy)) == ClassID(kSessionChangerClass);
}

void ProjectDialogObserverBase::OpenHelpPage(const std::string& url, bool alertWhenNone) {
    // An empty URL with alertWhenNone set is still passed to OpenURL; any failure logs and raises
    // the help alert.
    if (url.empty() && !alertWhenNone) return;
    if (platform::OpenURL(url)) return;
    LogMessage(fEdition,
               "Refused or failed to open a URL in the browser in PGXFileUtils::OpenURLInBrowser().");
    PGXDialogs::DoErrorGettingHelpAlert();
}

void ProjectDialogObserverBase::LogRecordNotSaved(const char* what) {
    LogMessage(fEdition, std::string("Failed to save the projects file after changing ") + what +
                             "; the project is kept as it was. [PGXProjectDialogObserver::CommitRecord]");
}

uint32 ProjectDialogObserverBase::ReadChange(const ClassID& theChange, ISubject* theSubject,
                                             const PMIID& protocol, void* changedBy) {
    // Session messages stop here and are never routed, whether or not they are the close.
    if (protocol == PMIID(kSessionProtocol)) {
        if (IsSessionClose(theChange, protocol, changedBy)) OnSessionClosing();
        return 0;
    }
    InterfacePtr<IControlView> view(theSubject, host::kControlViewIID);
    if (!view) return 0;
    // A window change forgets the refused box and refocuses the tree, then still returns that
    // view's widget id for routing.
    if (theChange == ClassID(kWindowChange) && protocol == PMIID(host::kWindowIID)) {
        fPendingWidget = 0;
        GiveTreeTheFocus();
    }
    return view->GetWidgetID().Get();
}

IControlView* ProjectDialogObserverBase::Find(uint32 id) {
    IPanelControlData* panel = Panel(nullptr);
    return panel ? panel->FindWidget(WidgetID(id), 9999) : nullptr;
}

void ProjectDialogObserverBase::GiveWidgetTheFocus(uint32 id) {
    if (IPanelControlData* panel = Panel(nullptr)) panel->SelectWidget(WidgetID(id));
}

void ProjectDialogObserverBase::GiveTreeTheFocus() {
    IControlView* tree = Find(fTreeWidget);
    if (tree && tree->IsVisible()) GiveWidgetTheFocus(fTreeWidget);
}

std::string ProjectDialogObserverBase::SessionID() {
    IPGXSessionData* data = SessionData();
    // Also empty when the record holds no session; the status and the loop both treat that as
    // logged out.
    return data ? ReadLogInRecord(data).session : std::string();
}

void ProjectDialogObserverBase::ShowSessionLogInStatus(uint32 statusWidget, uint32 logInButton,
                                                       uint32 logOutButton) {
    IPGXSessionData* data = SessionData();
    IControlView* logIn = Find(logInButton);
    IControlView* logOut = Find(logOutButton);
    InterfacePtr<ITextControlData> status(Find(statusWidget), host::kTextControlDataIID);
    // All four are needed; if any is missing, the status is left as it was.
    if (!data || !status || !logIn || !logOut) return;
    const LogInRecord r = ReadLogInRecord(data);
    // Logged in means a non-empty session id, not a non-empty user name.
    pgx::ShowLogInStatus(
        fEdition, r.user, !r.session.empty(),
        [&](const PMString& text) { status->SetString(text, true, false); }, logIn, logOut);
}

void ProjectDialogObserverBase::RunSessionLogInLoop(const std::function<void()>& cancelled,
                                                    const std::function<int32(std::string*)>& logIn) {
    IPGXSessionData* data = SessionData();
    if (!data) return;
    LogInLoopSteps steps;
    // Each step re-reads the record, so a change to the session data between rounds is seen.
    steps.showDialog = [this] { return ShowLogInDialog(fEdition); };
    steps.requestPending = [data] { return ReadLogInRecord(data).pending; };
    steps.cancelled = cancelled;
    steps.logIn = logIn;
    steps.loggedIn = [data] { return !ReadLogInRecord(data).session.empty(); };
    pgx::RunLogInLoop(steps);
}

}  // namespace pgx
