// The file an export writes, as a stdio stream: the bytes go to the atomic writer's file aside
// (".<name>.XXXXXX", locked while in use, its name short enough for any file name, and known
// to the sweep of interrupted writes), which is put in place only when whole.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Platform.h"

namespace host {

class ExportFile {
public:
    explicit ExportFile(const std::filesystem::path& out);
    // A file not committed leaves nothing aside (unless a crash hook stopped it, as a kill would).
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Null when the file aside could not be made.
    FILE* Stream() const { return fStream; }
    // Flushes the stream and puts the file in place; false when a write or a step failed.
    bool Commit();
    // Why the file could not be written, as the system said it of the call that failed
    // (": No space left on device"); empty when no call failed.
    std::string Reason() const;

private:
    platform::AtomicFileWriter fWriter;
    FILE* fStream = nullptr;
};

}  // namespace host
