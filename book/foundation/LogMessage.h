// Leafcraft's log: LogMessage appends one line to "Leafcraft_2024.log" in the support folder.
#pragma once

#include <string>

#include "shared/Edition.h"
#include "shared/PGXLogFile.h"
#include "shared/foundation/PGXFoundation.h"

// The book plug-in's edition of the shared code.
inline const pgx::Edition& LeafcraftEdition() { return pgx::kLeafcraft; }
