// Log-in: POST username and password, read the session id or the refusal, and measure the
// service clock when the reply holds neither.
#include <cstdlib>

#include "book/data/IPGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/request/PGXRequestErrors.h"
#include "shared/service/PGXLogInReply.h"

namespace {
const char kWhere[] = " [PGXUploader::DoTolvaLogIn]";
}

int32 PGXUploader::DoTolvaLogIn(std::string userName, std::string password, std::string* sessionID,
                                std::string* message, std::string* reply, std::string* curlText) {
    std::string localSession, localMessage;
    if (!sessionID) sessionID = &localSession;
    if (!message) message = &localMessage;
    sessionID->clear();
    message->clear();
    if (reply) reply->clear();
    if (curlText) curlText->clear();

    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log("bookData is nil. [PGXUploader::DoTolvaLogIn()]");
        return 42;
    }
    bookData->SetServerTimeOffset(0);
    const PGXRequestContext ctx = Context(bookData);
    const bool trace = fEnv.debugFileExists && fEnv.debugFileExists("debug_pgx_log_curl_login.txt");
    int64_t measuredOffset = 0;

    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) Log("Trying second login with time adjusted." + std::string(kWhere));
        std::string user, pass;
        if (!EscapeForURL(userName, user)) {
            Log("EncodeURIComponent() failed for username.");
            user.clear();
        }
        if (!EscapeForURL(password, pass)) {
            Log("EncodeURIComponent() failed for password.");
            pass.clear();
        }
        if (attempt == 1) {
            Log("First login attempt failed." + std::string(kWhere));
            bookData->SetServerTimeOffset(measuredOffset);
            Log("Adjusting computer's time value by " + std::to_string(measuredOffset) +
                " seconds to match server's time." + kWhere);
        } else {
            bookData->SetServerTimeOffset(0);
        }
        std::string apiKey, sig;
        EscapeForURL(fEnv.secrets.apiKey, apiKey);
        EscapeForURL(Signature(ctx), sig);
        const std::string url = bookData->GetLoginURL() + "?api_key=" + apiKey + "&sig=" + sig;
        const std::string body = "username=" + user + "&password=" + pass;
        const std::string urlLine = "URL: " + url;
        const std::string paramsLine = "Post Params: username=" + user + "&password=*********";

        PGXCurlHandle curl = PGXMakeCurlHandle();
        if (!curl) {
            Log("Could not initialize cURL." + std::string(kWhere));
            *message = Translate("0x16f100kUnknownLoginFailure");
            return -1;
        }
        std::string replyText, dateText;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        if (trace) {
            curl_easy_setopt(curl.get(), CURLOPT_DEBUGFUNCTION, &PGXRequestCore::LibcurlTraceCallback);
            curl_easy_setopt(curl.get(), CURLOPT_DEBUGDATA, &ctx);
            curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 1L);
        }
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
        PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::DoTolvaLogIn");
        curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteStringCallback);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &replyText);
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &PGXRequestCore::DateHeaderCallback);
        curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &dateText);
        const CURLcode rc = curl_easy_perform(curl.get());
        curl.reset();

        if (rc != CURLE_OK) {
            if (rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT) {
                Alert("DoNoInternetConnectionAlert");
            }
            if (pgxservice::IsTLSError(rc)) Log("Curl SSL failed in PGXUploader::DoTolvaLogIn().");
            const std::string text = curl_easy_strerror(rc);
            if (curlText) *curlText = text;
            Log("Login failed due to a cURL error: " + pgxservice::Quoted(text) + " (error = " +
                std::to_string(static_cast<int>(rc)) + ")." + kWhere);
            Log(urlLine + kWhere);
            LogAsIs(paramsLine + kWhere);
            *message = Translate("0x16f100kUnknownLoginFailure");
            return -1;
        }
        if (reply) *reply = replyText;
        const PGXLogInReply parsed = PGXLogInReply::Parse(replyText);
        if (!parsed.wellFormed) {
            Log(urlLine);
            LogAsIs(paramsLine);
            Log("Error parsing the following login result as XML [PGXUploader::DoTolvaLogIn]:");
            Log(replyText);
            *message = Translate("0x16f100kUnknownLoginFailure");
            return 2;
        }
        if (!parsed.sessionID.empty()) {
            *sessionID = parsed.sessionID;
            return 0;
        }
        if (parsed.hasError) {
            if (parsed.hasCode && parsed.code == "login.invalid") {
                Log("Login failed. " + pgxservice::Quoted("login.invalid") +
                    " found in code attribute in login reply XML error node [PGXUploader::DoTolvaLogIn].");
                *message = Translate("0x16f100kLoginUserPassInvalid");
            } else if (parsed.hasCode) {
                Log("Found an error node with a code attribute value of " + pgxservice::Quoted(parsed.code) +
                    " [PGXUploader::DoTolvaLogIn].");
            }
            if (parsed.hasMessage) {
                if (!(parsed.hasCode && parsed.code == "login.invalid")) {
                    *message = Translate("0x16f100kUnknownLoginFailure");
                }
                Log("Login error message is " + pgxservice::Quoted(parsed.message) + ". [PGXUploader::DoTolvaLogIn].");
            } else {
                Log("Unknown login failure." + std::string(kWhere));
                *message = Translate("0x16f100kUnknownLoginFailure");
            }
            Log("Login error not a time issue because we found an error node. No time adjust attempt made. "
                "[PGXUploader::DoTolvaLogIn].");
            return 0;
        }
        *message = Translate("0x16f100kUnknownLoginFailure");
        Log("Found no session ID or <error> node in the following login reply XML [PGXUploader::DoTolvaLogIn]:");
        Log(replyText);
        if (attempt == 1) return 0;
        // The clock is measured only against a Date header that could be read.
        const int64_t serverTime = PGXRequestCore::GetEpochTimeSecondsFromDateStr(dateText);
        if (dateText.empty() || serverTime < 0) {
            Log("No readable Date header in the login reply. No second login try made." + std::string(kWhere));
            return 0;
        }
        const int64_t localTime = PGXRequestCore::GetNowEpochTimeSeconds(ctx);
        const int64_t diff = serverTime - localTime;
        if (std::llabs(diff) < 5) {
            Log("Computer and sever time are within 5 seconds of each other. No second login try necessary." +
                std::string(kWhere));
            return 0;
        }
        measuredOffset = diff;
    }
    return 0;
}
