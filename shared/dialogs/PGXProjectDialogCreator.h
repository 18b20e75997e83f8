// Makes the edition's project dialog ('VIEW' 4900 of its plug-in) as a modal dialog.
#pragma once

#include "host/Dialogs.h"
#include "shared/Edition.h"
#include "shared/dialogs/PGXAlertDialog.h"  // Editioned

namespace pgx {

class PGXProjectDialogCreator : public CDialogCreator {
public:
    PGXProjectDialogCreator(IPMUnknown* boss, const Edition& edition) : CDialogCreator(boss), fEdition(edition) {}
    IDialog* CreateDialog() override;

    static constexpr int32 kProjectDialogRsrcID = 4900;

private:
    const Edition& fEdition;
};

}  // namespace pgx
