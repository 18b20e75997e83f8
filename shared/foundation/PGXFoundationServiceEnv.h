// The part of a service client's environment that both plug-ins wire the same way, to the
// foundation bound to the plug-in: the log, the CA file, the Desktop markers, the clock and
// sleeps, the host's progress bar, the browser, chunk files and UUIDs. Each plug-in adds its
// session data, translations, alerts and usage events.
#pragma once

#include <functional>
#include <string>

#include "host/PMString.h"
#include "shared/service/PGXServiceEnv.h"

PGXServiceEnv PGXMakeFoundationServiceEnv();

// The alerts service clients name (PGXServiceEnv::alert), each the plug-in's own routine.
struct PGXServiceAlerts {
    void (*uploadSuccessful)(bool pageOpens);
    void (*noInternetConnection)(PMString detail);
    void (*unknownServerLogInError)();
    void (*unknownInternalLogInError)();
};

// Shows the named alert ("DoUploadSuccessfulAlert", "DoUploadSuccessfulNoPageAlert" (the same
// alert when no page address came), "DoNoInternetConnectionAlert" with no
// detail, "DoUnknownServerLoginErrorAlert", "DoUnknownInternalLoginErrorAlert"); any other
// name shows nothing.
std::function<void(const std::string&)> PGXServiceAlertByName(const PGXServiceAlerts& alerts);
