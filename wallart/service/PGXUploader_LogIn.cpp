// Log-in: the shared signed log-in request with the wall-art plug-in's texts and session data.
#include "shared/service/PGXLogInRequest.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/service/PGXUploader.h"

// Returns the shared signed log-in's result as it stands; fEnv.bookData may be empty or may give
// no session data, and the log-in then runs with no session data.
int32 PGXUploader::DoTolvaLogIn(std::string userName, std::string password, std::string* sessionID,
                                std::string* message, std::string* reply, std::string* curlText,
                                std::string* errorCode) {
    // Built on the first call and kept for the run, so every later log-in reuses the same texts.
    static const PGXLogInTexts kTexts = PGXPanelcraftLogInTexts();
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    PGXLogInSessionData session;
    // The session data is read only when the session has it; otherwise a null pointer is passed in
    // place of &session, so the shared log-in sees no session data at all.
    if (bookData) session = PGXLogInSessionDataOf(*bookData, bookData->GetLogInURL());
    return PGXDoSignedLogIn(fEnv, kTexts, bookData ? &session : nullptr, userName, password, sessionID,
                            message, reply, curlText, errorCode);
}

int64_t PGXUploader::GetNowEpochTimeSeconds(std::string* out) const {
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    // A missing bookData is only logged: the clock is still read, with a context built from a null
    // pointer.
    if (!bookData) Log("bookData is nil. [PGXUploader::GetNowEpochTimeSeconds]");
    return PGXRequestCore::GetNowEpochTimeSeconds(Context(bookData), out);
}
