// Steps of the plug-ins' menu actions that both take alike: the About action's debug marker and
// the project action's reading of the update decision.
#pragma once

#include "host/PMString.h"

namespace pgx {

// What the update decision the project action runs before its dialog opens came to.
struct UpdateCheckResult {
    bool valid = false;           // the update handler was made completely
    int32 code = 0;               // GetIsUserUpdating's result, 0 on success
    bool userIsUpdating = false;  // an installer started, an update declined or failed...
    bool dataUpdated = false;     // a fresh data folder was installed
};

// True when the marker file lies on the Desktop; a marker path that cannot be made is logged
// as the About action's failure and counts as absent.
bool AboutDebugMarkerExists(const char* markerName);

// Whether the project dialog may open after the update decision; its failures are logged, and
// a failed decision that leaves the user updating shows the unexpected-error alert with
// "Error:[AC:001]".
bool ProjectActionMayProceed(const UpdateCheckResult& result, void (*unexpectedError)(PMString errorCode));

}  // namespace pgx
