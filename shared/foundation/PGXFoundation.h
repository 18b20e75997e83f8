// What the shared foundation takes from the plug-in it is linked into: the plug-in's Edition
// and the few services of the plug-in's own layers that shared code calls (its session data,
// its alerts, its usage-event texts). Each plug-in library binds its own once, before the
// host calls anything; every plug-in library carries its own copy of this code, so two
// plug-ins in one process never see each other's binding.
#pragma once

#include <string>

#include "host/IDFile.h"
#include "host/PMString.h"
#include "shared/Edition.h"

struct PGXEventsEdition;

namespace pgx {

struct FoundationBinding {
    const Edition* edition = &kLeafcraft;
    // The usage-event texts of the plug-in (the foundation fills the services).
    PGXEventsEdition (*eventsTexts)() = nullptr;
    // The usage-event endpoint of the session data; empty: the built-in default.
    std::string (*eventsURL)() = nullptr;
    // The no-internet alert with the caller's detail.
    void (*noInternetAlert)(const PMString& detail) = nullptr;
    // The user name of the session data's log-in record.
    std::string (*loggedInUserName)() = nullptr;
    // Whether the session has the plug-in's session data.
    bool (*hasSessionData)() = nullptr;
    // The help link that the debug URL override file set in the session data; nullptr: none.
    std::string (*helpURLOverride)() = nullptr;
    // The recovery of a missing data-folder file (PGXFileUtils::HandleTolvaDataFileMissing);
    // nullptr: a missing file is left missing.
    int32 (*dataFileMissing)(const IDFile& file, bool* downloadAttempted, bool* freshDataFolder) = nullptr;
    // What a script that fails its check asks and shows: the "update data files?" question
    // (true: download), the updater's error with its code, the bad-data alert, and the
    // download of a fresh data folder (0 when one was installed; nullptr counts as failed).
    bool (*wantToUpdateDataFiles)() = nullptr;
    void (*updaterUnexpectedError)(const std::string& errorCode) = nullptr;
    void (*failedOperationDueToBadData)() = nullptr;
    int32 (*downloadDataFolder)() = nullptr;
    // The usage event sent when a certificate check fails ("LKF_SSL_Error" in the book plug-in).
    const char* sslErrorEventName = "LKF_SSL_Error";
};

// Binds the plug-in's foundation; returns true so that a header can bind from a static
// initializer. The last binding counts.
bool BindFoundation(const FoundationBinding& binding);
const FoundationBinding& Foundation();
inline const Edition& FoundationEdition() { return *Foundation().edition; }

}  // namespace pgx

// One line to the plug-in's log; callable from any thread. Nothing is reported when the line
// cannot be written.
void LogMessage(std::string message);
