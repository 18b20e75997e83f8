// The log-in procedures and the remembered log-in, the same for both plug-ins. The user name
// is remembered in the edition's preference "RememberMe", the password in the user's secret
// store under the registry-style entry both plug-ins share ("Software\Tolva\Plansmith",
// "RembData"), sealed for the user, never in clear text. The sealed value names the user it
// belongs to, so a kill between the two writes, or the other plug-in remembering another
// user, never pairs a user name with someone else's password.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The session's log-in record as the edition keeps it.
struct PGXLogInRecord {
    std::function<void(std::string& user, std::string& password, std::string& session, bool& pending,
                       bool& remember)> getInfo;
    std::function<void(const std::string& user, const std::string& password, bool remember)> setCredentials;
    std::function<void(const std::string& user, const std::string& session)> setSession;
    std::function<void()> clearInfo;
    std::function<void()> clearPending;
    std::function<std::string()> getMessage;
    std::function<void(const std::string&)> setMessage;
    std::function<void()> clearMessage;
    std::function<void(const std::string&)> setMessageDetail;
    std::function<void()> clearMessageDetail;
    std::function<std::string()> getSessionID;
};

// What differs between the editions, and the services the procedures call.
struct PGXLogInEdition {
    std::function<void(const std::string&)> log;
    // Preferences: 0 when read or written.
    std::function<int32_t(const std::string& key, std::string& value)> getPref;
    std::function<int32_t(const std::string& key, const std::string& value)> setPref;
    // The edition's log-in request (0: a reply was read; the session id tells whether it succeeded).
    std::function<int32_t(const std::string& user, const std::string& password, std::string* session,
                          std::string* message)> doLogIn;
    // "DoUnknownInternalLoginErrorAlert" or "DoUnknownServerLoginErrorAlert".
    std::function<void(const std::string& name)> alert;
    // The session's record; nothing when the session has none.
    std::function<PGXLogInRecord*()> record;
    std::string registryKey = "Software\\Tolva\\Plansmith";
    std::string registryValue = "RembData";
    size_t maxSealedBytes = 1024;
};

class PGXRememberedLogIn {
public:
    explicit PGXRememberedLogIn(const PGXLogInEdition& edition) : fEd(edition) {}

    int32_t ReadPassword(std::string* password);
    int32_t DeletePassword();
    int32_t WritePassword(const std::string& userName, const std::string& password);
    int32_t SavePassword(const std::string& password);
    int32_t UpdateAfterLogIn(const std::string& userName, const std::string& password, bool remember);

    // Runs the log-in with the record's credentials and keeps the outcome in the record.
    int32_t PGXDoLogInWithUserPass(std::string* message);
    // Logs in with the remembered credentials, if any; loggedIn tells the outcome.
    int32_t PGXDoRememberedLogIn(bool* loggedIn);

private:
    // The remembered password when it belongs to the remembered user name; bare tells that
    // the store still holds the older layout (the password alone).
    int32_t ReadRemembered(std::string* password, bool* bare);
    void Log(const std::string& line) const {
        if (fEd.log) fEd.log(line);
    }
    const PGXLogInEdition& fEd;
};

// The two log-ins a plug-in offers, each through its log-in edition (LogInEdition, made over
// the service environment MakeEnv answers, whose Get() is the PGXLogInEdition).
template <class LogInEdition, auto MakeEnv>
int32_t PGXLogInWithUserPassThrough(std::string* message) {
    const auto env = MakeEnv();
    LogInEdition edition(env);
    return PGXRememberedLogIn(edition.Get()).PGXDoLogInWithUserPass(message);
}
template <class LogInEdition, auto MakeEnv>
int32_t PGXRememberedLogInThrough(bool* loggedIn) {
    const auto env = MakeEnv();
    LogInEdition edition(env);
    return PGXRememberedLogIn(edition.Get()).PGXDoRememberedLogIn(loggedIn);
}
