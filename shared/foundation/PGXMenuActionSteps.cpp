/*
 * Two menu-action checks that return booleans and write their failures to the log: a Desktop
 * marker lookup for the About action, and the project action's gate on the update decision.
 */
#include "shared/foundation/PGXMenuActionSteps.h"

#include "shared/foundation/PGXSharedFileUtils.h"

namespace pgx {

bool AboutDebugMarkerExists(const char* markerName) {
    IDFile desktop;
    // No Desktop: no marker.
    if (PGXSharedFileUtils::GetSpecialFolderIDFile(PGXSharedFileUtils::kDesktopFolder, desktop) != 0) return false;
    const int32 err = PGXSharedFileUtils::PGXAppendPath(desktop, PMString(markerName), false, false);
    if (err != 0) {
        ::LogMessage("PGXAppendPath error in DoAbout() appending \"" + std::string(markerName) + "\". [Err: " +
                     std::to_string(err) + "]");
        return false;
    }
    return FileUtils::DoesFileExist(desktop);
}

// Invalid result: false. Nonzero code while the user is updating: alert (when given), then false.
// Nonzero code while the user is not updating: logged only, then true. Code 0: true unless the
// user is updating.
bool ProjectActionMayProceed(const UpdateCheckResult& result, void (*unexpectedError)(PMString errorCode)) {
    if (!result.valid) {
        ::LogMessage("pgxUH is NOT valid in PGXActionComponent::DoCreateTemplateDialog().");
        return false;
    }
    if (result.code != 0) {
        ::LogMessage("pgxUH.GetIsUserUpdating failed in PGXActionComponent::DoCreateTemplateDialog().");
        if (result.userIsUpdating) {
            if (unexpectedError) unexpectedError(PMString("Error:[AC:001]"));
            return false;
        }
    }
    return !result.userIsUpdating;
}

}  // namespace pgx
