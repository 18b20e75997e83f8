// Texts of time, identity and environment that both plug-ins write the same way.
#pragma once

#include <cstdint>
#include <string>

#include "shared/Edition.h"

namespace pgx {

// "+HH:MM" or "-HH:MM" for an offset east of UTC in seconds.
std::string FormatUTCOffset(long secondsEast);
// "%Y-%m-%dT%H:%M:%S" local time of the instant (seconds since 1970 UTC; negative: now)
// followed by the UTC offset in force at that instant. Empty, with a log line, when the
// time cannot be converted.
std::string ISO8601TimeStr(const Edition& edition, std::int64_t instant);
// The UTC offset now; empty, with a log line, when the time cannot be converted.
std::string UTCOffsetStr(const Edition& edition);
// A random version-4 UUID as 36 lower-case characters; empty, with a log line, when the
// system gives no random bytes.
std::string CreateUUIDString(const Edition& edition);

// Four-letter locale code of a host user-interface language id ("N/A" for ids not listed).
std::string LocaleCodeFromLanguageID(std::int32_t languageID);
// The language of the plug-ins' own texts for a host language id (ids 39 and 40 are English).
std::string AppLocaleFromLanguageID(std::int32_t languageID);
// Ids 39 and 40 stand for English (1).
inline std::int32_t NormalisedLanguageID(std::int32_t id) { return (id == 39 || id == 40) ? 1 : id; }
// "Windows <name> (64 Bit)" for a system major and minor version.
std::string OSVersionText(std::int32_t major, std::int32_t minor);
// The two-letter code of a UI language ID as the service's feeds take it: "de", "fr", "es",
// "pt", "nl", "it"; "en" for every other ID.
std::string UILanguageCode(std::int32_t uiLanguageId);

// Line ends as the XML library reads a file: CR LF and a lone CR become LF.
std::string NormalizeLineEnds(const std::string& bytes);

}  // namespace pgx
