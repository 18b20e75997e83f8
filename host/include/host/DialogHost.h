// The host side of the dialog layer: installs the dialog manager, the application's subject
// and the don't-show-again utility into a session, keeps the open dialogs, and lets the
// scripted user act on them.
//
// Scripted-user steps (session files and tests; see ScriptedUser):
//   {"step": "press", "widget": "0x16F193"}              press a button (1538 OK, 1539 Cancel)
//   {"step": "set-text", "widget": ID, "text": "..."}    type into a text box
//   {"step": "choose", "widget": ID, "item": "2"|"text"} choose a drop-down entry (0-based index or shown text)
//   {"step": "tick", "widget": ID, "state": "on"|"off"|"mixed"}  set a check box
//   {"step": "answer-alert", "button": "2"|"No", "dont-show": "true"}  answer an alert dialog
//                                                       (1-based among its visible buttons, or the shown text)
//   {"step": "select-row", "widget": ID, "row": "text"} click a tree view's row by its shown text
//   {"step": "select-row", "widget": ID, "index": "0"}  ... or by its 0-based position
//   {"step": "show-dialog"}                             print every widget of the front dialog
//   {"step": "cancel-dialog"}                           close the front dialog as by Escape
//   {"step": "host-dialog", "class": "1585"}            open one of the host's own dialogs
// A dialog whose resource says "show-changes" prints, after each step, the state lines of the
// widgets that changed ("view: ..."): text, entries and choice, rows and selection, hidden,
// disabled.
// A modal dialog takes the steps above while it is up; when the next step is none of them (or
// no step is left), the host cancels the dialog and says so in the transcript.
#pragma once

#include <string>
#include <vector>

#include "host/Dialogs.h"
#include "host/HostSession.h"

namespace host {

// Adds the dialog layer to a session (idempotent). Call after making the session and before
// loading plug-ins.
void InstallDialogs(Session& session);
// Cancels every dialog still open and releases the dialogs kept; call before the plug-ins are
// unloaded.
void CloseAllDialogs(Session& session);

// Step kinds the dialog layer takes.
bool IsDialogStep(const std::string& kind);
// Runs a step outside any dialog (for the session runner): "host-dialog", or a dialog step
// while a dialog is open (then the front dialog takes it). False when the step is not one of
// the dialog layer's or cannot be taken now; err says why.
bool RunDialogStep(Session& session, const UserStep& step, std::string& err);
// Runs the dialogs left open by an action (movable modal ones) until they close.
void RunOpenDialogs(Session& session);
// The session ends (the user quits the host): the session's observers are told
// (kSessionEndMessage under kSessionProtocol, from an object of class kSessionEndBoss), then
// every dialog still open is cancelled. Once only; the scripted user's "quit" step does it.
void EndSession(Session& session);
bool SessionEnded(Session& session);

// Test helpers.
int32 OpenDialogCount(Session& session);
// The front dialog's widget, or nullptr.
IControlView* FindOpenWidget(Session& session, WidgetID id);
// The front dialog (its IDialog), or nullptr. No reference added.
IDialog* FrontDialog(Session& session);

// Builders of the steps above.
namespace steps {
UserStep Press(uint32 widget);
UserStep SetText(uint32 widget, const std::string& text);
UserStep Choose(uint32 widget, const std::string& item);
UserStep Tick(uint32 widget, const std::string& state = "on");
UserStep AnswerAlert(const std::string& button, bool dontShow = false);
UserStep CancelDialog();
UserStep SelectRow(uint32 widget, const std::string& row);
UserStep SelectRowAt(uint32 widget, int32 index);
UserStep ShowDialog();
UserStep Quit();
UserStep HostDialog(uint32 cls);
}  // namespace steps

// Where the don't-show-again records of the current user are kept.
std::string DontShowAgainFilePath();
// Turns user interaction off or on (the dialog manager's yes/no query answers it).
void SetUserInteractionSuppressed(Session& session, bool suppressed);

}  // namespace host
