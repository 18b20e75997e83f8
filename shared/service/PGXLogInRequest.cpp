/*
 * Runs the signed log-in of either plug-in: LogInRun pairs the environment's optional callbacks
 * with fallbacks, PGXDoSignedLogIn builds one libcurl POST per attempt and reads its reply through
 * PGXLogInReply, and the session's server time offset is set to 0 before the first attempt and to
 * the measured clock difference before the second. The request context reads the clock and the
 * offset through lambdas, so each attempt's signature uses the offset set just before it. Log
 * lines pass through PGXMaskLogInLine, except the parameter line, whose password is already
 * starred.
 */
#include "shared/service/PGXLogInRequest.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "shared/Edition.h"
#include "shared/IPGXSessionData.h"
#include "shared/request/PGXRequestErrors.h"
#include "shared/service/PGXLogInReply.h"

namespace {

const char kWhere[] = " [PGXUploader::DoTolvaLogIn]";

class LogInRun {
public:
    LogInRun(const PGXServiceEnv& env, const PGXLogInTexts& texts) : fEnv(env), fTexts(texts) {}

    // Masks the api_key, sig, session_id and password values and any <id> text before the line
    // reaches the log; without a log function the line is dropped.
    void Log(const std::string& line) const {
        if (fEnv.log) fEnv.log(PGXMaskLogInLine(line));
    }
    // Lines that hold no secret as they are (the password shown as "*********").
    void LogAsIs(const std::string& line) const {
        if (fEnv.log) fEnv.log(line);
    }
    // Without a translate function the key itself is returned, so the messages then hold
    // translation keys.
    std::string Translate(const std::string& key) const { return fEnv.translate ? fEnv.translate(key) : key; }
    std::string Generic() const { return Translate(fTexts.unknownFailureKey); }
    void Alert(const std::string& name) const {
        if (fEnv.alert) fEnv.alert(name);
    }
    // Falls back to the system clock when the environment gives no clock.
    int64_t Now() const { return fEnv.now ? fEnv.now() : static_cast<int64_t>(std::time(nullptr)); }

    // Percent-encodes with libcurl: empty text gives an empty out and true without calling it, a
    // failed escape gives an empty out and false, and the escaped copy is freed with curl_free
    // once copied into out.
    static bool Escape(const std::string& text, std::string& out) {
        out.clear();
        if (text.empty()) return true;
        char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
        if (!e) return false;
        out = e;
        curl_free(e);
        return true;
    }

private:
    // Held by reference: a LogInRun must not outlive the env and texts it was built from; here it
    // lives only within one PGXDoSignedLogIn call.
    const PGXServiceEnv& fEnv;
    const PGXLogInTexts& fTexts;
};

}  // namespace

// Leafcraft shows its own text for a login.invalid refusal and reports a missing transfer handle
// as a transfer failure (-1).
PGXLogInTexts PGXLeafcraftLogInTexts() {
    PGXLogInTexts t;
    t.unknownFailureKey = pgx::kLeafcraft.StringKey("UnknownLoginFailure");
    t.userPassInvalidKey = pgx::kLeafcraft.StringKey("LoginUserPassInvalid");
    t.traceMarkerFile = "debug_pgx_log_curl_login.txt";
    t.noHandleResult = -1;
    return t;
}

// Panelcraft leaves userPassInvalidKey empty, so the service's own refusal message is shown, and
// reports a missing handle as a reply that is not XML (2).
PGXLogInTexts PGXPanelcraftLogInTexts() {
    PGXLogInTexts t;
    t.unknownFailureKey = pgx::kPanelcraft.StringKey("UnknownLoginFailure");
    t.traceMarkerFile = "debug_KVRN_log_curl_login.txt";
    t.noHandleResult = 2;
    return t;
}

// Masks the request secrets first, then the text between each <id> and the next </id>; the search
// resumes one past the last <id>, and "</id>" never contains "<id>", so each tag is masked once.
// An <id> without a closing tag ends the masking there. Example: "<id>abc</id>" becomes
// "<id><OMITTED></id>".
std::string PGXMaskLogInLine(const std::string& line) {
    std::string masked = PGXRequestCore::MaskSecrets(line);
    for (size_t at = masked.find("<id>"); at != std::string::npos; at = masked.find("<id>", at + 1)) {
        const size_t end = masked.find("</id>", at);
        if (end == std::string::npos) break;
        masked.replace(at + 4, end - at - 4, "<OMITTED>");
    }
    return masked;
}

