// The signed log-in request of both plug-ins: POST the user name and password to the service's
// log-in endpoint, read the session id or the refusal, and, when the reply holds neither,
// measure the service's clock against the reply's Date header and try once more with the
// measured offset when the clocks are 5 seconds or more apart. A reply without a Date header,
// or with one that does not read as a date, gives no second try. What differs between the
// plug-ins (translation keys, how a refusal's message is shown, the trace marker) is a
// PGXLogInTexts value; the session data is reached through PGXLogInSessionData.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shared/service/PGXServiceEnv.h"

// What the log-in reads and writes of the plug-in's session data.
struct PGXLogInSessionData {
    std::string logInURL;
    std::string validateHTTPS;
    std::function<int64_t()> getServerTimeOffset;
    std::function<void(int64_t)> setServerTimeOffset;
};

namespace pgx {
class IPGXSessionData;
}
// The log-in's view of the session's data: its log-in address, the certificate check and the
// service's clock offset.
PGXLogInSessionData PGXLogInSessionDataOf(pgx::IPGXSessionData& data, std::string logInURL);

struct PGXLogInTexts {
    // The generic failure message ("<prefix>kUnknownLoginFailure").
    std::string unknownFailureKey;
    // Set: a refusal coded "login.invalid" with a message text shows this key's translation
    // and any other refusal the generic one. Empty: the service's own message is shown.
    std::string userPassInvalidKey;
    // Desktop marker file that switches on the request's trace in the log.
    std::string traceMarkerFile;
    // The result when no transfer handle can be made.
    int32_t noHandleResult = -1;
};

PGXLogInTexts PGXLeafcraftLogInTexts();
PGXLogInTexts PGXPanelcraftLogInTexts();

// 0: a reply was read (logged in when sessionID is not empty; otherwise message says why);
// -1: the transfer failed (curlText holds libcurl's text); 2: the reply was not XML;
// 42: no session data (nothing sent). reply, curlText and errorCode may be null; errorCode
// receives the refusal's code attribute.
int32_t PGXDoSignedLogIn(const PGXServiceEnv& env, const PGXLogInTexts& texts,
                         const PGXLogInSessionData* session, const std::string& userName,
                         const std::string& password, std::string* sessionID, std::string* message,
                         std::string* reply, std::string* curlText, std::string* errorCode = nullptr);

// A log line with the request secrets and the session id of a log-in reply ("<id>...</id>")
// masked.
std::string PGXMaskLogInLine(const std::string& line);
