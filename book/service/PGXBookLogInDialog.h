// Leafcraft's edition of the log-in dialog (resource 'VIEW' 4800) and how the upload step
// opens it.
#pragma once

#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/login/PGXLogInDialog.h"

extern const pgx::LogInDialogEdition kLeafcraftLogInDialog;

using PGXLogInDialogController = pgx::Editioned<pgx::PGXLogInDialogController, kLeafcraftLogInDialog>;
using PGXLogInDialogObserver = pgx::Editioned<pgx::PGXLogInDialogObserver, kLeafcraftLogInDialog>;

// Opens the log-in dialog modally; true when it was shown (whatever the user did).
bool PGXShowLogInDialog();
