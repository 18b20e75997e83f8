/*
 * PGXLogFile keeps a log path built from a folder kind, a product folder and a file name, and
 * fReady says whether that path could be set. It appends time-stamped lines tagged with the
 * edition's version text and trims the file to its last lines. It also reads the file back as
 * lines and turns time stamps into hour differences. Appends and trims take one process-wide
 * mutex, and LogMessage builds a fresh PGXLogFile for each line.
 */
#include "shared/PGXLogFile.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/Platform.h"
#include "shared/SharedFiles.h"

namespace {

// One lock for every log file of the process: appends and trims never overlap. It is never
// destroyed, so that a line written by another thread while the process ends finds it whole.
std::mutex& LogMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::string StripSlashes(std::string s) {
    // Leading and trailing '/' and '\' are stripped, so "/Leafcraft/" joins as "Leafcraft" with
    // exactly one slash.
    auto isSep = [](char c) { return c == '/' || c == '\\'; };
    while (!s.empty() && isSep(s.front())) s.erase(s.begin());
    while (!s.empty() && isSep(s.back())) s.pop_back();
    return s;
}

// A fixed-position field read in base 10; something that is not a number reads as 0.
long Field(const std::string& text, std::size_t pos, std::size_t len) {
    if (pos >= text.size()) return 0;
    std::string part = text.substr(pos, len);
    // strtol reads only the leading digits ("7x" reads 7), and text with no digits reads 0.
    return std::strtol(part.c_str(), nullptr, 10);
}

}  // namespace

PGXLogFile::PGXLogFile(const pgx::Edition& edition, const std::string& fileName, int32 folderKind,
                       const std::string& productFolderName)
    : fEdition(&edition), fLineEnd("\r\n") {
    SetLogFilePath(fileName, folderKind, productFolderName, fLineEnd);
}

void PGXLogFile::SetLogFilePath(const std::string& fileName, int32 folderKind, const std::string& productFolderName,
                                const std::string& lineEnd) {
    // Cleared first, so any early return leaves the object unready; appends and trims then do
    // nothing.
    fReady = false;
    fLineEnd = lineEnd;
    std::string base;
    // Both local app data kinds use the same folder. kNoBaseFolder leaves base empty, so the path
    // starts at "/" plus the product folder; any other kind stays unready.
    if (folderKind == kLocalAppDataFolder || folderKind == kLocalAppDataFolder2) {
        auto local = platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData);
        if (!local) return;
        base = local->string();
    } else if (folderKind != kNoBaseFolder) {
        return;
    }
    if (!base.empty() && base.back() == '/') base.pop_back();
    std::string product = base + "/" + StripSlashes(productFolderName);
    std::error_code ec;
    std::filesystem::create_directories(product, ec);  // a failure shows when the file is opened
    fPath = product + "/" + fileName;
    fLogFile = IDFile(std::filesystem::path(fPath));
    fReady = true;
}

void PGXLogFile::AppendToLogFile(const std::string& message, bool startNew) {
    if (!fReady) return;
    std::string line = GetNowDateTimeStr();
    line += " [";
    line += pgx::LogVersionText(*fEdition);
    line += "_w] ";
    line += message;
    line += fLineEnd;
    // Only the write is locked; the line is built before the lock is taken.
    std::lock_guard<std::mutex> lock(LogMutex());
    platform::WriteTextModeFile(fPath, line, startNew);
}

