// The wall-art log-in against the stand-in: the signed request with its second try on a skewed
// clock, the refusals and broken replies, what the log shows; and the log-in procedures with
// the session data's log-in record and the remembered log-in.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "endpoints/BookService.h"
#include "platform/SecretStore.h"
#include "support/DataBoss.h"
#include "support/LogInKit.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/service/PGXUploader.h"
#include "wallart/service/PGXWallArtLogIn.h"

namespace {

using testsupport::NoBoss;

class WallArtLogInTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here uses the encrypted-file secret store; TearDown puts Automatic back.
        platform::SetSecretStoreForTesting(platform::SecretStoreKind::EncryptedFile);
        ASSERT_TRUE(fStandIn.Start());
        ASSERT_TRUE(fStandIn.WriteWallArtUrlOverrides(fHome.Desktop()));
        fData = std::make_unique<PGXBookData>(&fBoss);
        // One fixed instant for the whole test: the service's clock and fEnv.now both return
        // fBase, so the two sides agree to the second unless a skew is set on the service.
        fBase = static_cast<int64_t>(std::time(nullptr));
        auto settings = Settings();
        settings.clock = [this] { return fBase; };
        Set(settings);
        fEnv = PGXMakeWallArtServiceEnv();
        // The log callback and AllLog both go through fMutex around fLog.
        fEnv.log = [this](const std::string& l) {
            std::lock_guard<std::mutex> lock(fMutex);
            fLog.push_back(l);
        };
        // Translation wraps the key as "T(key)", so a message of that form was produced by the
        // plug-in, not received from the service.
        fEnv.translate = [](const std::string& key) { return "T(" + key + ")"; };
        // Clearing fHaveData makes the environment report no book data, the case that returns 42.
        fEnv.bookData = [this]() -> IPGXBookData* { return fHaveData ? fData.get() : nullptr; };
        // The CA file of fStandIn's service, so TLS checks pass unless a test replaces this
        // callback.
        fEnv.caFile = [this] { return fStandIn.CaFile(); };
        fEnv.debugProxy = [] { return std::string(); };
        fEnv.now = [this] { return fBase; };
        fEnv.alert = [this](const std::string& name) { fAlerts.push_back(name); };
    }
    void TearDown() override { platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic); }

    printservice::BookServiceSettings Settings() {
        return printservice::GetBookServiceSettings(fStandIn.Service());
    }
    void Set(const printservice::BookServiceSettings& s) {
        printservice::SetBookServiceSettings(fStandIn.Service(), s);
    }
    int LogInRequests() { return fStandIn.Service().RequestCount("login"); }
    std::string AllLog() {
        std::lock_guard<std::mutex> lock(fMutex);
        std::string all;
        for (const auto& l : fLog) all += l + "\n";
        return all;
    }
    bool Logged(const std::string& part) { return AllLog().find(part) != std::string::npos; }
    // Each call builds a fresh PGXUploader on fEnv; its outputs go into fixture members that
    // outlive the call.
    int32 Run(const std::string& user, const std::string& password) {
        PGXUploader up(fEnv);
        return up.DoTolvaLogIn(user, password, &fSession, &fMessage, &fReply, &fCurlText, &fCode);
    }
    using Record = testsupport::LogInRecord;
    Record Rec() { return testsupport::ReadLogInRecord(*fData); }

    testsupport::TempHome fHome;
    printservice::testing::StandIn fStandIn;
    NoBoss fBoss;
    std::unique_ptr<PGXBookData> fData;
    bool fHaveData = true;
    PGXServiceEnv fEnv;
    int64_t fBase = 0;
    std::mutex fMutex;
    std::vector<std::string> fLog, fAlerts;
    std::string fSession, fMessage, fReply, fCurlText, fCode;
};

