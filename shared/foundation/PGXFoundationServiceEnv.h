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

// The alerts a service client shows, each the plug-in's own routine.
struct PGXServiceAlerts {
    void (*uploadSuccessful)(PGXUploadSuccess how, PMString pageURL);
    void (*noInternetConnection)(PMString detail);
    void (*unknownServerLogInError)();
    void (*unknownInternalLogInError)();
    // The files could not be prepared for upload: this folder could not be made, for this error.
    void (*filesNotPrepared)(const std::string& folder, int error) = nullptr;
};

// Shows the named alert ("DoNoInternetConnectionAlert" with no detail,
// "DoUnknownServerLoginErrorAlert", "DoUnknownInternalLoginErrorAlert"); any other name shows
// nothing.
std::function<void(const std::string&)> PGXServiceAlertByName(const PGXServiceAlerts& alerts);
// Points env's alerts (by name, and the upload-successful alert with the page's address as
// the caller's text) at the plug-in's routines.
void PGXSetServiceAlerts(PGXServiceEnv& env, const PGXServiceAlerts& alerts);
