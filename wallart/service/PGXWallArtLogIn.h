// Panelcraft's edition of the log-in procedures and the remembered log-in: its preferences,
// its session data's log-in record (with the code and message of a refused log-in), its
// alerts and its log-in request. The remembered password is the entry both plug-ins share.
#pragma once

#include <string>

#include "shared/login/PGXRememberedLogIn.h"
#include "shared/service/PGXServiceEnv.h"

class IPGXBookData;

// The edition that logs in through PGXUploader with env; record() answers the session data
// that env.bookData gives.
class PGXWallArtLogInEdition {
public:
    explicit PGXWallArtLogInEdition(const PGXServiceEnv& env);
    PGXWallArtLogInEdition(const PGXWallArtLogInEdition&) = delete;
    PGXWallArtLogInEdition& operator=(const PGXWallArtLogInEdition&) = delete;
    const PGXLogInEdition& Get() const { return fEdition; }

private:
    const PGXServiceEnv& fEnv;
    PGXLogInRecord fRecord;
    PGXLogInEdition fEdition;
    // The code of the last refusal, stored with its message.
    std::string fLastErrorCode;
};

// The record of the wall-art session data; errorCode is what a refusal's message is stored
// with.
PGXLogInRecord PGXMakeWallArtLogInRecord(IPGXBookData* bookData, const std::string* errorCode);

// The procedures with the running plug-in's edition. PGXDoLogInWithUserPass logs in with the
// session's log-in request: 0 when the service answered (logged in, or refused with its
// message in message), 1 when no log-in could be made (the user was told). PGXDoRememberedLogIn
// logs in with the remembered user name and password, if any: loggedIn tells whether it
// worked; the caller opens the log-in dialog when the result is not 0 or loggedIn stays false.
int32 PGXDoLogInWithUserPass(std::string* message);
int32 PGXDoRememberedLogIn(bool* loggedIn);
