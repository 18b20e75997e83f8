// What the observers of both project dialogs do the same way: while the dialog is open they
// listen to their widgets and to the session's close message, and they tell that message from
// the host's session object apart from any other change.
#pragma once

#include <utility>

#include "host/Dialogs.h"

namespace pgx {

class ProjectDialogObserverBase : public CDialogObserver {
public:
    using Attachment = std::pair<PMIID, uint32>;  // protocol, widget id
    explicit ProjectDialogObserverBase(IPMUnknown* boss) : CDialogObserver(boss) {}

protected:
    static constexpr uint32 kSessionProtocol = 0x1012;
    static constexpr uint32 kSessionCloseChange = 0x1005;
    static constexpr uint32 kSessionChangerClass = 0x133;
    static constexpr uint32 kSessionInterest = 0x11A;

    template <size_t N>
    void AttachWidgetsAndSession(const Attachment (&attachments)[N]) {
        AttachWidgetsAndSession(attachments, N);
    }
    template <size_t N>
    void DetachWidgetsAndSession(const Attachment (&attachments)[N]) {
        DetachWidgetsAndSession(attachments, N);
    }
    void AttachWidgetsAndSession(const Attachment* attachments, size_t count);
    void DetachWidgetsAndSession(const Attachment* attachments, size_t count);
    // The session is closing: its close message, sent by the host's session object.
    static bool IsSessionClose(const ClassID& change, const PMIID& protocol, void* changedBy);
};

}  // namespace pgx
