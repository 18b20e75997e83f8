#include "wallart/foundation/PGXActionComponent.h"

#include "host/FileUtils.h"
#include "shared/foundation/PGXMenuActionSteps.h"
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

// Whether the session data reports the project dialog open; nothing without session data.
std::optional<bool> IsProjectDialogOpen() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return std::nullopt;
    return bookData->GetIsProjectDialogOpen();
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
    pgx::EnableProjectActionWhileDialogClosed(ac, list, ActionID(kPGXProjectDialogActionID), &IsProjectDialogOpen);
}

void PGXActionComponent::DoAbout() {
    if (pgx::AboutDebugMarkerExists("debug_KVRN_show_all_dialogs.txt")) PGXDialogs::DoShowAllAlerts();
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
        if (!pgx::ProjectActionMayProceed(update, &PGXDialogs::DoUpdaterUnexpectedErrorAlert)) return;
    }

    if (PGXFileUtils::GetDoAnalyticsFlag()) PGXFileUtils::DoStartEventMgrIdleTask();

    IDialog* dialog = pgx::CreatePlugInDialog(pgx::kPanelcraft, kPGXProjectDialogRsrcID, 2, false, false, false);
    if (!dialog) return;
    bookData->SetKVRNDialog(dialog);
    dialog->Open(nullptr, true);
    InterfacePtr<IDialogController> controller(dialog->GetDialogPanel(), host::kDialogControllerIID);
    if (controller && gTreeNodeSelector) gTreeNodeSelector(controller);
}
