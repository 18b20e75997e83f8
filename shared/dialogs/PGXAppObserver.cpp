/*
 * Watches the application's dialog-opened notifications and calls the edition's reminder when the
 * print dialog opens over one of the plug-in's documents. AutoAttach and AutoDetach register and
 * unregister on the subject, while Update filters each notification before calling the two
 * function pointers of AppObserverEdition.
 */
#include "shared/dialogs/PGXAppObserver.h"

namespace pgx {

// The attach IID is the edition's prefix plus kAppObserverIIDOffset, so the two plug-ins'
// observers stay apart.
PGXAppObserver::PGXAppObserver(IPMUnknown* boss, const AppObserverEdition& edition)
    : CObserver(boss, edition.edition.prefix + kAppObserverIIDOffset), fEdition(edition) {}

void PGXAppObserver::AutoAttach() {
    CObserver::AutoAttach();
    InterfacePtr<ISubject> subject(this, host::kSubjectIID);
    // The IsAttached check keeps a repeated AutoAttach from attaching twice.
    if (subject && !subject->IsAttached(this, host::kDialogOpenedProtocol, fAttachIID))
        subject->AttachObserver(this, host::kDialogOpenedProtocol, fAttachIID);
}

void PGXAppObserver::AutoDetach() {
    CObserver::AutoDetach();
    InterfacePtr<ISubject> subject(this, host::kSubjectIID);
    if (subject && subject->IsAttached(this, host::kDialogOpenedProtocol, fAttachIID))
        subject->DetachObserver(this, host::kDialogOpenedProtocol, fAttachIID);
}

void PGXAppObserver::Update(const ClassID& theChange, ISubject*, const PMIID& protocol, void* changedBy) {
    // A null function pointer turns the observer off.
    if (!fEdition.isOwnDocumentFrontmost || !fEdition.showReminder) return;
    if (protocol != host::kDialogOpenedProtocol || theChange != ClassID(host::kDialogOpenedMessage) || !changedBy)
        return;
    auto* object = static_cast<IPMUnknown*>(changedBy);
    // Only the print dialog's boss counts, and only when it holds its main panel widget.
    if (GetClass(object) != host::kPrintDialogBoss) return;
    InterfacePtr<IPanelControlData> panel(object, host::kPanelControlDataIID);
    if (!panel || !panel->FindWidget(WidgetID(host::kPrintDialogPanelWidgetID), 9999)) return;
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IDialogMgr> mgr(app, host::kDialogMgrIID);
    // No reminder is shown while the host suppresses user interaction.
    if (!mgr || mgr->GetUserInteractionSuppressed()) return;
    if (fEdition.isOwnDocumentFrontmost()) fEdition.showReminder();
}

}  // namespace pgx
