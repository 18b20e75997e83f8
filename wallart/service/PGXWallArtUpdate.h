// The wall-art plug-in's update handling: the shared update handler with the wall-art edition,
// its rules, its session data and its alerts; the update decision of the project action; the
// offer of a fresh data folder when a data file is missing; and the download a script that
// fails its check asks for.
#pragma once

#include "host/IDFile.h"
#include "shared/foundation/PGXMenuActionSteps.h"
#include "shared/update/PGXUpdateHandler.h"

// The environment of PGXUpdateHandler() in the wall-art plug-in.
PGXUpdateEnv PGXMakeWallArtUpdateEnv();

// The project action's update decision: a handler reads the feed, then GetIsUserUpdating.
// False when the session has no session data (the decision cannot run).
bool PGXRunWallArtUpdateCheck(pgx::UpdateCheckResult& result);
bool PGXRunWallArtUpdateCheck(const PGXUpdateEnv& env, pgx::UpdateCheckResult& result);

// The recovery of a missing data-folder file (after it was logged): the offer, the download
// with one handler for every try, the retry question, or the folder of ours that the download
// could not make or write, told with the system's reason. 1 only when a fresh folder still
// lacks the file.
int32 PGXWallArtRecoverMissingDataFile(const IDFile& file, bool& downloadAttempted, bool& freshDataFolder);
// The same with the questions, the alert and environment given (the plug-in's alerts and its
// own environment above).
int32 PGXWallArtRecoverMissingDataFile(const PGXUpdateEnv& env, bool (*wantToUpdate)(), bool (*tryAgain)(),
                                       void (*folderUnusable)(const pgx::FolderFailure&), const IDFile& file,
                                       bool& downloadAttempted, bool& freshDataFolder);

// A fresh data folder for a script that failed its check: 0 when one was installed.
int32 PGXWallArtDownloadDataFolder();

// Binds the above to the wall-art foundation and menu action (start-up calls it).
void PGXConnectWallArtUpdates();
