#include "book/foundation/PGXActionComponent.h"

#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/FileUtils.h"
#include "shared/foundation/PGXMenuActionSteps.h"
#include "shared/dialogs/PGXPlugInActions.h"

namespace {

bool gFontsRegistered = false;
PGXActionComponent::UpdateCheck gUpdateCheck = nullptr;
PGXActionComponent::TreeNodeSelector gTreeNodeSelector = nullptr;

void RegisterFonts() {
    pgx::RegisterInterfaceFonts(pgx::kLeafcraft);
    gFontsRegistered = true;
}

IDialog* CreateDialog(int32 rsrcID, int32 type, bool f1, bool f2, bool f3) {
    return pgx::CreatePlugInDialog(pgx::kLeafcraft, rsrcID, type, f1, f2, f3);
}

// The version text, read while the book data suppresses error alerts.
std::optional<std::string> AboutVersionText() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return std::nullopt;
    bookData->SetSuppressErrorAlerts(true);
    std::string version = PGXFileUtils::GetVersionStr(true);
    bookData->SetSuppressErrorAlerts(false);
    return version;
}

// Whether the front document carries the plug-in's stamp (its keywords hold a version text).
bool IsTolvaDocumentFrontmost() { return PGXFileUtils::GetIsTolvaDocumentFrontmost(); }

// The signature self-test of the About action: every script checked against its companion,
// one log entry with all the results, one alert when any failed.
void ValidateScriptUnlocks() {
    std::string text = "\n-- SCRIPT UNLOCK CHECK --";
    bool anyFailed = false;
    for (const char* name : {"dlgscr.jsx", "scr.jsx", "scromni.jsx", "scribl.jsx", "scrres.jsx", "swc.jsx"}) {
        text += std::string("\n") + name + ": ";
        IDFile script;
        const bool failed = PGXFileUtils::GetAndVerifyScriptFile(name, script) != 0;
        text += failed ? "FAIL" : "PASS";
        anyFailed = anyFailed || failed;
    }
    LogMessage(text);
    if (!anyFailed) return;
    PMString message("At least one script failed unlock verification. See log for details.");
    message.SetTranslatable(false);
    PMString title(pgx::kLeafcraft.StringKey("AlertDialogTitleKey"));
    title.SetTranslatable(true);
    PGXDialogs::DoCustomAlert(message, PMString(), PMString(), PMString(), PMString(), 0, title,
                              pgx::kAlertIconWarning);
}

void ShowUploadReminder() { PGXDialogs::DoUploadPDFFromLKFAlert(); }

// Whether the session data reports the project dialog open; nothing without session data.
std::optional<bool> IsProjectDialogOpen() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return std::nullopt;
    return bookData->GetIsProjectDialogOpen();
}

}  // namespace

const pgx::AboutEdition kLeafcraftAbout{pgx::kLeafcraft, &AboutVersionText};
const pgx::AppObserverEdition kLeafcraftAppObserver{pgx::kLeafcraft, &IsTolvaDocumentFrontmost, &ShowUploadReminder};

PGXActionComponent::PGXActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}

void PGXActionComponent::SetUpdateCheck(UpdateCheck check) { gUpdateCheck = check; }
void PGXActionComponent::SetTreeNodeSelector(TreeNodeSelector selector) { gTreeNodeSelector = selector; }

bool PGXActionComponent::GetFontsRegistered() { return gFontsRegistered; }
void PGXActionComponent::ResetFontsRegisteredForTesting() { gFontsRegistered = false; }

void PGXActionComponent::DoAction(IActiveContext*, ActionID actionID, const void*, IPMUnknown*) {
    if (!gFontsRegistered) RegisterFonts();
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
    if (pgx::AboutDebugMarkerExists("debug_pgx_show_all_dialogs.txt")) PGXDialogs::DoShowAllAlerts();
    if (IDialog* dialog = CreateDialog(pgx::kAboutDialogRsrcID, 1, true, true, false)) dialog->Open(nullptr, true);
    if (PGXFileUtils::GetDoValidateScriptUnlocksFlag()) ValidateScriptUnlocks();
}

void PGXActionComponent::DoCreateTemplateDialog() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return;
    bookData->LoadBookData();
    if (!bookData->GetIsBookDataValid()) return;

    UpdateCheckResult update;
    if (gUpdateCheck && gUpdateCheck(update)) {
        if (!pgx::ProjectActionMayProceed(update, &PGXDialogs::DoUpdaterUnexpectedErrorAlert)) return;
        if (update.dataUpdated) {
            bookData->LoadBookData();
            if (!bookData->GetIsBookDataValid()) {
                LogMessage("A new Tolva Data folder was dowmloaded, but the bookData is not valid in "
                           "PGXActionComponent::DoCreateTemplateDialog().");
                return;
            }
        }
    }

    // Usage events, when the update feed enables them: the idle task is installed once per run.
    if (PGXFileUtils::GetDoAnalyticsFlag()) PGXFileUtils::DoStartEventMgrIdleTask();

    IDialog* dialog = CreateDialog(kPGXProjectDialogRsrcID, 2, false, false, false);
    if (!dialog) return;
    bookData->SetProjectDialog(dialog);
    dialog->Open(nullptr, true);
    InterfacePtr<IDialogController> controller(dialog->GetDialogPanel(), host::kDialogControllerIID);
    if (controller && gTreeNodeSelector) gTreeNodeSelector(controller);
}
