/*
 * Checks how remembered log-ins are stored, read and used, by driving PGXRememberedLogIn through a
 * log-in edition whose callbacks the fixture fills in. The record callbacks keep user, password,
 * session and the pending and remember flags in fixture fields. Preferences live in an in-memory
 * map that can be made to fail, and the log-in request is scripted by reply code, session and
 * message. Passwords go through the platform secret store under kKey and the value "RembData", and
 * Stored() reads that entry back in either layout so rows can compare plain strings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Hex.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "shared/login/PGXRememberedLogIn.h"
#include "support/TempHome.h"

namespace {

// Store key under which the remembered password is kept; every read and write below pairs it with
// the value name "RembData".
const char kKey[] = "Software\\Tolva\\Plansmith";

// An in-memory log-in record and preferences, and a scripted log-in request.
class RememberedLogInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test runs against the encrypted-file store; TearDown puts the automatic choice
        // back.
        platform::SetSecretStoreForTesting(platform::SecretStoreKind::EncryptedFile);
        fRec.getInfo = [this](std::string& u, std::string& p, std::string& s, bool& pending, bool& remember) {
            u = fUser;
            p = fPassword;
            s = fSession;
            pending = fPending;
            remember = fRemember;
        };
        // Setting credentials mirrors a fresh form entry: the session is dropped and pending is
        // raised until a log-in resolves it.
        fRec.setCredentials = [this](const std::string& u, const std::string& p, bool r) {
            fUser = u;
            fPassword = p;
            fRemember = r;
            fSession.clear();
            fPending = true;
        };
        // A granted session replaces the password in the record and clears both flags.
        fRec.setSession = [this](const std::string& u, const std::string& s) {
            fUser = u;
            fSession = s;
            fPassword.clear();
            fPending = fRemember = false;
        };
        fRec.clearInfo = [this] {
            fUser.clear();
            fPassword.clear();
            fSession.clear();
            fPending = fRemember = false;
        };
        fRec.clearPending = [this] { fPending = false; };
        fRec.getMessage = [this] { return fMessage; };
        fRec.setMessage = [this](const std::string& m) { fMessage = m; };
        fRec.clearMessage = [this] { fMessage.clear(); };
        fRec.setMessageDetail = [this](const std::string& d) { fDetail = d; };
        fRec.clearMessageDetail = [this] { fDetail.clear(); };
        fRec.getSessionID = [this] { return fSession; };

        fEd.log = [this](const std::string& l) { fLog.push_back(l); };
        // When fPrefsBroken is set, a return of 1 stands for a failing preferences layer;
        // otherwise a missing key reads as empty, because operator[] inserts it.
        fEd.getPref = [this](const std::string& k, std::string& v) {
            if (fPrefsBroken) return 1;
            v = fPrefs[k];
            return 0;
        };
        fEd.setPref = [this](const std::string& k, const std::string& v) {
            if (fPrefsBroken) return 1;
            fPrefs[k] = v;
            return 0;
        };
        // Each request is logged as "user/password" so tests can see what was sent, and it answers
        // with the scripted session, message and code.
        fEd.doLogIn = [this](const std::string& u, const std::string& p, std::string* s, std::string* m) {
            fRequests.push_back(u + "/" + p);
            *s = fReplySession;
            *m = fReplyMessage;
            return fReplyCode;
        };
        fEd.alert = [this](const std::string& a) { fAlerts.push_back(a); };
        // Clearing fHaveRecord makes the edition report no log-in record at all.
        fEd.record = [this] { return fHaveRecord ? &fRec : nullptr; };
    }
    void TearDown() override { platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic); }

    // The stored password in either layout (the bare password, or the pair naming its user);
    // "<other user>" when the pair names another user than "RememberMe".
    std::string Stored() {
        std::string p;
        if (!platform::SecretRead(kKey, "RembData", p)) return "<none>";
        const std::string mark = "\x01pair\x01";
        if (p.rfind(mark, 0) != 0) return p;
        // A pair is the mark, the owner's name in hex, a \x01, then the password; a missing
        // separator or bad hex gives "<damaged>". A pair naming "ann" with RememberMe "ann" yields
        // the text after the separator.
        const size_t sep = p.find('\x01', mark.size());
        std::string owner;
        if (sep == std::string::npos || !platform::HexDecode(p.substr(mark.size(), sep - mark.size()), owner))
            return "<damaged>";
        return owner == fPrefs["RememberMe"] ? p.substr(sep + 1) : "<other user>";
    }
    void Remember(const std::string& user, const std::string& password) {
        fPrefs["RememberMe"] = user;
        // Writes the bare password directly, which is the older layout with no owner.
        ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", password));
    }

    testsupport::TempHome fHome;
    PGXLogInRecord fRec;
    PGXLogInEdition fEd;
    std::string fUser, fPassword, fSession, fMessage, fDetail;
    bool fPending = false, fRemember = false, fHaveRecord = true, fPrefsBroken = false;
    std::map<std::string, std::string> fPrefs;
    std::vector<std::string> fLog, fAlerts, fRequests;
    std::string fReplySession, fReplyMessage;
    int32_t fReplyCode = 0;
};

TEST_F(RememberedLogInTest, UpdateAfterLogInRows) {
    struct Row {
        const char* name;
        std::string storedUser;
        std::string storedPassword;  // "<none>": no entry; "<damaged>": sealed bytes changed
        std::string user, password;
        bool remember;
        int32_t result;
        std::string rememberMe;     // afterwards
        std::string entry;          // afterwards
    };
    const std::vector<Row> rows = {
        {"same user, same password", "ann", "pw", "ann", "pw", true, 0, "ann", "pw"},
        {"same user, new password", "ann", "old", "ann", "new", true, 0, "ann", "new"},
        {"same user, entry missing: stored anyway", "ann", "<none>", "ann", "pw", true, 0, "ann", "pw"},
        {"same user, entry damaged: stored anyway", "ann", "<damaged>", "ann", "pw", true, 0, "ann", "pw"},
        {"other user", "ann", "pw", "bob", "bpw", true, 0, "bob", "bpw"},
        {"first time", "", "<none>", "bob", "bpw", true, 0, "bob", "bpw"},
        {"other user, empty password", "ann", "pw", "bob", "", true, 0, "ann", "<none>"},
        {"check box off", "ann", "pw", "ann", "pw", false, 0, "", "<none>"},
    };
    for (const auto& r : rows) {
        // Each row starts with no entry, then sets the stored user and builds the entry the row
        // names.
        platform::SecretDelete(kKey, "RembData");
        fPrefs["RememberMe"] = r.storedUser;
        if (r.storedPassword == "<damaged>") {
            // For a damaged entry, "x" is sealed, the lowest bit of the last raw byte is flipped,
            // and the bytes are written back so the entry no longer opens.
            ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", "x"));
            std::string sealed;
            ASSERT_TRUE(platform::RegistryGet(kKey, "RembData", sealed));
            sealed.back() ^= 1;
            ASSERT_TRUE(platform::RegistrySet(kKey, "RembData", sealed));
        } else if (r.storedPassword != "<none>") {
            ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", r.storedPassword));
        }
        // A new PGXRememberedLogIn for each row keeps rows from sharing any state it holds.
        PGXRememberedLogIn rl(fEd);
        EXPECT_EQ(rl.UpdateAfterLogIn(r.user, r.password, r.remember), r.result) << r.name;
        EXPECT_EQ(fPrefs["RememberMe"], r.rememberMe) << r.name;
        EXPECT_EQ(Stored(), r.entry) << r.name;
    }
    // When preferences fail, even a write for the same user makes UpdateAfterLogIn return 1.
    fPrefsBroken = true;
    PGXRememberedLogIn rl(fEd);
    EXPECT_EQ(rl.UpdateAfterLogIn("ann", "pw", true), 1);
}

TEST_F(RememberedLogInTest, ReadPasswordCases) {
    PGXRememberedLogIn rl(fEd);
    std::string p = "unchanged";
    // Having nothing remembered counts as success but leaves the output alone, as "unchanged"
    // shows.
    EXPECT_EQ(rl.ReadPassword(&p), 0);  // nothing remembered
    EXPECT_EQ(p, "unchanged");
    Remember("ann", "pw");
    EXPECT_EQ(rl.ReadPassword(&p), 0);
    EXPECT_EQ(p, "pw");
    // A sealed form beyond 1024 bytes cannot be read back.
    Remember("ann", std::string(1200, 'z'));
    EXPECT_EQ(rl.ReadPassword(&p), 1);
    fPrefsBroken = true;
    EXPECT_EQ(rl.ReadPassword(&p), 1);
}

TEST_F(RememberedLogInTest, LogInWithUserPassOutcomes) {
    struct Row {
        const char* name;
        int32_t code;
        std::string session, message;
        int32_t result;
        bool loggedIn;
        const char* alert;
        std::string recordMessage, detail;
    };
    const std::vector<Row> rows = {
        {"logged in", 0, "S1", "", 0, true, "", "", ""},
        {"refused", 0, "", "Wrong password", 0, false, "", "Wrong password", "ann"},
        {"neither", 0, "", "", 1, false, "DoUnknownServerLoginErrorAlert", "", ""},
        {"transfer failed", -1, "", "x", 1, false, "DoUnknownInternalLoginErrorAlert", "old", "old"},
    };
    for (const auto& r : rows) {
        fAlerts.clear();
        fMessage = fDetail = "old";
        // Fills the record as a form submission would: ann/pw, remember on and pending raised.
        // Message and detail start as "old" so rows can tell cleared fields from untouched ones.
        fRec.setCredentials("ann", "pw", true);
        fReplyCode = r.code;
        fReplySession = r.session;
        fReplyMessage = r.message;
        std::string out;
        PGXRememberedLogIn rl(fEd);
        EXPECT_EQ(rl.PGXDoLogInWithUserPass(&out), r.result) << r.name;
        EXPECT_EQ(!fSession.empty(), r.loggedIn) << r.name;
        EXPECT_EQ(fAlerts.empty() ? "" : fAlerts[0], std::string(r.alert)) << r.name;
        // A session in the reply means success: the message is cleared, pending is dropped and,
        // with remember on, the password is stored for ann.
        if (r.code == 0 && !r.session.empty()) {
            EXPECT_EQ(fMessage, "") << r.name;
            EXPECT_FALSE(fPending) << r.name;
            EXPECT_EQ(Stored(), "pw") << r.name;
            EXPECT_EQ(fPrefs["RememberMe"], "ann") << r.name;
        } else {
            // Otherwise message and detail show what the row names: a refusal puts the server's
            // message and the user name there, and a failed transfer leaves both "old".
            EXPECT_EQ(fMessage, r.recordMessage) << r.name;
            EXPECT_EQ(fDetail, r.detail) << r.name;
        }
    }
    // Without a record there is nothing to log in with, so the call returns 1 even with a null
    // output.
    fHaveRecord = false;
    PGXRememberedLogIn rl(fEd);
    EXPECT_EQ(rl.PGXDoLogInWithUserPass(nullptr), 1);
}

TEST_F(RememberedLogInTest, RememberedLogIn) {
    PGXRememberedLogIn rl(fEd);
    bool in = true;
    // Nothing remembered, nobody logged in: no request.
    EXPECT_EQ(rl.PGXDoRememberedLogIn(&in), 0);
    EXPECT_FALSE(in);
    EXPECT_TRUE(fRequests.empty());
    // Remembered: one request with the remembered credentials.
    Remember("ann", "pw");
    fReplySession = "S2";
    EXPECT_EQ(rl.PGXDoRememberedLogIn(&in), 0);
    EXPECT_TRUE(in);
    EXPECT_EQ(fRequests, std::vector<std::string>{"ann/pw"});
    // A failing request is a failure.
    fSession.clear();
    // The session was cleared just above because an existing session alone counts as logged in, as
    // the step after this shows; left set, it would hide the failing request.
    fReplyCode = -1;
    EXPECT_EQ(rl.PGXDoRememberedLogIn(&in), 1);
    EXPECT_FALSE(in);
    // An earlier log-in of this run counts even with nothing remembered.
    fPrefs["RememberMe"] = "";
    fSession = "S3";
    EXPECT_EQ(rl.PGXDoRememberedLogIn(&in), 0);
    EXPECT_TRUE(in);
    // Having no record makes the remembered log-in fail as well.
    fHaveRecord = false;
    EXPECT_EQ(rl.PGXDoRememberedLogIn(&in), 1);
}


// Values stored before the user name was sealed with the password still log in, and are
// written again as a pair on the next log-in; a pair of another user is never used.
TEST_F(RememberedLogInTest, OlderLayoutAndOtherUsersPair) {
    PGXRememberedLogIn rl(fEd);
    Remember("ann", "bare-pw");
    std::string p;
    EXPECT_EQ(rl.ReadPassword(&p), 0);
    EXPECT_EQ(p, "bare-pw");
    std::string raw;
    // Logging in as ann with her bare password rewrites the entry as a pair that starts with the
    // mark.
    EXPECT_EQ(rl.UpdateAfterLogIn("ann", "bare-pw", true), 0);
    ASSERT_TRUE(platform::SecretRead(kKey, "RembData", raw));
    EXPECT_EQ(raw.rfind("\x01pair\x01", 0), 0u) << "rewritten as a pair";
    EXPECT_EQ(Stored(), "bare-pw");
    // The other plug-in (its own "RememberMe") remembers bob in the shared entry.
    ASSERT_EQ(rl.WritePassword("bob", "bob-pw"), 0);
    fPrefs["RememberMe"] = "ann";
    p = "unchanged";
    // A pair naming another user fails the read and leaves the output untouched, and the
    // remembered log-in then sends no request.
    EXPECT_EQ(rl.ReadPassword(&p), 1);
    EXPECT_EQ(p, "unchanged");
    fHaveRecord = true;
    bool loggedIn = true;
    EXPECT_EQ(rl.PGXDoRememberedLogIn(&loggedIn), 0);
    EXPECT_FALSE(loggedIn);
    EXPECT_TRUE(fRequests.empty()) << "bob's password was sent for ann";
}

// A kill at any step of any write of a change of the remembered user leaves a matching pair
// or none: the writes are stopped one after another where a kill would end them.
TEST_F(RememberedLogInTest, AKillAtAnyStepLeavesAMatchingPairOrNone) {
    // "RememberMe" lives in a file written by the same atomic writer as the store.
    const std::filesystem::path prefs = fHome.Root() / "prefs.txt";
    // Preferences now go to prefs.txt through the same atomic writer as the store, so the crash
    // hook can stop their writes too.
    fEd.getPref = [&](const std::string&, std::string& v) {
        v.clear();
        platform::ReadFileBytes(prefs, v);
        return 0;
    };
    fEd.setPref = [&](const std::string&, const std::string& v) {
        return platform::WriteFileAtomic(prefs, v) ? 0 : 1;
    };
    struct Change {
        const char* name;
        std::string user, password;
        bool remember;
    };
    const std::vector<Change> changes = {
        {"another user", "bob", "bob-pw", true},
        {"same user, new password", "ann", "new-pw", true},
        {"check box off", "ann", "ann-pw", false},
    };
    const platform::CrashPoint points[] = {platform::CrashPoint::AsideCreated, platform::CrashPoint::AsideWritten,
                                           platform::CrashPoint::Renamed};
    for (const Change& c : changes) {
        // stopAt counts crash points across all the writes of one change. Each pass stops at the
        // next point, and the first pass that gets through without stopping ends the loop.
        for (int stopAt = 1;; ++stopAt) {
            platform::SecretDelete(kKey, "RembData");
            PGXRememberedLogIn rl(fEd);
            // Each pass starts from ann's password written for ann.
            ASSERT_EQ(rl.WritePassword("ann", "ann-pw"), 0);
            bool stopped = false;
            int seen = 0;
            // From the stop on, no write gets further: the process is gone.
            platform::SetCrashHook([&](platform::CrashPoint point, const std::filesystem::path&) {
                // Once stopped, every later point also stops, as a killed process writes nothing
                // more; returning true stops the write at that point.
                if (stopped) return true;
                for (platform::CrashPoint p : points)
                    if (p == point && ++seen == stopAt) return stopped = true;
                return false;
            });
            rl.UpdateAfterLogIn(c.user, c.password, c.remember);
            platform::SetCrashHook(nullptr);
            // The next start: the sweep, then what a reader sees.
            platform::RemoveInterruptedWrites(fHome.Root());
            // The store's sweep follows the home folder's, and both run before anything is read,
            // as they would at the next start.
            platform::RemoveInterruptedStoreWrites();
            std::string user, password;
            fEd.getPref("RememberMe", user);
            // A password counts only when a user is remembered. The state must then be the old ann
            // pair or the new one, never a mix such as bob with ann-pw.
            const bool havePassword = rl.ReadPassword(&password) == 0 && !user.empty();
            const bool matches = !havePassword || (user == "ann" && password == "ann-pw") ||
                                 (user == c.user && password == c.password);
            for (const auto& folder : {fHome.Root(), fHome.RoamingAppData() / "pgx-platform"})
                for (const auto& e : std::filesystem::directory_iterator(folder)) {
                    const std::string n = e.path().filename().string();  // ".<name>.XXXXXX"?
                    // Flags a leftover temporary name of the form ".<name>.XXXXXX". For example,
                    // ".prefs.txt.Ab12Cd" has 17 characters, a leading dot, and a dot at index 10,
                    // seven from the end.
                    EXPECT_FALSE(n.size() > 8 && n[0] == '.' && n[n.size() - 7] == '.') << "left over: " << n;
                }
            EXPECT_TRUE(matches) << c.name << ", stopped at step " << stopAt << ": " << user << " with " << password;
            if (!stopped) break;
        }
    }
}

}  // namespace
