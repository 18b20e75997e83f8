// What the wall-art foundation tests share: the wall-art folders of a temporary home and the
// messages of the plug-in's log.
#pragma once

#include <string>
#include <vector>

#include "support/PlugInLog.h"
#include "support/TempHome.h"

namespace wallarttest {

inline std::filesystem::path SupportFolder(const testsupport::TempHome& home) {
    return home.LocalAppData() / "Panelcraft";
}

// The messages of the log's lines (without time stamp and version).
inline std::vector<std::string> LogMessages(const testsupport::TempHome& home) {
    return testsupport::LogFileMessages(SupportFolder(home) / "Panelcraft_2024.log");
}

}  // namespace wallarttest
