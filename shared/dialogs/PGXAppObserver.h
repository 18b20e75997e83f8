// The application observer: attached to the host's application at start-up, it watches for the
// host's export dialog opening and, when the front document is one of the plug-in's, reminds
// the user to upload the print files through the plug-in.
#pragma once

#include "host/Dialogs.h"
#include "shared/Edition.h"

namespace pgx {

inline constexpr uint32 kAppObserverIIDOffset = 0x04;

struct AppObserverEdition {
    const Edition& edition;
    // Whether the front document is one of the plug-in's; nullptr: the observer reacts to nothing.
    bool (*isOwnDocumentFrontmost)();
    // Shows the reminder.
    void (*showReminder)();
};

class PGXAppObserver : public CObserver {
public:
    PGXAppObserver(IPMUnknown* boss, const AppObserverEdition& edition);
    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;

private:
    const AppObserverEdition& fEdition;
};

}  // namespace pgx
