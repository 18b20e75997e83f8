// The update handler's alerts and questions, shown with the plug-in's alert catalogue (each
// plug-in defines PGXDialogs::ShowCatalogueRow): what both plug-ins put into PGXUpdateEnv's
// alert and ask.
#pragma once

#include <string>

#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/dialogs/PGXSharedAlerts.h"
#include "shared/update/PGXUpdateEnv.h"

// kCantConnectToTolvaUpdates ignores the text. The other alerts pass it through pgx::DataText; for
// kInstallerNotVerified it is the path where the unverified installer is kept.
inline void PGXShowUpdateAlert(PGXUpdateAlert alert, const std::string& text) {
    switch (alert) {
        case PGXUpdateAlert::kCantConnectToTolvaUpdates:
            PGXDialogs::DoCantConnectToTolvaUpdatesAlert();
            break;
        case PGXUpdateAlert::kUpdaterUnexpectedError:
            PGXDialogs::DoUpdaterUnexpectedErrorAlert(pgx::DataText(text));
            break;
        case PGXUpdateAlert::kMessage:
            PGXDialogs::DoMessageAlert(pgx::DataText(text));
            break;
        case PGXUpdateAlert::kInstallerNotVerified:
            PGXDialogs::DoInstallerNotVerifiedAlert(pgx::DataText(text));
            break;
    }
}

// Returns the dialog's answer, where true means the user chose to update. The false after the
// switch is reached only by a value outside the four enumerators.
inline bool PGXAskUpdate(PGXUpdateQuestion question) {
    switch (question) {
        case PGXUpdateQuestion::kOptionalPlugInUpdate:
            return PGXDialogs::DoOptionalPlugInUpdateAlert();
        case PGXUpdateQuestion::kMandatoryPlugInUpdate:
            return PGXDialogs::DoMandatoryPlugInUpdateAlert();
        case PGXUpdateQuestion::kOptionalDataUpdate:
            return PGXDialogs::DoOptionalDataUpdateAlert();
        case PGXUpdateQuestion::kMandatoryDataUpdate:
            return PGXDialogs::DoMandatoryDataUpdateAlert();
    }
    return false;
}
