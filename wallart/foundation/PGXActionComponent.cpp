#include "wallart/foundation/PGXActionComponent.h"

#include "host/FileUtils.h"
#include "shared/dialogs/PGXPlugInActions.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

bool gFontsRegistered = false;
PGXActionComponent::UpdateCheck gUpdateCheck = nullptr;
PGXActionComponent::TreeNodeSelector gTreeNodeSelector = nullptr;

// The version text, read while the session data suppresses error alerts.
std::optional<std::string> AboutVersionText() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return std::nullopt;
    bookData->SetSuppressErrorAlerts(true);
    std::string version = PGXFileUtils::GetVersionStr(true);
    bookData->SetSuppressErrorAlerts(false);
    return version;
}

}  // namespace

// The application observer reacts to nothing in the wall-art plug-in: it has no reminder.
const pgx::AboutEdition kPanelcraftAbout{pgx::kPanelcraft, &AboutVersionText};
const pgx::AppObserverEdition kPanelcraftAppObserver{pgx::kPanelcraft, nullptr, nullptr};

PGXActionComponent::PGXActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}

void PGXActionComponent::SetUpdateCheck(UpdateCheck check) { gUpdateCheck = check; }
void PGXActionComponent::SetTreeNodeSelector(TreeNodeSelector selector) { gTreeNodeSelector = selector; }

bool PGXActionComponent::GetFontsRegistered() { return gFontsRegistered; }
void PGXActionComponent::ResetFontsRegisteredForTesting() { gFontsRegistered = false; }

void PGXActionComponent::DoAction(IActiveContext*, ActionID actionID, const void*, IPMUnknown*) {
    if (!gFontsRegistered) {
        pgx::RegisterInterfaceFonts(pgx::kPanelcraft);
        gFontsRegistered = true;
    }
    if (actionID == ActionID(kPGXAboutActionID)) {
        DoAbout();
    } else if (actionID == ActionID(kPGXProjectDialogActionID)) {
        DoCreateTemplateDialog();
    }
}

void PGXActionComponent::UpdateActionStates(IActiveContext* ac, ActionStateList& list, const void*, IPMUnknown*) {
    if (!ac) return;
    for (int32 i = 0; i < list.Length(); ++i) {
        if (list.GetNthAction(i) != ActionID(kPGXProjectDialogActionID)) continue;
        InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
        if (bookData && !bookData->GetIsProjectDialogOpen()) list.SetNthActionState(i, kEnabledAction);
    }
}

void PGXActionComponent::DoAbout() {
    const PMString marker("debug_KVRN_show_all_dialogs.txt");
    IDFile desktop;
    PGXFileUtils::GetSpecialFolderIDFile(PGXFileUtils::kDesktopFolder, desktop);
    const int32 err = PGXFileUtils::PGXAppendPath(desktop, marker, false, false);
    if (err != 0) {
        LogMessage("PGXAppendPath error in DoAbout() appending \"debug_KVRN_show_all_dialogs.txt\". [Err: " +
                   std::to_string(err) + "]");
    } else if (FileUtils::DoesFileExist(desktop)) {
        PGXDialogs::DoShowAllAlerts();
    }
    if (IDialog* dialog = pgx::CreatePlugInDialog(pgx::kPanelcraft, pgx::kAboutDialogRsrcID, 1, true, true, false))
        dialog->Open(nullptr, true);
}

void PGXActionComponent::DoCreateTemplateDialog() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return;
    bookData->LoadBookData();
    if (!bookData->GetIsBookDataValid()) return;

    UpdateCheckResult update;
    if (gUpdateCheck && gUpdateCheck(update)) {
        if (!update.valid) {
            LogMessage("pgxUH is NOT valid in PGXActionComponent::DoCreateTemplateDialog().");
            return;
        }
        if (update.code != 0) {
            LogMessage("pgxUH.GetIsUserUpdating failed in PGXActionComponent::DoCreateTemplateDialog().");
            if (update.userIsUpdating) {
                PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString("Error:[AC:001]"));
                return;
            }
        }
        if (update.userIsUpdating) return;
    }

    if (PGXFileUtils::GetDoAnalyticsFlag()) PGXFileUtils::DoStartEventMgrIdleTask();

    IDialog* dialog = pgx::CreatePlugInDialog(pgx::kPanelcraft, kPGXProjectDialogRsrcID, 2, false, false, false);
    if (!dialog) return;
    bookData->SetKVRNDialog(dialog);
    dialog->Open(nullptr, true);
    InterfacePtr<IDialogController> controller(dialog->GetDialogPanel(), host::kDialogControllerIID);
    if (controller && gTreeNodeSelector) gTreeNodeSelector(controller);
}
