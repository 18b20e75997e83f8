// The plug-ins' log file. LogMessage appends one line, "<local time> [<version>_w] <message>",
// each line ending in CR CR LF on disk (CR LF written through a text-mode stream). Lines from
// several threads never mix: each is written whole, under one process-wide lock, in one write.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "shared/Edition.h"

class PGXLogFile {
public:
    // Folder kinds: 1 and 2 are the local application data folder, 0 no base folder; any
    // other kind leaves the object not ready.
    enum { kNoBaseFolder = 0, kLocalAppDataFolder = 1, kLocalAppDataFolder2 = 2 };

    PGXLogFile(const pgx::Edition& edition, const std::string& fileName, int32 folderKind,
               const std::string& productFolderName);

    void SetLogFilePath(const std::string& fileName, int32 folderKind, const std::string& productFolderName,
                        const std::string& lineEnd);
    bool IsReady() const { return fReady; }
    const IDFile& GetLogFile() const { return fLogFile; }
    const std::string& GetLogFilePath() const { return fPath; }

    // Opens the file (appending, or emptying it first when startNew is set), writes one line
    // and closes it. Nothing is reported when the line cannot be written.
    void AppendToLogFile(const std::string& message, bool startNew);

    // Keeps the last linesToKeep lines when the file has more than mostLines lines. The file is
    // rewritten aside and renamed into place, so a failed trim leaves the log as it was.
    // 0: nothing to do, or trimmed (also when the file is missing); -1 the end of the file
    // cannot be reached; -2 no memory; -3 short read; -4 the new file cannot be made; -5 it
    // cannot be written or put in place.
    int32 CleanLogFile(int32 mostLines, int32 linesToKeep);

    // The file's text (UTF-8, read in text mode) split at every CR, empty pieces kept.
    // 0 on success; 1 when the file cannot be read (lines untouched).
    int32 ReadTextFileLines(std::vector<std::string>& lines) const;

    // Local time now, "%Y-%m-%d %H:%M:%S"; empty when the clock cannot be converted.
    static std::string GetNowDateTimeStr();
    // Reads the fixed positions of "%Y-%m-%d %H:%M:%S" into the six date and time fields and
    // leaves daylight saving to the C library (tm_isdst = -1). 0, or 1 for a value out of range.
    static int32 ParseDateTimeStr(const std::string& text, std::tm& out);
    // Hours from the first local time to the second; -1.0 when either does not parse.
    static double GetHoursBetweenDateTimeStrs(const std::string& first, const std::string& second);

private:
    const pgx::Edition* fEdition;
    bool fReady = false;
    IDFile fLogFile;
    std::string fPath;
    std::string fLineEnd;
};

namespace pgx {

// Appends one line to the edition's log file (kind 2, the edition's product folder).
void LogMessage(const Edition& edition, std::string message);

// The version text as the log line carries it: plug-in version, "d", data version. Reads the
// data folder's version file without writing any log line.
std::string LogVersionText(const Edition& edition);

}  // namespace pgx
