#include "shared/login/PGXRememberedLogIn.h"

#include <string_view>

#include "platform/Hex.h"
#include "platform/SecretStore.h"

namespace {

// The sealed value: a mark, the user name in hex, a separator and the password's bytes. The
// store takes text, so no zero bytes. Values written before held the bare password.
constexpr std::string_view kPairMark = "\x01pair\x01";

std::string PackPair(const std::string& user, const std::string& password) {
    return std::string(kPairMark) + platform::HexEncode(user) + "\x01" + password;
}

// False for a value in the older layout (the bare password).
bool UnpackPair(const std::string& value, std::string& user, std::string& password) {
    if (value.compare(0, kPairMark.size(), kPairMark) != 0) return false;
    const size_t sep = value.find('\x01', kPairMark.size());
    if (sep == std::string::npos ||
        !platform::HexDecode(std::string_view(value).substr(kPairMark.size(), sep - kPairMark.size()), user))
        return false;
    password = value.substr(sep + 1);
    return true;
}

}  // namespace

int32_t PGXRememberedLogIn::ReadRemembered(std::string* password, bool* bare) {
    std::string user;
    if (!fEd.getPref || fEd.getPref("RememberMe", user) != 0) return 1;
    if (user.empty()) return 0;
    std::string secret;
    if (!platform::SecretRead(fEd.registryKey, fEd.registryValue, secret, fEd.maxSealedBytes, fEd.log)) return 1;
    std::string owner, pairPassword;
    const bool pair = UnpackPair(secret, owner, pairPassword);
    if (bare) *bare = !pair;
    if (pair) {
        // Another user's password (a save cut short, or the other plug-in's user) is not ours.
        if (owner != user) {
            Log("The remembered password belongs to another user name and is not used.");
            return 1;
        }
        secret.swap(pairPassword);
    }
    if (password) password->swap(secret);
    return 0;
}

int32_t PGXRememberedLogIn::ReadPassword(std::string* password) { return ReadRemembered(password, nullptr); }

int32_t PGXRememberedLogIn::DeletePassword() {
    return platform::SecretDelete(fEd.registryKey, fEd.registryValue, fEd.log) ? 0 : 1;
}

int32_t PGXRememberedLogIn::WritePassword(const std::string& userName, const std::string& password) {
    // The pair first: until the user name follows, a reader sees a password of another user
    // name, which it does not use.
    if (!platform::SecretWrite(fEd.registryKey, fEd.registryValue, PackPair(userName, password), fEd.log)) {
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
            // A value in the older layout is written again as a pair.
            bool bare = false;
            if (ReadRemembered(&old, &bare) == 0 && old == password && !bare) return 0;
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
