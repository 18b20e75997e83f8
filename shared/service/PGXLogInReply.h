// The service's answer to a log-in: "api_session"/"id" with the session id, or
// "errors"/"error" with an optional "code" attribute and an optional "message" text.
#pragma once

#include <string>

struct PGXLogInReply {
    bool wellFormed = false;   // the text is well-formed XML
    std::string sessionID;     // "api_session"/"id" text (empty when none)
    bool hasError = false;     // an "errors"/"error" element exists
    bool hasCode = false;
    std::string code;          // its "code" attribute
    bool hasMessage = false;   // "errors"/"error"/"message" has a text
    std::string message;

    static PGXLogInReply Parse(const std::string& xml);
};
