// What the foundation tests share: a temporary home with the book plug-in's folders, and
// the messages of the plug-in's log.
#pragma once

#include <string>
#include <vector>

#include "support/PlugInLog.h"
#include "support/TempHome.h"

namespace foundationtest {

inline std::filesystem::path SupportFolder(const testsupport::TempHome& home) {
    return home.LocalAppData() / "Leafcraft";
}

// The messages of the log's lines (without time stamp and version).
inline std::vector<std::string> LogMessages(const testsupport::TempHome& home) {
    return testsupport::LogFileMessages(SupportFolder(home) / "Leafcraft_2024.log");
}

}  // namespace foundationtest