TEST_F(WallArtLogInTest, RepliesGiveTheSessionOrTheServicesMessage) {
    struct Row {
        const char* name;
        std::string password;
        std::string refusalMessage;
        bool loggedIn;
        const char* message;
        const char* code;
        const char* logged;
    };
    // The result is 0 in every row, and whether the user got in shows in fSession, fMessage and
    // fCode; with no refusal message the text falls back to the translated unknown-failure key
    // while the code still says "login.invalid".
    const std::vector<Row> rows = {
        {"success", "open sesame", "x", true, "", "", ""},
        // The wall-art plug-in shows the service's own message.
        {"refused with message", "wrong", "Nope.", false, "Nope.", "login.invalid",
         "Login error message is \"Nope.\". [PGXUploader::DoTolvaLogIn]."},
        {"refused without message", "wrong", "", false, "T(0x184600kUnknownLoginFailure)", "login.invalid",
         "Unknown login failure. [PGXUploader::DoTolvaLogIn]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = Settings();
        s.refusalMessage = r.refusalMessage;
        Set(s);
        const int before = LogInRequests();
        EXPECT_EQ(Run(s.userName, r.password), 0);
        EXPECT_EQ(LogInRequests() - before, 1);  // a refusal is never tried again
        EXPECT_EQ(!fSession.empty(), r.loggedIn);
        EXPECT_EQ(fMessage, r.message);
        EXPECT_EQ(fCode, r.code);
        // An empty expected log line skips the log check, as in the success row.
        if (*r.logged) {
            EXPECT_TRUE(Logged(r.logged)) << AllLog();
        }
    }
}

TEST_F(WallArtLogInTest, ClockSkewDecidesTheSecondTry) {
    struct Row {
        const char* name;
        int64_t skew;
        int64_t window;  // the service's signature tolerance
        bool noDate;
        bool badDate;
        int requests;
        bool loggedIn;
        int64_t offset;
    };
    // Read together, the rows make a second request only when the Date header is readable and off
    // by more than 4 s: 4 s against a 3 s window stays refused after one try, while 5 s or an hour
    // brings a retry whose offset equals the skew.
    const Row rows[] = {
        {"same clock", 0, 4, false, false, 1, true, 0},
        {"4 s, accepted", 4, 4, false, false, 1, true, 0},
        {"4 s, refused: no second try", 4, 3, false, false, 1, false, 0},
        {"5 s ahead", 5, 4, false, false, 2, true, 5},
        {"5 s behind", -5, 4, false, false, 2, true, -5},
        {"an hour behind", -3600, 4, false, false, 2, true, -3600},
        {"no Date header", 30, 4, true, false, 1, false, 0},
        {"a Date header that is no date", 30, 4, false, true, 1, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = Settings();
        s.signatureWindow = r.window;
        Set(s);
        fStandIn.Service().SetMisbehaviour(
            "login", {.dateSkewSeconds = r.skew, .noDate = r.noDate, .badDate = r.badDate});
        // 77 is set before each row to show the log-in starts from offset 0: rows without a retry
        // end at 0, not 77.
        fData->SetServerTimeOffset(77);  // a log-in starts from the computer's own clock
        fLog.clear();
        const int before = LogInRequests();
        EXPECT_EQ(Run(s.userName, s.password), 0);
        EXPECT_EQ(LogInRequests() - before, r.requests) << AllLog();
        EXPECT_EQ(!fSession.empty(), r.loggedIn);
        EXPECT_EQ(fData->GetServerTimeOffset(), r.offset);
        if (!r.loggedIn) {
            EXPECT_EQ(fMessage, "T(0x184600kUnknownLoginFailure)");
        }
        // With a retry the log names the applied offset, e.g. "-3600 seconds" in the hour-behind
        // row.
        if (r.requests == 2) {
            EXPECT_TRUE(Logged("Adjusting computer's time value by " + std::to_string(r.offset) +
                               " seconds to match server's time. [PGXUploader::DoTolvaLogIn]"));
        }
        // Without a usable Date there is nothing to correct by, so one request and a refusal.
        if (r.noDate || r.badDate) {
            EXPECT_TRUE(Logged("No readable Date header in the login reply. No second login try made."));
        }
    }
    // The signatures of later requests use the offset the log-in left.
    fStandIn.Service().SetMisbehaviour("login", {.dateSkewSeconds = 9});
    EXPECT_EQ(Run(Settings().userName, Settings().password), 0);
    EXPECT_EQ(PGXUploader(fEnv).GetNowEpochTimeSeconds(), fBase + 9);
}

TEST_F(WallArtLogInTest, BrokenRepliesTransferFailuresAndNoSessionData) {
    const auto s = Settings();
    // A malformed, empty or 500-with-malformed body each give result 2, the unknown-failure
    // message and no session, and none raises an alert.
    for (const auto& m :
         {printservice::Misbehaviour{.malformedBody = true}, printservice::Misbehaviour{.emptyBody = true},
          printservice::Misbehaviour{.status = 500, .malformedBody = true}}) {
        fStandIn.Service().SetMisbehaviour("login", m);
        EXPECT_EQ(Run(s.userName, s.password), 2);
        EXPECT_EQ(fMessage, "T(0x184600kUnknownLoginFailure)");
        EXPECT_TRUE(fSession.empty());
    }
    EXPECT_TRUE(Logged("Error parsing the following login result as XML [PGXUploader::DoTolvaLogIn]:"));
    EXPECT_TRUE(fAlerts.empty());

    // With the service stopped the transfer fails: result -1, curl's error text filled, and the
    // no-connection alert is the only alert so far.
    fStandIn.Stop();
    EXPECT_EQ(Run(s.userName, s.password), -1);
    EXPECT_FALSE(fCurlText.empty());
    EXPECT_EQ(fMessage, "T(0x184600kUnknownLoginFailure)");
    EXPECT_EQ(fAlerts, std::vector<std::string>{"DoNoInternetConnectionAlert"});
    // The post text is logged with the "@" percent-encoded and the password shown only as
    // asterisks.
    EXPECT_TRUE(
        Logged("Post Params: username=reader%40tolva.test&password=********* [PGXUploader::DoTolvaLogIn]"));

    fHaveData = false;
    // Without book data the log-in stops early with 42 and an empty message.
    EXPECT_EQ(Run(s.userName, s.password), 42);
    EXPECT_EQ(fMessage, "");
    EXPECT_TRUE(Logged("bookData is nil. [PGXUploader::DoTolvaLogIn()]"));
}

// Certificates are checked whatever the session data's "validate_https" says: with a CA file
// that does not vouch for the service, the log-in fails as a TLS failure.
TEST_F(WallArtLogInTest, CertificatesAreCheckedEvenWhenTheSessionSaysNot) {
    const std::string overrides =
        testsupport::ReadFile(fHome.Desktop() / "debug_KVRN_plugin_url_overrides.xml");
    // The override file's closing tag is located so validate_https can be inserted just before it.
    const size_t end = overrides.find("</url_overrides>");
    ASSERT_NE(end, std::string::npos);
    testsupport::WriteFile(
        fHome.Desktop() / "debug_KVRN_plugin_url_overrides.xml",
        overrides.substr(0, end) + "  <validate_https>false</validate_https>\n</url_overrides>\n");
    // A new PGXBookData is built so the changed overrides are read; the next assert confirms it
    // now says "false".
    fData = std::make_unique<PGXBookData>(&fBoss);
    ASSERT_EQ(fData->GetValidateHTTPS(), "false");
    const auto otherCA = fHome.Root() / "other-ca.pem";
    // An empty CA file vouches for no certificate.
    testsupport::WriteFile(otherCA, "");
    fEnv.caFile = [otherCA] { return otherCA.string(); };
    const auto s = Settings();
    EXPECT_EQ(Run(s.userName, s.password), -1);
    EXPECT_TRUE(fSession.empty());
    // The handshake fails before any log-in request is counted by the service.
    EXPECT_EQ(fStandIn.Service().RequestCount("login"), 0);
    EXPECT_TRUE(Logged("Curl SSL failed in PGXUploader::DoTolvaLogIn().")) << AllLog();
    EXPECT_TRUE(Logged("Certificate verification stays on")) << AllLog();
}

TEST_F(WallArtLogInTest, TraceAndLogNeverShowTheSecrets) {
    // The test creates this empty file on the desktop before logging in, then checks the whole
    // log, trace included, for secrets.
    testsupport::WriteFile(fHome.Desktop() / "debug_KVRN_log_curl_login.txt", "");
    auto s = Settings();
    s.password = "Secr3tPass";
    Set(s);
    ASSERT_EQ(Run(s.userName, s.password), 0);
    // Copied before the second Run, which uses fSession again.
    const std::string session = fSession;
    ASSERT_FALSE(session.empty());
    // A broken reply logs the URL and the post text as well.
    fStandIn.Service().SetMisbehaviour("login", {.malformedBody = true});
    EXPECT_EQ(Run(s.userName, s.password), 2);
    const std::string all = AllLog();
    // Neither the password, the API key nor the session token from the good log-in may appear
    // anywhere in the log.
    testsupport::ExpectTraceWithoutSecrets(all, {s.password, Settings().apiKey, session});
    EXPECT_NE(all.find("Error parsing the following login result as XML"), std::string::npos);
}

// The procedures over the session data's record, the preferences and the sealed password.
TEST_F(WallArtLogInTest, LogInWithUserPassKeepsTheOutcomeInTheRecord) {
    const auto s = Settings();
    // rl works over the procedures of the edition built from fEnv and takes its request from
    // fData's record, as set by SetLogInRequest.
    PGXWallArtLogInEdition edition(fEnv);
    PGXRememberedLogIn rl(edition.Get());

    // Refused: the code and message are kept; the refused password is not.
    fData->SetLogInRequest(s.userName, "wrong", true);
    std::string message;
    EXPECT_EQ(rl.PGXDoLogInWithUserPass(&message), 0);
    EXPECT_EQ(message, s.refusalMessage);
    EXPECT_EQ(fData->GetLogInErrorCode(), "login.invalid");
    EXPECT_EQ(fData->GetLogInErrorMessage(), s.refusalMessage);
    EXPECT_TRUE(Rec().session.empty());
    EXPECT_TRUE(Rec().password.empty());

    // Logged in: the error goes, the password is remembered sealed, never in clear on disk.
    fData->SetLogInRequest(s.userName, s.password, true);
    EXPECT_EQ(rl.PGXDoLogInWithUserPass(&message), 0);
    Record r = Rec();
    EXPECT_FALSE(r.session.empty());
    EXPECT_EQ(r.user, s.userName);
    // Pending ends with the log-in and the record keeps no password; ReadPassword recovers it from
    // the sealed store.
    EXPECT_TRUE(r.password.empty());
    EXPECT_FALSE(r.pending);
    EXPECT_EQ(fData->GetLogInErrorCode(), "");
    EXPECT_EQ(fData->GetLogInErrorMessage(), "");
    std::string remembered;
    ASSERT_EQ(PGXFileUtils::GetDataFromPrefsFile("RememberMe", remembered), 0);
    EXPECT_EQ(remembered, s.userName);
    std::string password;
    ASSERT_EQ(rl.ReadPassword(&password), 0);
    EXPECT_EQ(password, s.password);
    // Searches every file under the test home for the password in clear.
    testsupport::ExpectNoFileHolds(fHome.Root(), s.password);

    // No usable reply: the user is told, nothing is stored.
    fStandIn.Service().SetMisbehaviour("login", {.malformedBody = true});
    fData->LogOut();
    // Remember is off; the broken reply gives result 1 and the unknown-internal-error alert, the
    // only alert since the fixture began.
    fData->SetLogInRequest(s.userName, s.password, false);
    EXPECT_EQ(rl.PGXDoLogInWithUserPass(&message), 1);
    EXPECT_EQ(fAlerts, std::vector<std::string>{"DoUnknownInternalLoginErrorAlert"});
    EXPECT_TRUE(Rec().session.empty());

    // No session data: no log-in.
    fHaveData = false;
    // With the environment reporting no book data the procedure returns 1.
    EXPECT_EQ(rl.PGXDoLogInWithUserPass(&message), 1);
}

TEST_F(WallArtLogInTest, RememberedLogInPresentOrAbsent) {
    const auto s = Settings();
    PGXWallArtLogInEdition edition(fEnv);
    PGXRememberedLogIn rl(edition.Get());
    struct Row {
        const char* name;
        std::string rememberedUser;
        std::string rememberedPassword;  // empty: none stored
        int32 result;
        bool loggedIn;
        int requests;
    };
    const Row rows[] = {
        {"nothing remembered", "", "", 0, false, 0},
        {"a user name without a password", s.userName, "", 0, false, 0},
        {"a password that no longer works", s.userName, "old password", 0, false, 1},
        {"the right pair", s.userName, s.password, 0, true, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row clears the session, the sealed password and the RememberMe entry before storing
        // its own remembered data.
        fData->LogOut();
        ASSERT_EQ(rl.DeletePassword(), 0);
        ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("RememberMe", ""), 0);
        // WritePassword alone sets up the remembered pair: the "right pair" row logs in with no
        // separate RememberMe write.
        if (!r.rememberedPassword.empty()) {
            ASSERT_EQ(rl.WritePassword(r.rememberedUser, r.rememberedPassword), 0);
        } else if (!r.rememberedUser.empty()) {
            ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("RememberMe", r.rememberedUser), 0);
        }
        const int before = LogInRequests();
        // in starts as the opposite of the expected outcome so the check proves the call wrote it.
        bool in = !r.loggedIn;
        // The result is 0 in every row; only a stored password leads to a request, and success
        // shows in in and in the session.
        EXPECT_EQ(rl.PGXDoRememberedLogIn(&in), r.result);
        EXPECT_EQ(in, r.loggedIn);
        EXPECT_EQ(LogInRequests() - before, r.requests);
        EXPECT_EQ(Rec().session.empty(), !r.loggedIn);
    }
}

}  // namespace
