/*
 * Supplies the book plug-in's callbacks to the shared action, About box and application observer
 * code through three edition records built at static initialisation. After About, AfterAbout runs
 * the script signature check only when PGXFileUtils reports its flag set. KeepProjectDialog is the
 * one callback that stores state: it hands the project dialog to the session's book data.
 */
#include "book/foundation/PGXActionComponent.h"

#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/FileUtils.h"

namespace {

std::optional<std::string> AboutVersionText() { return pgx::SessionAboutVersionText(pgx::kLeafcraft); }

// Whether the front document carries the plug-in's stamp (its keywords hold a version text).
bool IsTolvaDocumentFrontmost() { return PGXFileUtils::GetIsTolvaDocumentFrontmost(); }

// The signature self-test of the About action: every script checked against its companion,
// one log entry with all the results, one alert when any failed.
void ValidateScriptUnlocks() {
    std::string text = "\n-- SCRIPT UNLOCK CHECK --";
    bool anyFailed = false;
    // Each of the six scripts adds one "name: PASS" or "name: FAIL" line in this order, so one bad
    // script yields five PASS lines and one FAIL in a single log entry.
    for (const char* name : {"dlgscr.jsx", "scr.jsx", "scromni.jsx", "scribl.jsx", "scrres.jsx", "swc.jsx"}) {
        text += std::string("\n") + name + ": ";
        IDFile script;
        const bool failed = PGXFileUtils::GetAndVerifyScriptFile(name, script) != 0;
        text += failed ? "FAIL" : "PASS";
        // The loop never stops early, so every script is logged even after a failure.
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

void AfterAbout() {
    if (PGXFileUtils::GetDoValidateScriptUnlocksFlag()) ValidateScriptUnlocks();
}

void ShowUploadReminder() { PGXDialogs::DoUploadPDFFromLKFAlert(); }

// The static_cast is unchecked, so the session data passed in must really be an IPGXBookData.
void KeepProjectDialog(pgx::IPGXSessionData& data, IDialog* dialog) {
    static_cast<IPGXBookData&>(data).SetProjectDialog(dialog);
}

}  // namespace

// The braced values are positional and must follow the order of pgx::ActionEdition's fields.
pgx::ActionEdition kLeafcraftActions{pgx::kLeafcraft,
                                     kPGXAboutActionID,
                                     kPGXProjectDialogActionID,
                                     kPGXProjectDialogRsrcID,
                                     "debug_pgx_show_all_dialogs.txt",
                                     &PGXDialogs::DoShowAllAlerts,
                                     &AfterAbout,
                                     &PGXDialogs::DoUpdaterUnexpectedErrorAlert,
                                     &KeepProjectDialog,
                                     &PGXDialogs::DoProjectsFileUnreadableAlert,
                                     &PGXDialogs::DoDataFolderUnusableAlert};

const pgx::AboutEdition kLeafcraftAbout{pgx::kLeafcraft, &AboutVersionText};
// The reminder passes no dontShowID, so the default declared for DoUploadPDFFromLKFAlert applies.
const pgx::AppObserverEdition kLeafcraftAppObserver{pgx::kLeafcraft, &IsTolvaDocumentFrontmost, &ShowUploadReminder};
