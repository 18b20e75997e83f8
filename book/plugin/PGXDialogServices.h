// What the plug-in connects at start-up between its alert routines and the code that shows
// alerts through tables of its own (the update handler, the data-folder scripts), and the
// project action's update check.
#pragma once

#include "book/foundation/PGXActionComponent.h"

// Runs the update handler for the project action; false when its environment is not set up.
bool PGXRunUpdateCheck(PGXActionComponent::UpdateCheckResult& result);

// Points the update handler's alerts and questions at the alert catalogue, the script
// routines' ones too (where nothing else was set), and gives the project action its update
// check and tree-node selection.
void PGXConnectDialogServices();
