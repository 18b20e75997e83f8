/*
 * Builds the texts of time, identity and environment that the plug-ins write: local times with
 * their UTC offset, random UUIDs, and locale, language and system names from numeric ids. The time
 * and UUID helpers take the edition only to log a failed system call through LogMessage and then
 * return empty text; the others are lookups with a fallback for unknown ids.
 */
#include "shared/PGXTextUtils.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "platform/Platform.h"
#include "shared/PGXLogFile.h"

namespace pgx {

// Example: 19800 seconds east is 330 minutes, "+05:30"; -12600 is 210 minutes, "-03:30". Seconds
// short of a whole minute are dropped.
std::string FormatUTCOffset(long secondsEast) {
    char sign = secondsEast < 0 ? '-' : '+';
    long total = std::labs(secondsEast) / 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, (total / 60) % 100, total % 60);
    return buf;
}

std::string ISO8601TimeStr(const Edition& edition, std::int64_t instant) {
    std::time_t t = instant < 0 ? std::time(nullptr) : static_cast<std::time_t>(instant);
    std::tm local{};
    char buf[64];
    std::size_t n = 0;
    // time returns -1 on failure, so that value is never converted; strftime returning 0 counts as
    // a failed conversion too.
    if (t != static_cast<std::time_t>(-1) && localtime_r(&t, &local) != nullptr) {
        n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    }
    if (n == 0) {
        LogMessage(edition, "could not convert calendar time to local time in PGXFileUtils::GetISO8601TimeStr().");
        return {};
    }
    // The offset in force at that instant, so that a time across a daylight-saving change is right.
    std::string offset = FormatUTCOffset(local.tm_gmtoff);
    if (offset.size() != 6) offset = "-00:00";
    return std::string(buf, n) + offset;
}

std::string UTCOffsetStr(const Edition& edition) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
        LogMessage(edition, "could not convert calendar time to local time in PGXFileUtils::GetUTCOffsetStr().");
        return {};
    }
    return FormatUTCOffset(local.tm_gmtoff);
}

std::string CreateUUIDString(const Edition& edition) {
    unsigned char b[16];
    if (!platform::RandomBytes(b, sizeof b)) {
        LogMessage(edition, "getrandom failed in PGXFileUtils::CreateUUIDString().");
        return {};
    }
    // Sets the version nibble to 4 and the top two variant bits to binary 10, as RFC 4122 requires
    // of a random UUID; the other 122 bits stay random.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char text[37];
    // Two hex digits per byte in groups of 4, 2, 2, 2 and 6 bytes give 32 digits and 4 hyphens, 36
    // characters; the 37th byte takes snprintf's terminator.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return std::string(text, 36);
}

std::string LocaleCodeFromLanguageID(std::int32_t languageID) {
    static const char* const kCodes[] = {
        "N/A",  "enUS", "enGB", "deDE", "frFR", "jaJP", "esES", "ptBR", "svSE", "daDK", "nlNL", "itIT", "N/A",
        "fiFI", "elGR", "csCZ", "plPL", "hrHR", "huHU", "ruRU", "skSK", "N/A",  "trTR", "roRO", "bgBG", "beBY",
        "etEE", "lvLV", "ltLT", "N/A",  "ukUA", "heIL", "arAE", "zhCN", "zhTW", "koKR", "taIN", "thTH", "viVN",
    };
    // The id indexes the table directly, so 3 gives "deDE"; ids past either end and the table's
    // own "N/A" entries give the same "N/A".
    if (languageID < 0 || languageID >= static_cast<std::int32_t>(std::size(kCodes))) return "N/A";
    return kCodes[languageID];
}

std::string AppLocaleFromLanguageID(std::int32_t languageID) {
    // Normalising first folds ids 39 and 40 into 1, which, like every id without a case here,
    // gives "enUS".
    switch (NormalisedLanguageID(languageID)) {
        case 3: return "deDE";
        case 4: return "frFR";
        case 6: return "esES";
        case 7: return "ptBR";
        case 10: return "nlNL";
        case 11: return "itIT";
        default: return "enUS";
    }
}

std::string OSVersionText(std::int32_t major, std::int32_t minor) {
    std::string name = "N/A";
    if (major == 5) {
        name = minor == 0 ? "2000" : minor == 1 ? "XP" : minor == 2 ? "XP Pro x64" : "Version N/A";
    } else if (major == 6) {
        name = minor == 0 ? "Vista" : minor == 1 ? "7" : minor == 2 ? "8" : minor == 3 ? "8.1" : "Version N/A";
    } else if (major == 10) {
        name = "10";
    }
    return "Windows " + name + " (64 Bit)";
}

std::string UILanguageCode(std::int32_t uiLanguageId) {
    switch (uiLanguageId) {
        case 3: return "de";
        case 4: return "fr";
        case 6: return "es";
        case 7: return "pt";
        case 10: return "nl";
        case 11: return "it";
        default: return "en";
    }
}


// Example: "a\r\nb\rc\n" becomes "a\nb\nc\n": the LF after a CR is skipped and a lone LF is kept.
std::string NormalizeLineEnds(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            out += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

}  // namespace pgx
