// The messages of a plug-in's log file (each line without its time stamp and version).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace testsupport {

inline std::vector<std::string> LogFileMessages(const std::filesystem::path& logFile) {
    std::string bytes = ReadFile(logFile);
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

}  // namespace testsupport
