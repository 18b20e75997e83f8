#pragma once

#include "book/foundation/PGXActionComponent.h"

// Runs the update handler for the project action; false when its environment is not set up.
bool PGXRunUpdateCheck(PGXActionComponent::UpdateCheckResult& result);
