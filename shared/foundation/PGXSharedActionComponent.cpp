/*
 * Runs the About and project-dialog menu actions for whichever plug-in supplied the ActionEdition,
 * looking up that plug-in's session data anew on each call. DoAction registers the interface fonts
 * on its first call and then dispatches by action ID. The project dialog opens only after the
 * data-folder check, a valid book-data load and any update decision pass. Once it is open, the
 * dialog is handed to the plug-in, the remembered node is selected and a set-aside projects file
 * is reported.
 */
#include "shared/foundation/PGXSharedActionComponent.h"

#include "host/Dialogs.h"
#include "host/Session.h"
#include "shared/PGXPathUtils.h"
#include "shared/ProjectsFile.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/dialogs/PGXPlugInActions.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"

namespace pgx {

// The interface ID is the edition's prefix plus the offset, so each plug-in reaches its own
// session data on the shared session.
InterfacePtr<IPGXSessionData> QuerySessionData(const Edition& edition) {
    return InterfacePtr<IPGXSessionData>(GetExecutionContextSession(),
                                         edition.prefix + IPGXSessionData::kIIDOffset);
}

std::optional<std::string> SessionAboutVersionText(const Edition& edition) {
    InterfacePtr<IPGXSessionData> data = QuerySessionData(edition);
    if (!data) return std::nullopt;
    // The suppression is switched off again straight after the read, so later alerts from the
    // session data are not affected.
    data->SetSuppressErrorAlerts(true);
    std::string version = PGXSharedFileUtils::GetVersionStr(true);
    data->SetSuppressErrorAlerts(false);
    return version;
}

PGXSharedActionComponent::PGXSharedActionComponent(IPMUnknown* boss, ActionEdition& edition)
    : CActionComponent(boss), fEdition(edition) {}

void PGXSharedActionComponent::DoAction(IActiveContext*, ActionID actionID, const void*, IPMUnknown*) {
    // The flag lives in the edition, which every component of the plug-in shares, so the fonts are
    // registered once per run whichever action comes first.
    if (!fEdition.fontsRegistered) {
        RegisterInterfaceFonts(fEdition.edition);
        fEdition.fontsRegistered = true;
    }
    // Any other action ID does nothing beyond the font registration.
    if (actionID == ActionID(fEdition.aboutActionID)) {
        DoAbout();
    } else if (actionID == ActionID(fEdition.projectDialogActionID)) {
        DoCreateTemplateDialog();
    }
}

void PGXSharedActionComponent::UpdateActionStates(IActiveContext* ac, ActionStateList& list, const void*,
                                                  IPMUnknown*) {
    const Edition& edition = fEdition.edition;
    // The rule gets the dialog-open flag through this lambda, which returns std::nullopt when
    // there is no session data and leaves that case to EnableProjectActionWhileDialogClosed.
    EnableProjectActionWhileDialogClosed(ac, list, ActionID(fEdition.projectDialogActionID),
                                         [&edition]() -> std::optional<bool> {
                                             InterfacePtr<IPGXSessionData> data = QuerySessionData(edition);
                                             if (!data) return std::nullopt;
                                             return data->GetIsProjectDialogOpen();
                                         });
}

void PGXSharedActionComponent::DoAbout() {
    // The marker is checked on every About, not once per run.
    if (AboutDebugMarkerExists(fEdition.showAllAlertsMarker)) fEdition.showAllAlerts();
    if (IDialog* dialog = CreatePlugInDialog(fEdition.edition, kAboutDialogRsrcID, 1, true, true, false))
        dialog->Open(nullptr, true);
    if (fEdition.afterAbout) fEdition.afterAbout();
}

void PGXSharedActionComponent::DoCreateTemplateDialog() {
    InterfacePtr<IPGXSessionData> data = QuerySessionData(fEdition.edition);
    if (!data) return;
    // Nothing works without the data folder: one that cannot be made or read is told, with the
    // system's reason, before anything else tries it.
    FolderFailure unusable;
    if (!PGXSharedFileUtils::CheckDataFolders(unusable)) {
        const std::string reason = SystemErrorText(unusable.error);
        LogMessage("The data folder \"" + unusable.folder.string() + "\" could not be made or read: " +
                   reason + ". [PGXActionComponent::DoCreateTemplateDialog]");
        // The log line is written even when the plug-in gives no callback for the alert.
        if (fEdition.dataFolderUnusable)
            fEdition.dataFolderUnusable(DataText(unusable.folder.string()), DataText(reason));
        return;
    }
    // Book data is loaded before the update decision and again after a data update, since a
    // downloaded data folder replaces what was read.
    data->LoadBookData();
    if (!data->GetIsBookDataValid()) return;

    UpdateCheckResult update;
    // Without an update check, or when it reports that none could run, the action goes straight on
    // to the dialog.
    if (fEdition.updateCheck && fEdition.updateCheck(update)) {
        if (!ProjectActionMayProceed(update, fEdition.updaterUnexpectedError)) return;
        if (update.dataUpdated) {
            data->LoadBookData();
            if (!data->GetIsBookDataValid()) {
                LogMessage(
                    "A new Tolva Data folder was dowmloaded, but the bookData is not valid in "
                    "PGXActionComponent::DoCreateTemplateDialog().");
                return;
            }
        }
    }

    // Usage events, when the update feed enables them: the idle task is installed once per run.
    if (PGXSharedFileUtils::GetDoAnalyticsFlag()) PGXSharedFileUtils::DoStartEventMgrIdleTask();

    IDialog* dialog =
        CreatePlugInDialog(fEdition.edition, fEdition.projectDialogRsrcID, 2, false, false, false);
    if (!dialog) return;
    // The session data receives the dialog before it is opened.
    fEdition.keepProjectDialog(*data, dialog);
    dialog->Open(nullptr, true);
    InterfacePtr<IDialogController> controller(dialog->GetDialogPanel(), host::kDialogControllerIID);
    // The remembered node is selected only when both the controller and a selector exist.
    if (controller && fEdition.treeNodeSelector) fEdition.treeNodeSelector(controller);
    // Opening the dialog read the projects; a file it could not read was kept aside, and the
    // user hears of it once, with the list that starts afresh in front of them.
    const std::string keptAs = TakeSetAsideProjectsFile();
    // An empty result means nothing was set aside; the alert also needs the plug-in's callback,
    // and the path is marked not translatable so it is shown as it stands.
    if (!keptAs.empty() && fEdition.projectsFileUnreadable) {
        PMString where(keptAs);
        where.SetTranslatable(false);
        fEdition.projectsFileUnreadable(where);
    }
}

}  // namespace pgx
