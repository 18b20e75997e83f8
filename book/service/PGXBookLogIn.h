// Leafcraft's edition of the log-in procedures and the remembered log-in: its preferences,
// its log-in request, its alerts and the session's IPGXBookData log-in record.
#pragma once

#include "shared/service/PGXServiceEnv.h"
#include "shared/login/PGXRememberedLogIn.h"

class IPGXBookData;

// The record of the session's book data (its message detail is the last log-in user name).
PGXLogInRecord PGXMakeBookLogInRecord(IPGXBookData* bookData);

// The edition that logs in through PGXUploader with env; record() answers the session's book
// data through env.bookData.
class PGXBookLogInEdition {
public:
    explicit PGXBookLogInEdition(const PGXServiceEnv& env);
    const PGXLogInEdition& Get() const { return fEdition; }

private:
    const PGXServiceEnv& fEnv;
    PGXLogInRecord fRecord;
    PGXLogInEdition fEdition;
};

// The procedures with the running plug-in's edition.
int32 PGXDoLogInWithUserPass(std::string* message);
int32 PGXDoRememberedLogIn(bool* loggedIn);
