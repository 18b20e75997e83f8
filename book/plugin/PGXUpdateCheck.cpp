// The project action's update check: the update handler of the service access, once the
// plug-in has set up the handler's environment.
#include "book/plugin/PGXUpdateCheck.h"

#include "book/service/PGXUpdateHandler.h"

bool PGXRunUpdateCheck(PGXActionComponent::UpdateCheckResult& result) {
    const PGXUpdateEnv& env = PGXUpdateEnv::Default();
    if (!env.bookData || !env.log || !env.alert || !env.ask) return false;  // not set up
    PGXUpdateHandler handler;
    result.valid = handler.IsValid();
    if (!result.valid) return true;
    bool updating = false, dataUpdated = false;
    result.code = handler.GetIsUserUpdating(updating, dataUpdated);
    result.userIsUpdating = updating;
    result.dataUpdated = dataUpdated;
    return true;
}
