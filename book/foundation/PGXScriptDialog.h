// The script-based dialog: a dialog drawn by the data-folder script dlgscr.jsx.
#pragma once

#include "host/HostTypes.h"
#include "host/PMString.h"

namespace PGXDialogs {
// Runs dlgscr.jsx for the dialog type "standard" or "addISBN" and answers the index of the
// button the user chose (0, 1 or 2), or -1 when no answer could be taken.
int16 DoScriptBasedDialog(const PMString& dialogType, const PMString& message, const PMString& button0,
                          const PMString& button1, const PMString& button2, const PMString& title,
                          int16 defaultButton);
}  // namespace PGXDialogs