int32 PGXLogFile::CleanLogFile(int32 mostLines, int32 linesToKeep) {
    if (!fReady) return 0;
    std::lock_guard<std::mutex> lock(LogMutex());
    std::error_code ec;
    // No file means nothing to trim.
    if (!std::filesystem::is_regular_file(fPath, ec)) return 0;
    std::uintmax_t size = std::filesystem::file_size(fPath, ec);
    // Error codes: -1 size unknown, -2 no memory, -3 short read, -4 failure of the CreateAside
    // step, -5 any other atomic write failure.
    if (ec) return -1;
    std::string bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return -2;
    } catch (const std::length_error&) {
        return -2;
    }
    if (!platform::ReadFileBytes(fPath, bytes) || bytes.size() < size) return -3;

    // One pass from the end, counting line feeds: the kept lines begin after the
    // (linesToKeep + 1)-th from the end (or at the start), and the file is trimmed only when
    // it has more than mostLines of them.
    const std::int64_t keep = linesToKeep < 0 ? 0 : linesToKeep;
    std::int64_t lines = 0;
    std::size_t from = 0;
    // The scan stops once the count passes max(mostLines, keep). Example: "a\nb\nc\n" with keep 1
    // and mostLines 1: the feed at 6 makes 1, the feed at 4 makes 2, so from = 4. Since 2 > 1,
    // only "c\n" is kept.
    for (std::size_t at = bytes.size(); at > 0 && lines <= std::max<std::int64_t>(mostLines, keep); --at) {
        // When fewer than keep + 1 feeds exist, from stays 0 and the whole text is kept.
        if (bytes[at - 1] == '\n' && ++lines == keep + 1) from = at;
    }
    if (lines <= mostLines) return 0;
    auto mode = std::filesystem::status(fPath, ec).permissions();
    // The file keeps its permission bits, or gets 0644 when they cannot be read.
    unsigned bits = ec ? 0644u : static_cast<unsigned>(mode) & 0777u;
    platform::AtomicWriteFailure failed{};
    if (!platform::WriteFileAtomic(fPath, std::string_view(bytes).substr(from), bits, &failed)) {
        return failed == platform::AtomicWriteFailure::CreateAside ? -4 : -5;
    }
    return 0;
}

int32 PGXLogFile::ReadTextFileLines(std::vector<std::string>& lines) const {
    std::string text;
    // Returns 1 when the file cannot be read or there is no line end; lines is replaced only on
    // success.
    if (!pgx::ReadTextFileUTF8(fPath, text)) return 1;
    if (fLineEnd.empty()) return 1;
    // The split uses only the first character of the line end. With "\r\n" the '\n' stays at the
    // start of the next piece, and text ending in the separator gives a final empty piece.
    const char sep = fLineEnd.front();
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    lines = std::move(pieces);
    return 0;
}

std::string PGXLogFile::GetNowDateTimeStr() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // An empty string is returned when the clock or the local time conversion fails.
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return {};
    char buf[64];
    // Gives 19 characters whose positions match the fields that ParseDateTimeStr reads.
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

int32 PGXLogFile::ParseDateTimeStr(const std::string& text, std::tm& out) {
    // The seconds field at 17 may be absent; Field then reads it as 0.
    if (text.size() < 17) return 1;
    long year = Field(text, 0, 4) - 1900;
    long month = Field(text, 5, 2) - 1;
    long day = Field(text, 8, 2);
    long hour = Field(text, 11, 2);
    long minute = Field(text, 14, 2);
    long second = Field(text, 17, 2);
    // Accepts years 1900 through 3000.
    if (year < 0 || year > 1100) return 1;
    if (month < 0 || month > 11) return 1;
    // Days 1 to 31 pass whatever the month; mktime normalizes an overflowing day.
    if (day - 1 < 0 || day - 1 > 30) return 1;
    if (hour < 0 || hour > 23) return 1;
    // A minute or second out of range reads as 0 instead of failing.
    if (minute < 0 || minute > 59) minute = 0;
    if (second < 0 || second > 59) second = 0;
    out.tm_year = static_cast<int>(year);
    out.tm_mon = static_cast<int>(month);
    out.tm_mday = static_cast<int>(day);
    out.tm_hour = static_cast<int>(hour);
    out.tm_min = static_cast<int>(minute);
    out.tm_sec = static_cast<int>(second);
    // A value of -1 lets mktime decide whether daylight saving time applies.
    out.tm_isdst = -1;
    return 0;
}

double PGXLogFile::GetHoursBetweenDateTimeStrs(const std::string& first, const std::string& second) {
    std::tm a{}, b{};
    // -1.0 when either string cannot be parsed.
    if (ParseDateTimeStr(first, a) != 0 || ParseDateTimeStr(second, b) != 0) return -1.0;
    std::time_t ta = std::mktime(&a);
    std::time_t tb = std::mktime(&b);
    // Seconds become hours: 5400 s gives 1.5. The result is negative when second lies before
    // first.
    return static_cast<double>(tb - ta) / 60.0 / 60.0;
}

namespace pgx {

void LogMessage(const Edition& edition, std::string message) {
    // Each call opens a fresh log object for the edition's log file in its product folder under
    // local app data, with "\r\n" line ends.
    PGXLogFile log(edition, edition.logFileName, PGXLogFile::kLocalAppDataFolder2, edition.productFolder);
    if (log.IsReady()) log.AppendToLogFile(message, false);
}

// The data version comes from DataVersionText for the same edition.
std::string LogVersionText(const Edition& edition) { return edition.VersionText(DataVersionText(edition)); }

}  // namespace pgx
