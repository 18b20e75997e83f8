/*
 * Connects the wall-art session data to the shared log-in procedures. The record's callbacks read
 * and write the user name, password, session ID, remember choice and refusal message through the
 * session data. The edition supplies preferences, alerts and the log-in request. A log-in made
 * through the edition stores the refusal code in the edition, and the record's setMessage reads
 * that code back when the message is stored, so the code and the message stay paired.
 */
#include "wallart/service/PGXWallArtLogIn.h"

#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/service/PGXUploader.h"

// Every callback captures the raw pointer d, so the record is usable only while that session data
// lives. errorCode is read when setMessage runs, not when the record is built, so setMessage
// stores the code from the latest log-in.
PGXLogInRecord PGXMakeWallArtLogInRecord(IPGXBookData* d, const std::string* errorCode) {
    PGXLogInRecord r;
    r.getInfo = [d](std::string& u, std::string& p, std::string& s, bool& pending, bool& remember) {
        d->GetLogInInfo(u, p, s, pending, remember);
    };
    r.setCredentials = [d](const std::string& u, const std::string& p, bool rem) {
        d->SetLogInRequest(u, p, rem);
    };
    r.setSession = [d](const std::string& u, const std::string& s) { d->SetLoggedIn(u, s); };
    r.clearInfo = [d] { d->LogOut(); };
    r.clearPending = [d] { d->ClearLogInRequest(); };
    r.getMessage = [d] { return d->GetLogInErrorMessage(); };
    r.setMessage = [d, errorCode](const std::string& m) {
        // The code is stored before the message; a null errorCode stores an empty code.
        d->SetLogInErrorCode(errorCode ? *errorCode : std::string());
        d->SetLogInErrorMessage(m);
    };
    r.clearMessage = [d] {
        d->ClearLogInErrorCode();
        d->ClearLogInErrorMessage();
    };
    // The wall-art record keeps no user name beside a refusal.
    r.setMessageDetail = [](const std::string&) {};
    r.clearMessageDetail = [] {};
    // Reads the whole log-in info and keeps only the session ID.
    r.getSessionID = [d] {
        std::string u, p, s;
        bool pending = false, remember = false;
        d->GetLogInInfo(u, p, s, pending, remember);
        return s;
    };
    return r;
}

PGXWallArtLogInEdition::PGXWallArtLogInEdition(const PGXServiceEnv& env) : fEnv(env) {
    fEdition.log = env.log;
    fEdition.getPref = [](const std::string& k, std::string& v) {
        return PGXFileUtils::GetDataFromPrefsFile(k, v);
    };
    fEdition.setPref = [](const std::string& k, const std::string& v) {
        return PGXFileUtils::SetDataInPrefsFile(k, v);
    };
    // Each log-in makes a fresh uploader on the stack. The reply and transfer texts are dropped,
    // and a refusal's code lands in fLastErrorCode for the record's setMessage.
    fEdition.doLogIn = [this](const std::string& u, const std::string& p, std::string* s, std::string* m) {
        PGXUploader up(fEnv);
        std::string reply, curlText;
        return up.DoTolvaLogIn(u, p, s, m, &reply, &curlText, &fLastErrorCode);
    };
    fEdition.alert = env.alert;
    // Rebuilds fRecord on every call from the current session data, so the pointer it returns
    // always refers to this edition's own member. It returns nullptr when the session has no data.
    fEdition.record = [this]() -> PGXLogInRecord* {
        IPGXBookData* d = fEnv.bookData ? fEnv.bookData() : nullptr;
        if (!d) return nullptr;
        fRecord = PGXMakeWallArtLogInRecord(d, &fLastErrorCode);
        return &fRecord;
    };
}

// The shared procedure builds its edition from the wall-art service environment.
int32 PGXDoLogInWithUserPass(std::string* message) {
    return PGXLogInWithUserPassThrough<PGXWallArtLogInEdition, &PGXMakeWallArtServiceEnv>(message);
}

int32 PGXDoRememberedLogIn(bool* loggedIn) {
    return PGXRememberedLogInThrough<PGXWallArtLogInEdition, &PGXMakeWallArtServiceEnv>(loggedIn);
}
