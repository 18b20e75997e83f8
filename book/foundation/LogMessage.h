// Leafcraft's log: LogMessage appends one line to "Leafcraft_2024.log" in the support folder.
#pragma once

#include <string>

#include "shared/Edition.h"
#include "shared/PGXLogFile.h"

// The book plug-in's edition of the shared code.
inline const pgx::Edition& LeafcraftEdition() { return pgx::kLeafcraft; }

// One line to the book plug-in's log; callable from any thread. Nothing is reported when the
// line cannot be written.
void LogMessage(std::string message);