// All outputs are cleared first, so on every return they stay empty unless set; a null sessionID
// or message is pointed at a local so the body can write them unconditionally.
int32_t PGXDoSignedLogIn(const PGXServiceEnv& env, const PGXLogInTexts& texts,
                         const PGXLogInSessionData* session, const std::string& userName,
                         const std::string& password, std::string* sessionID, std::string* message,
                         std::string* reply, std::string* curlText, std::string* errorCode) {
    const LogInRun run(env, texts);
    std::string localSession, localMessage;
    if (!sessionID) sessionID = &localSession;
    if (!message) message = &localMessage;
    sessionID->clear();
    message->clear();
    if (reply) reply->clear();
    if (curlText) curlText->clear();
    if (errorCode) errorCode->clear();

    // Returns before anything is sent or the offset is touched.
    if (!session) {
        run.Log("bookData is nil. [PGXUploader::DoTolvaLogIn()]");
        return 42;
    }
    auto setOffset = [session](int64_t s) {
        if (session->setServerTimeOffset) session->setServerTimeOffset(s);
    };
    setOffset(0);
    PGXRequestContext ctx;
    ctx.log = [&run](const std::string& l) { run.Log(l); };
    ctx.caFile = env.caFile ? env.caFile() : std::string();
    ctx.validateHTTPS = session->validateHTTPS;
    ctx.debugProxy = env.debugProxy ? env.debugProxy() : std::string();
    // Read through the session at each call, so the offset set before an attempt is the one
    // BuildRequestSignature signs with.
    ctx.serverTimeOffset = [session] {
        return session->getServerTimeOffset ? session->getServerTimeOffset() : int64_t{0};
    };
    ctx.now = [&run] { return run.Now(); };
    // The trace is chosen once, by the presence of the plug-in's marker file, for both attempts.
    const bool trace = env.debugFileExists && env.debugFileExists(texts.traceMarkerFile);
    int64_t measuredOffset = 0;

    // At most two passes; only a well-formed reply with neither a session id nor an error, plus a
    // Date header 5 or more seconds off, reaches the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) run.Log("Trying second login with time adjusted." + std::string(kWhere));
        std::string user, pass;
        if (!LogInRun::Escape(userName, user)) run.Log("EncodeURIComponent() failed for username.");
        if (!LogInRun::Escape(password, pass)) run.Log("EncodeURIComponent() failed for password.");
        if (attempt == 1) {
            run.Log("First login attempt failed." + std::string(kWhere));
            setOffset(measuredOffset);
            run.Log("Adjusting computer's time value by " + std::to_string(measuredOffset) +
                    " seconds to match server's time." + kWhere);
        } else {
            setOffset(0);
        }
        // The signature hashes key, signing value and service time (local clock plus the offset
        // just set); both go into the query string escaped.
        std::string apiKey, sig;
        LogInRun::Escape(env.secrets.apiKey, apiKey);
        LogInRun::Escape(
            PGXRequestCore::BuildRequestSignature(env.secrets.apiKey, env.secrets.signingValue, ctx), sig);
        const std::string url = session->logInURL + "?api_key=" + apiKey + "&sig=" + sig;
        const std::string body = "username=" + user + "&password=" + pass;
        const std::string urlLine = "URL: " + url;
        // Only this log copy stars the password, which is why it is logged with LogAsIs; the real
        // body goes to libcurl alone.
        const std::string paramsLine = "Post Params: username=" + user + "&password=*********";

        std::string replyText, dateText;
        PGXCurlHandle curl = PGXMakeCurlHandle();
        if (!curl) {
            run.Log("Could not initialize cURL." + std::string(kWhere));
            *message = run.Generic();
            // Here the failure is logged like a reply that is not XML; replyText is still empty,
            // so the last line logs an empty text.
            if (texts.noHandleResult == 2) {
                // Told as a reply that is not XML: the empty reply.
                run.Log(urlLine);
                run.LogAsIs(paramsLine);
                run.Log("Error parsing the following login result as XML [PGXUploader::DoTolvaLogIn]:");
                run.Log(replyText);
            }
            return texts.noHandleResult;
        }
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        if (trace) {
            curl_easy_setopt(curl.get(), CURLOPT_DEBUGFUNCTION, &PGXRequestCore::LibcurlTraceCallback);
            // The trace callback gets the request context, whose log runs each line through the
            // log-in masking.
            curl_easy_setopt(curl.get(), CURLOPT_DEBUGDATA, &ctx);
            curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 1L);
        }
        // CURLOPT_POSTFIELDS keeps only the pointer, so body must stay alive until
        // curl_easy_perform returns, as it does within this pass.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
        PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::DoTolvaLogIn");
        curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
        // Headers stay out of replyText; the header callback keeps only the Date value, in
        // dateText.
        curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteStringCallback);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &replyText);
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &PGXRequestCore::DateHeaderCallback);
        curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &dateText);
        const CURLcode rc = curl_easy_perform(curl.get());
        // The handle is released right after the transfer, so no return path below has to clean it
        // up.
        curl.reset();

        // Any transfer error ends the log-in with -1 and no second attempt; name and connect
        // failures also raise the no-connection alert.
        if (rc != CURLE_OK) {
            if (rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_RESOLVE_HOST ||
                rc == CURLE_COULDNT_CONNECT) {
                run.Alert("DoNoInternetConnectionAlert");
            }
            if (pgxservice::IsTLSError(rc)) run.Log("Curl SSL failed in PGXUploader::DoTolvaLogIn().");
            const std::string text = curl_easy_strerror(rc);
            if (curlText) *curlText = text;
            run.Log("Login failed due to a cURL error: " + pgxservice::Quoted(text) +
                    " (error = " + std::to_string(static_cast<int>(rc)) + ")." + kWhere);
            run.Log(urlLine + kWhere);
            run.LogAsIs(paramsLine + kWhere);
            *message = run.Generic();
            return -1;
        }
        // The raw reply is handed out before parsing, so the caller gets it even when it is not
        // XML.
        if (reply) *reply = replyText;
        const PGXLogInReply parsed = PGXLogInReply::Parse(replyText);
        if (!parsed.wellFormed) {
            run.Log(urlLine);
            run.LogAsIs(paramsLine);
            run.Log("Error parsing the following login result as XML [PGXUploader::DoTolvaLogIn]:");
            run.Log(replyText);
            *message = run.Generic();
            return 2;
        }
        // A session id wins over an error element in the same reply.
        if (!parsed.sessionID.empty()) {
            *sessionID = parsed.sessionID;
            return 0;
        }
        // An error element is a definite refusal: result 0 without a second attempt, since the
        // clock is not taken as the cause.
        if (parsed.hasError) {
            const bool invalid = parsed.hasCode && parsed.code == "login.invalid";
            if (errorCode && parsed.hasCode) *errorCode = parsed.code;
            if (invalid) {
                run.Log(
                    "Login failed. " + pgxservice::Quoted("login.invalid") +
                    " found in code attribute in login reply XML error node [PGXUploader::DoTolvaLogIn].");
            } else if (parsed.hasCode) {
                run.Log("Found an error node with a code attribute value of " +
                        pgxservice::Quoted(parsed.code) + " [PGXUploader::DoTolvaLogIn].");
            }
            // Without a message text the generic failure is shown, whatever the code.
            if (parsed.hasMessage) {
                if (texts.userPassInvalidKey.empty()) {
                    *message = parsed.message;
                } else {
                    *message = invalid ? run.Translate(texts.userPassInvalidKey) : run.Generic();
                }
                run.Log("Login error message is " + pgxservice::Quoted(parsed.message) +
                        ". [PGXUploader::DoTolvaLogIn].");
            } else {
                run.Log("Unknown login failure." + std::string(kWhere));
                *message = run.Generic();
            }
            run.Log(
                "Login error not a time issue because we found an error node. No time adjust attempt made. "
                "[PGXUploader::DoTolvaLogIn].");
            return 0;
        }
        *message = run.Generic();
        run.Log(
            "Found no session ID or <error> node in the following login reply XML "
            "[PGXUploader::DoTolvaLogIn]:");
        run.Log(replyText);
        // On the second pass a reply with neither id nor error ends the log-in without another
        // clock check.
        if (attempt == 1) return 0;
        // The clock is measured only against a Date header that could be read.
        const int64_t serverTime = PGXRequestCore::GetEpochTimeSecondsFromDateStr(dateText);
        if (dateText.empty() || serverTime < 0) {
            run.Log("No readable Date header in the login reply. No second login try made." +
                    std::string(kWhere));
            return 0;
        }
        const int64_t localTime = PGXRequestCore::GetNowEpochTimeSeconds(ctx);
        const int64_t diff = serverTime - localTime;
        // llabs makes a local clock that is fast or slow count alike; differences under 5 seconds
        // end the log-in here.
        if (std::llabs(diff) < 5) {
            run.Log(
                "Computer and sever time are within 5 seconds of each other. No second login try necessary." +
                std::string(kWhere));
            return 0;
        }
        measuredOffset = diff;
    }
    return 0;
}

// The lambdas capture data by reference, so data must outlive the returned value while it is used;
// validateHTTPS is copied once, at this call.
PGXLogInSessionData PGXLogInSessionDataOf(pgx::IPGXSessionData& data, std::string logInURL) {
    PGXLogInSessionData session;
    session.logInURL = std::move(logInURL);
    session.validateHTTPS = data.GetValidateHTTPS();
    session.getServerTimeOffset = [&data] { return static_cast<int64_t>(data.GetServerTimeOffset()); };
    session.setServerTimeOffset = [&data](int64_t s) { data.SetServerTimeOffset(s); };
    return session;
}
