// The update handler's environment as far as the shared foundation knows it, for the plug-in
// whose foundation is bound (its edition, folders, logs, versions, UI language, CA file,
// request error report, host progress bar and desktop opener). The plug-in adds its session
// data, its alerts and questions, and its rules.
#pragma once

#include "shared/update/PGXUpdateEnv.h"

PGXUpdateEnv PGXMakeFoundationUpdateEnv();
