/*
 * Builds the book plug-in's log-in edition. A PGXLogInRecord's callbacks each forward to one
 * IPGXBookData. A PGXBookLogInEdition reads and writes preferences through the prefs file, logs in
 * through PGXUploader, and builds its record afresh from the session's book data on each request.
 * The two procedures at the end run the shared log-in templates with this edition and
 * PGXMakeBookServiceEnv.
 */
#include "book/service/PGXBookLogIn.h"

#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXUploader.h"

// Every callback captures the raw pointer d, so the record can be used only while that book-data
// object lives. The message detail is stored as the last log-in user name.
PGXLogInRecord PGXMakeBookLogInRecord(IPGXBookData* d) {
    PGXLogInRecord r;
    r.getInfo = [d](std::string& u, std::string& p, std::string& s, bool& pending, bool& remember) {
        d->GetLogInInfo(u, p, s, pending, remember);
    };
    r.setCredentials = [d](const std::string& u, const std::string& p, bool rem) { d->SetLogInCredentials(u, p, rem); };
    r.setSession = [d](const std::string& u, const std::string& s) { d->SetLogInSession(u, s); };
    r.clearInfo = [d] { d->ClearLogInInfo(); };
    r.clearPending = [d] { d->ClearLogInPending(); };
    r.getMessage = [d] { return d->GetLogInMessage(); };
    r.setMessage = [d](const std::string& m) { d->SetLogInMessage(m); };
    r.clearMessage = [d] { d->ClearLogInMessage(); };
    r.setMessageDetail = [d](const std::string& u) { d->SetLastLogInUserName(u); };
    r.clearMessageDetail = [d] { d->ClearLastLogInUserName(); };
    r.getSessionID = [d] { return d->GetSessionID(); };
    return r;
}

// fEnv is a reference, so env must outlive the edition. doLogIn and record capture this, so a
// copied or moved edition would still call into the original object.
PGXBookLogInEdition::PGXBookLogInEdition(const PGXServiceEnv& env) : fEnv(env) {
    fEdition.log = env.log;
    fEdition.getPref = [](const std::string& k, std::string& v) { return PGXFileUtils::GetDataFromPrefsFile(k, v); };
    fEdition.setPref = [](const std::string& k, const std::string& v) { return PGXFileUtils::SetDataInPrefsFile(k, v); };
    // A fresh uploader is made for each attempt. The raw reply and the curl error text land in
    // locals and are dropped, so only the session and message reach the caller.
    fEdition.doLogIn = [this](const std::string& u, const std::string& p, std::string* s, std::string* m) {
        PGXUploader up(fEnv);
        std::string reply, curlText;
        return up.DoTolvaLogIn(u, p, s, m, &reply, &curlText);
    };
    fEdition.alert = env.alert;
    // Rebuilds fRecord on every call and returns its address, which stays valid until the next
    // call. Answers nullptr when env has no bookData callback or that callback yields no object.
    fEdition.record = [this]() -> PGXLogInRecord* {
        IPGXBookData* d = fEnv.bookData ? fEnv.bookData() : nullptr;
        if (!d) return nullptr;
        fRecord = PGXMakeBookLogInRecord(d);
        return &fRecord;
    };
}

int32 PGXDoLogInWithUserPass(std::string* message) {
    return PGXLogInWithUserPassThrough<PGXBookLogInEdition, &PGXMakeBookServiceEnv>(message);
}

int32 PGXDoRememberedLogIn(bool* loggedIn) {
    return PGXRememberedLogInThrough<PGXBookLogInEdition, &PGXMakeBookServiceEnv>(loggedIn);
}
