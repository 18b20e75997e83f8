// What the wall-art foundation tests share: the wall-art folders of a temporary home and the
// messages of the plug-in's log.
#pragma once

#include <string>
#include <vector>

#include "support/TempHome.h"

namespace wallarttest {

inline std::filesystem::path SupportFolder(const testsupport::TempHome& home) {
    return home.LocalAppData() / "Panelcraft";
}

// The messages of the log's lines (without time stamp and version).
inline std::vector<std::string> LogMessages(const testsupport::TempHome& home) {
    std::string bytes = testsupport::ReadFile(SupportFolder(home) / "Panelcraft_2024.log");
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        std::size_t at = line.find("_w] ");
        messages.push_back(at == std::string::npos ? line : line.substr(at + 4));
        start = end + 3;
    }
    return messages;
}

}  // namespace wallarttest
