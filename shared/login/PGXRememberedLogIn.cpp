#include "shared/login/PGXRememberedLogIn.h"

#include "platform/SecretStore.h"

int32_t PGXRememberedLogIn::ReadPassword(std::string* password) {
    std::string user;
    if (!fEd.getPref || fEd.getPref("RememberMe", user) != 0) return 1;
    if (user.empty()) return 0;
    std::string secret;
    if (!platform::SecretRead(fEd.registryKey, fEd.registryValue, secret, fEd.maxSealedBytes, fEd.log)) return 1;
    if (password) password->swap(secret);
    return 0;
}

int32_t PGXRememberedLogIn::DeletePassword() {
    return platform::SecretDelete(fEd.registryKey, fEd.registryValue, fEd.log) ? 0 : 1;
}

int32_t PGXRememberedLogIn::WritePassword(const std::string& userName, const std::string& password) {
    if (!platform::SecretWrite(fEd.registryKey, fEd.registryValue, password, fEd.log)) {
        if (fEd.setPref) fEd.setPref("RememberMe", "");
        return 1;
    }
    return fEd.setPref && fEd.setPref("RememberMe", userName) == 0 ? 0 : 1;
}

int32_t PGXRememberedLogIn::SavePassword(const std::string& password) {
    std::string user;
    if (!fEd.getPref || fEd.getPref("RememberMe", user) != 0) return 1;
    return WritePassword(user, password);
}

int32_t PGXRememberedLogIn::UpdateAfterLogIn(const std::string& userName, const std::string& password, bool remember) {
    std::string stored;
    if (!fEd.getPref || fEd.getPref("RememberMe", stored) != 0) return 1;
    if (remember) {
        if (stored == userName) {
            std::string old;
            // An old entry that cannot be read (missing, damaged, sealed by another key) is
            // replaced: the password just used is stored.
            if (ReadPassword(&old) == 0 && old == password) return 0;
            return SavePassword(password);
        }
        if (DeletePassword() != 0) return 1;
        if (userName.empty() || password.empty()) return 0;
        return WritePassword(userName, password);
    }
    if (DeletePassword() != 0) return 1;
    return fEd.setPref && fEd.setPref("RememberMe", "") == 0 ? 0 : 1;
}

int32_t PGXRememberedLogIn::PGXDoLogInWithUserPass(std::string* messageOut) {
    PGXLogInRecord* rec = fEd.record ? fEd.record() : nullptr;
    if (!rec) return 1;
    std::string user, password, session;
    bool pending = false, remember = false;
    rec->getInfo(user, password, session, pending, remember);
    std::string message;
    session.clear();
    const int32_t code = fEd.doLogIn ? fEd.doLogIn(user, password, &session, &message) : -1;
    if (code != 0) {
        if (fEd.alert) fEd.alert("DoUnknownInternalLoginErrorAlert");
        return 1;
    }
    if (!session.empty()) {
        rec->setSession(user, session);
        rec->clearMessage();
        rec->clearMessageDetail();
        UpdateAfterLogIn(user, password, remember);
        return 0;
    }
    if (message.empty()) {
        rec->clearMessage();
        rec->clearMessageDetail();
        rec->clearInfo();
        if (fEd.alert) fEd.alert("DoUnknownServerLoginErrorAlert");
        return 1;
    }
    if (messageOut) *messageOut = message;
    rec->setMessage(message);
    rec->setMessageDetail(user);
    return 0;
}

int32_t PGXRememberedLogIn::PGXDoRememberedLogIn(bool* loggedIn) {
    bool local = false;
    if (!loggedIn) loggedIn = &local;
    *loggedIn = false;
    PGXLogInRecord* rec = fEd.record ? fEd.record() : nullptr;
    if (!rec) return 1;
    std::string user, password;
    if (fEd.getPref && fEd.getPref("RememberMe", user) == 0 && !user.empty() && ReadPassword(&password) == 0 &&
        !password.empty()) {
        rec->setCredentials(user, password, true);
        std::string message;
        if (PGXDoLogInWithUserPass(&message) != 0) return 1;
    } else {
        user.clear();
        password.clear();
    }
    if (!rec->getSessionID().empty()) {
        *loggedIn = true;
        UpdateAfterLogIn(user, password, true);
    }
    return 0;
}
