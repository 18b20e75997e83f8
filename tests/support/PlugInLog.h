// A plug-in's support folder in a temporary home and the messages of its log file (each line
// without its time stamp and version). The plug-in is named by its folder ("Leafcraft",
// "Panelcraft"); its log is "<name>_2024.log" in that folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace testsupport {

// keepLineBreaks: a message that runs over several lines keeps them as "\n" (the log writes
// "\r\n" inside a message); otherwise the message is as written.
inline std::vector<std::string> LogFileMessages(const std::filesystem::path& logFile,
                                                bool keepLineBreaks = false) {
    std::string bytes = ReadFile(logFile);
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        std::size_t at = line.find("_w] ");
        messages.push_back(at == std::string::npos ? line : line.substr(at + 4));
        if (keepLineBreaks) {
            std::string& m = messages.back();
            for (std::size_t cr; (cr = m.find("\r\n")) != std::string::npos;) m.erase(cr, 1);
        }
        start = end + 3;
    }
    return messages;
}

inline std::filesystem::path PlugInSupportFolder(const TempHome& home, const std::string& plugIn) {
    return home.LocalAppData() / plugIn;
}

inline std::filesystem::path PlugInLogFile(const std::filesystem::path& supportFolder,
                                           const std::string& plugIn) {
    return supportFolder / (plugIn + "_2024.log");
}

inline std::vector<std::string> PlugInLogMessages(const TempHome& home, const std::string& plugIn) {
    return LogFileMessages(PlugInLogFile(PlugInSupportFolder(home, plugIn), plugIn));
}

// The same for one plug-in fixed at compile time, so that a plug-in's test kit can give them
// short names: inline constexpr auto SupportFolder = &testsupport::SupportFolderOf<kName>;
template <const char* PlugIn>
std::filesystem::path SupportFolderOf(const TempHome& home) {
    return PlugInSupportFolder(home, PlugIn);
}
template <const char* PlugIn>
std::vector<std::string> LogMessagesOf(const TempHome& home) {
    return PlugInLogMessages(home, PlugIn);
}

}  // namespace testsupport
