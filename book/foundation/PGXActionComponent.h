// Leafcraft's menu actions (About, the project dialog), the About box and the application
// observer as the book plug-in registers them.
#pragma once

#include "host/Actions.h"
#include "shared/dialogs/PGXAboutBox.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/dialogs/PGXAppObserver.h"
#include "shared/foundation/PGXMenuActionSteps.h"
#include "shared/foundation/PGXSharedActionComponent.h"

inline constexpr uint32 kPGXAboutActionID = 0x16F100;
inline constexpr uint32 kPGXProjectDialogActionID = 0x16F101;
inline constexpr int32 kPGXProjectDialogRsrcID = 4900;

// The book plug-in's actions: the shared ones with the script unlock check after About.
extern pgx::ActionEdition kLeafcraftActions;
using PGXActionComponent = pgx::PGXActionComponentOf<kLeafcraftActions>;

// The book plug-in's editions of the shared dialog classes.
extern const pgx::AboutEdition kLeafcraftAbout;
extern const pgx::AppObserverEdition kLeafcraftAppObserver;

using PGXAlertDialogController = pgx::Editioned<pgx::PGXAlertDialogController, pgx::kLeafcraft>;
using PGXAlertDialogObserver = pgx::Editioned<pgx::PGXAlertDialogObserver, pgx::kLeafcraft>;
using PGXAlertDialogData = pgx::Editioned<pgx::PGXAlertDialogData, pgx::kLeafcraft>;
using PGXAboutBoxDialogController = pgx::Editioned<pgx::PGXAboutBoxDialogController, kLeafcraftAbout>;
using PGXAboutBoxDialogObserver = pgx::Editioned<pgx::PGXAboutBoxDialogObserver, kLeafcraftAbout>;
using PGXAppObserver = pgx::Editioned<pgx::PGXAppObserver, kLeafcraftAppObserver>;
