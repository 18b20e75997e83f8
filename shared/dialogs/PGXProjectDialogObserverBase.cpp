#include "shared/dialogs/PGXProjectDialogObserverBase.h"

#include "host/Session.h"

namespace pgx {

void ProjectDialogObserverBase::AttachWidgetsAndSession(const Attachment* attachments, size_t count) {
    if (IPanelControlData* panel = Panel(nullptr)) {
        for (size_t i = 0; i < count; ++i) AttachToWidget(WidgetID(attachments[i].second), attachments[i].first, panel);
    }
    InterfacePtr<ISubject> session(GetExecutionContextSession(), host::kSubjectIID);
    if (session && !session->IsAttached(this, PMIID(kSessionProtocol), PMIID(kSessionInterest)))
        session->AttachObserver(this, PMIID(kSessionProtocol), PMIID(kSessionInterest));
}

void ProjectDialogObserverBase::DetachWidgetsAndSession(const Attachment* attachments, size_t count) {
    if (IPanelControlData* panel = Panel(nullptr)) {
        for (size_t i = 0; i < count; ++i)
            DetachFromWidget(WidgetID(attachments[i].second), attachments[i].first, panel);
    }
    InterfacePtr<ISubject> session(GetExecutionContextSession(), host::kSubjectIID);
    if (session && session->IsAttached(this, PMIID(kSessionProtocol), PMIID(kSessionInterest)))
        session->DetachObserver(this, PMIID(kSessionProtocol), PMIID(kSessionInterest));
}

bool ProjectDialogObserverBase::IsSessionClose(const ClassID& change, const PMIID& protocol, void* changedBy) {
    return protocol == PMIID(kSessionProtocol) && change == ClassID(kSessionCloseChange) &&
           GetClass(static_cast<IPMUnknown*>(changedBy)) == ClassID(kSessionChangerClass);
}

}  // namespace pgx
