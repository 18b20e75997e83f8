// Log-in: the shared signed log-in request with the book plug-in's texts and session data.
#include "book/data/IPGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/service/PGXLogInRequest.h"

int32 PGXUploader::DoTolvaLogIn(std::string userName, std::string password, std::string* sessionID,
                                std::string* message, std::string* reply, std::string* curlText) {
    static const PGXLogInTexts kTexts = PGXLeafcraftLogInTexts();
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    PGXLogInSessionData session;
    if (bookData) {
        session.logInURL = bookData->GetLoginURL();
        session.validateHTTPS = bookData->GetValidateHTTPS();
        session.getServerTimeOffset = [bookData] {
            return static_cast<int64_t>(bookData->GetServerTimeOffset());
        };
        session.setServerTimeOffset = [bookData](int64_t s) { bookData->SetServerTimeOffset(s); };
    }
    return PGXDoSignedLogIn(fEnv, kTexts, bookData ? &session : nullptr, std::move(userName),
                            std::move(password), sessionID, message, reply, curlText);
}
