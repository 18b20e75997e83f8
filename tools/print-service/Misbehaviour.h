// Switches that make one endpoint of the stand-in misbehave on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace printservice {

struct Misbehaviour {
    int status = 0;                   // answer this HTTP status instead (0: the endpoint's own)
    int delayMs = 0;                  // wait before answering
    int64_t stallAfter = -1;          // send this many body bytes, then hang until released
    int64_t closeAfter = -1;          // send this many body bytes, then close the connection
    bool emptyBody = false;           // answer with an empty body
    bool malformedBody = false;       // answer with a broken body (cut in half, garbage appended)
    bool wrongSignature = false;      // companions: sign something else
    int64_t dateSkewSeconds = 0;      // "Date" header this far from the real clock
    bool noDate = false;              // no "Date" header at all
    bool badDate = false;             // a "Date" header that does not read as a date
    int times = -1;                   // applies to this many requests, then clears (-1: always)

    // JSON object with the keys status, delay_ms, stall_after, close_after, empty, malformed,
    // wrong_signature, date_skew, no_date, bad_date, times. Nothing when the text is no such object.
    static std::optional<Misbehaviour> FromJSON(const std::string& json);
};

}  // namespace printservice
