// Steps of the plug-ins' start-up and shut-down that both take alike, for the bound edition.
#pragma once

namespace pgx {

// A log of more than 20000 lines keeps its last 10000; a failure is logged and start-up goes on.
void TrimLogAtStartup();
// Attaches the application observer (interface prefix + 4 of the application); nothing when
// either is missing.
void AttachAppObserverAtStartup();
// Shut-down: uninstalls the usage-event idle task (nothing at all happens without it), ends
// the usage-event manager after stopping and joining its sending run, then cleans up libcurl
// (unless a run that would not end still uses it).
void ShutDownServices();

}  // namespace pgx
