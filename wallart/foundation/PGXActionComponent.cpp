/*
 * Defines the wall-art plug-in's editions of the shared action, About box and application observer
 * tables. The header's aliases bind these editions into the shared component templates. The
 * actions edition carries the plug-in's action IDs, the project dialog resource, a debug file name
 * and pointers into PGXDialogs, including the debug routine that shows every alert.
 * KeepProjectDialog stores the opened project dialog on the session data.
 */
#include "wallart/foundation/PGXActionComponent.h"

#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

std::optional<std::string> AboutVersionText() { return pgx::SessionAboutVersionText(pgx::kPanelcraft); }

// The static_cast does no run-time check, so the session data handed in must really be an
// IPGXBookData.
void KeepProjectDialog(pgx::IPGXSessionData& data, IDialog* dialog) {
    static_cast<IPGXBookData&>(data).SetKVRNDialog(dialog);
}

}  // namespace

pgx::ActionEdition kPanelcraftActions{pgx::kPanelcraft,
                                      kPGXAboutActionID,
                                      kPGXProjectDialogActionID,
                                      kPGXProjectDialogRsrcID,
                                      "debug_KVRN_show_all_dialogs.txt",
                                      &PGXDialogs::DoShowAllAlerts,
                                      nullptr,
                                      &PGXDialogs::DoUpdaterUnexpectedErrorAlert,
                                      &KeepProjectDialog,
                                      &PGXDialogs::DoProjectsFileUnreadableAlert,
                                      &PGXDialogs::DoDataFolderUnusableAlert};

// The application observer reacts to nothing in the wall-art plug-in: it has no reminder.
const pgx::AboutEdition kPanelcraftAbout{pgx::kPanelcraft, &AboutVersionText};
const pgx::AppObserverEdition kPanelcraftAppObserver{pgx::kPanelcraft, nullptr, nullptr};
