// Log-in: the shared signed log-in request with the book plug-in's texts and session data.
#include "book/data/IPGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/service/PGXLogInRequest.h"

// Session data is built only when book data is available; otherwise null is passed. The log-in
// texts are built once, on the first call, and reused. The result code and all output strings come
// straight from PGXDoSignedLogIn.
int32 PGXUploader::DoTolvaLogIn(std::string userName, std::string password, std::string* sessionID,
                                std::string* message, std::string* reply, std::string* curlText) {
    static const PGXLogInTexts kTexts = PGXLeafcraftLogInTexts();
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    PGXLogInSessionData session;
    if (bookData) session = PGXLogInSessionDataOf(*bookData, bookData->GetLoginURL());
    return PGXDoSignedLogIn(fEnv, kTexts, bookData ? &session : nullptr, userName, password, sessionID,
                            message, reply, curlText);
}
