// Panelcraft's menu actions (About, the project dialog) and the shared dialog classes as the
// wall-art plug-in registers them.
#pragma once

#include "host/Actions.h"
#include "shared/dialogs/PGXAboutBox.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/dialogs/PGXAppObserver.h"
#include "shared/foundation/PGXMenuActionSteps.h"
#include "shared/foundation/PGXSharedActionComponent.h"

inline constexpr uint32 kPGXAboutActionID = 0x184600;
inline constexpr uint32 kPGXProjectDialogActionID = 0x184601;
inline constexpr int32 kPGXProjectDialogRsrcID = 4900;

// The wall-art plug-in's actions: the shared ones with nothing after About.
extern pgx::ActionEdition kPanelcraftActions;
using PGXActionComponent = pgx::PGXActionComponentOf<kPanelcraftActions>;

// The wall-art plug-in's editions of the shared dialog classes.
extern const pgx::AboutEdition kPanelcraftAbout;
extern const pgx::AppObserverEdition kPanelcraftAppObserver;

using PGXAlertDialogController = pgx::Editioned<pgx::PGXAlertDialogController, pgx::kPanelcraft>;
using PGXAlertDialogObserver = pgx::Editioned<pgx::PGXAlertDialogObserver, pgx::kPanelcraft>;
using PGXAlertDialogData = pgx::Editioned<pgx::PGXAlertDialogData, pgx::kPanelcraft>;
using PGXAboutBoxDialogController = pgx::Editioned<pgx::PGXAboutBoxDialogController, kPanelcraftAbout>;
using PGXAboutBoxDialogObserver = pgx::Editioned<pgx::PGXAboutBoxDialogObserver, kPanelcraftAbout>;
using PGXAppObserver = pgx::Editioned<pgx::PGXAppObserver, kPanelcraftAppObserver>;
