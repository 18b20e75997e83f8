// Panelcraft's edition of the log-in dialog (resource 'VIEW' 4800) and how the project
// dialog's log-in button and the upload step open it.
#pragma once

#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/login/PGXLogInDialog.h"

extern const pgx::LogInDialogEdition kPanelcraftLogInDialog;

using PGXLogInDialogController = pgx::Editioned<pgx::PGXLogInDialogController, kPanelcraftLogInDialog>;
using PGXLogInDialogObserver = pgx::Editioned<pgx::PGXLogInDialogObserver, kPanelcraftLogInDialog>;

// Opens the log-in dialog modally; true when it was shown (whatever the user did). Confirmed,
// the typed user name, password and remember choice are the session's log-in request, which
// PGXDoLogInWithUserPass then sends.
bool PGXShowLogInDialog();
