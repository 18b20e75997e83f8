// The part of a service client's environment that both plug-ins wire the same way, to the
// foundation bound to the plug-in: the log, the CA file, the Desktop markers, the clock and
// sleeps, the host's progress bar, the browser, chunk files and UUIDs. Each plug-in adds its
// session data, translations, alerts and usage events.
#pragma once

#include "shared/service/PGXServiceEnv.h"

PGXServiceEnv PGXMakeFoundationServiceEnv();
