// Leafcraft's stateless file, path, text and environment helpers. Every operation is
// static and derives its paths anew on each call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/FileUtils.h"
#include "host/IDFile.h"
#include "host/PMString.h"

class PGXAnalyticsEventsMgr;

class PGXFileUtils {
public:
    // --- Folder layout and paths ---------------------------------------------------------

    // --- Preferences file ----------------------------------------------------------------

    // --- Versions, locales and environment ---------------------------------------------

    // --- Text, number and date conversions -----------------------------------------------

    // --- Chunk files ---------------------------------------------------------------------

    // --- Legacy support files ------------------------------------------------------------

    // --- File and path helpers -----------------------------------------------------------

    // --- Data-folder scripts -------------------------------------------------------------

    // --- Document template id ------------------------------------------------------------

    // --- Script-based dialog -------------------------------------------------------------

    // --- Update-feed lookups -------------------------------------------------------------

    // --- PDF export preset ---------------------------------------------------------------

    // --- Usage events and HTTP error reporting -------------------------------------------
};
