#include "ServiceTestKit.h"
#include "support/LogInKit.h"

namespace servicetest {
namespace {

class LogInTest : public ServiceTest {
protected:
    // Each call builds a fresh PGXUploader over the shared environment, but the four string
    // outputs are fixture fields, so every call overwrites what an earlier row left in them.
    int32 Run(const std::string& user, const std::string& password) {
        PGXUploader up(fEnv);
        return up.DoTolvaLogIn(user, password, &fSession, &fMessage, &fReply, &fCurlText);
    }
    int LogInRequests() { return fStandIn.Service().RequestCount("login"); }
    std::string fSession, fMessage, fReply, fCurlText;
};

TEST_F(LogInTest, ReplyShapes) {
    struct Row {
        const char* name;
        std::string password;
        std::string refusalMessage;
        int32 code;
        bool loggedIn;
        const char* message;
        const char* logged;
    };
    const std::vector<Row> rows = {
        {"success", "open sesame", "x", 0, true, "", ""},
        {"refused with message", "wrong", "Nope.", 0, false, "T(0x16f100kLoginUserPassInvalid)",
         "Login error message is \"Nope.\". [PGXUploader::DoTolvaLogIn]."},
        // "login.invalid" without a message text gives the general message.
        {"refused without message", "wrong", "", 0, false, "T(0x16f100kUnknownLoginFailure)",
         "Unknown login failure. [PGXUploader::DoTolvaLogIn]"},
    };
    // Each row resets the settings and clears the log, but not the request count, so the three
    // rows add up to three login requests at the end.
    for (const auto& r : rows) {
        auto s = Settings();
        s.refusalMessage = r.refusalMessage;
        SetSettings(s);
        fLog.clear();
        // A refused log-in still returns 0; only the empty session and the message set it apart
        // from a success.
        EXPECT_EQ(Run(s.userName, r.password), r.code) << r.name;
        EXPECT_EQ(!fSession.empty(), r.loggedIn) << r.name;
        EXPECT_EQ(fMessage, r.message) << r.name;
        // An empty expected text means the row has no log check, as in the success row.
        if (*r.logged) {
            EXPECT_TRUE(Logged(r.logged)) << r.name << "\n" << AllLog();
        }
        // Every refused row must have logged "login.invalid"; a successful row passes this check
        // through its loggedIn flag.
        EXPECT_TRUE(Logged("login.invalid") || r.loggedIn) << r.name;
    }
    EXPECT_EQ(LogInRequests(), 3);
}

TEST_F(LogInTest, ClockSkewDecidesTheSecondTry) {
    struct Row {
        int64_t skew;
        int64_t window;  // the service's signature tolerance
        int requests;
        bool loggedIn;
        int64_t offset;
    };
    // In these rows a skew of 4 s never gets a second request, even when a window of 3 refuses it.
    // Skews of 5 s or more in either direction get exactly one more request, and the measured skew
    // becomes the server time offset.
    const Row rows[] = {
        {0, 4, 1, true, 0},
        {4, 4, 1, true, 0},   // inside the service's tolerance
        {4, 3, 1, false, 0},  // refused, but 4 s apart: no second try
        {5, 4, 2, true, 5},   // 5 s apart: a second try with the measured offset
        {-5, 4, 2, true, -5},
        {-3600, 4, 2, true, -3600},
    };
    for (const auto& r : rows) {
        auto s = Settings();
        s.signatureWindow = r.window;
        SetSettings(s);
        fStandIn.Service().SetMisbehaviour("login", {.dateSkewSeconds = r.skew});
        const int before = LogInRequests();
        EXPECT_EQ(Run(s.userName, s.password), 0) << r.skew;
        EXPECT_EQ(LogInRequests() - before, r.requests) << r.skew << "\n" << AllLog();
        EXPECT_EQ(!fSession.empty(), r.loggedIn) << r.skew;
        // Without a second try the offset stays 0.
        EXPECT_EQ(fBookDataObject->GetServerTimeOffset(), r.offset) << r.skew;
        if (!r.loggedIn) {
            EXPECT_EQ(fMessage, "T(0x16f100kUnknownLoginFailure)");
        }
    }
}

TEST_F(LogInTest, NoDateHeaderNoSecondTry) {
    auto s = Settings();
    SetSettings(s);
    // The reply carries no readable Date header, so even a 30 s skew cannot be measured: one
    // request, no session, offset 0.
    fStandIn.Service().SetMisbehaviour("login", {.dateSkewSeconds = 30, .noDate = true});
    EXPECT_EQ(Run(s.userName, s.password), 0);
    EXPECT_EQ(LogInRequests(), 1);
    EXPECT_TRUE(fSession.empty());
    EXPECT_EQ(fBookDataObject->GetServerTimeOffset(), 0);
    EXPECT_TRUE(Logged("No readable Date header"));
}

TEST_F(LogInTest, BrokenReplyAndTransferFailure) {
    auto s = Settings();
    fStandIn.Service().SetMisbehaviour("login", {.malformedBody = true});
    // A body that is not XML gives code 2 and the general failure message.
    EXPECT_EQ(Run(s.userName, s.password), 2);
    EXPECT_EQ(fMessage, "T(0x16f100kUnknownLoginFailure)");
    EXPECT_TRUE(Logged("Error parsing the following login result as XML [PGXUploader::DoTolvaLogIn]:"));
    fStandIn.Stop();
    EXPECT_EQ(Run(s.userName, s.password), -1);
    EXPECT_FALSE(fCurlText.empty());
    EXPECT_EQ(fAlerts, std::vector<std::string>{"DoNoInternetConnectionAlert"});
    EXPECT_TRUE(Logged("Login failed due to a cURL error: "));
    // The logged parameters show the escaped user name but only asterisks for the password.
    EXPECT_TRUE(Logged("Post Params: username=reader%40tolva.test&password=********* [PGXUploader::DoTolvaLogIn]"));
    fHaveBookData = false;
    // With no book data object the call returns 42 without a request being checked.
    EXPECT_EQ(Run(s.userName, s.password), 42);
}

TEST_F(LogInTest, CredentialsAreEscapedInTheBody) {
    auto s = Settings();
    // Both values hold the form delimiters & and =, a +, and non-ASCII text. Each must be
    // percent-encoded byte by byte in UTF-8, with space as %20; for example ü becomes %C3%BC.
    s.userName = "a&b=c+d@x.test";
    s.password = "p&w=1+2 ü€";
    SetSettings(s);
    EXPECT_EQ(Run(s.userName, s.password), 0);
    EXPECT_FALSE(fSession.empty()) << AllLog();
    const auto reqs = fStandIn.Service().Requests("login");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body, "username=a%26b%3Dc%2Bd%40x.test&password=p%26w%3D1%2B2%20%C3%BC%E2%82%AC");
    // Plain values stay as they are.
    std::string out;
    // Unreserved characters (letters, digits, - . _ ~) pass through unchanged.
    ASSERT_TRUE(PGXUploader::EscapeForURL("Abc-1.2_3~", out));
    EXPECT_EQ(out, "Abc-1.2_3~");
}

TEST_F(LogInTest, TraceAndLogNeverShowTheSecrets) {
    // The test creates the empty debug file on the desktop before logging in, then requires that
    // no logged text, trace included, holds the password, the API key or the session returned.
    testsupport::WriteFile(fHome.Desktop() / "debug_pgx_log_curl_login.txt", "");
    auto s = Settings();
    s.password = "Secr3tPass";
    SetSettings(s);
    EXPECT_EQ(Run(s.userName, s.password), 0);
    ASSERT_FALSE(fSession.empty());
    testsupport::ExpectTraceWithoutSecrets(AllLog(), {s.password, s.apiKey, fSession});
}

}  // namespace
}  // namespace servicetest

#include "book/service/PGXBookLogIn.h"
#include "platform/SecretStore.h"

namespace servicetest {
namespace {

// The book edition end to end: the session record, the preferences and the sealed password.
TEST_F(LogInTest, BookEditionRemembersAndLogsInAgain) {
    // This test uses the encrypted-file secret store, and the end of the test sets the store back
    // to Automatic.
    platform::SetSecretStoreForTesting(platform::SecretStoreKind::EncryptedFile);
    const auto s = Settings();
    PGXBookLogInEdition edition(fEnv);
    PGXRememberedLogIn rl(edition.Get());
    fBookDataObject->SetLogInCredentials(s.userName, s.password, true);
    // The first log-in remembers the credentials, so ReadPassword afterwards must give back the
    // same password.
    ASSERT_EQ(rl.PGXDoLogInWithUserPass(nullptr), 0) << AllLog();
    EXPECT_FALSE(fBookDataObject->GetSessionID().empty());
    std::string password;
    ASSERT_EQ(rl.ReadPassword(&password), 0);
    EXPECT_EQ(password, s.password);
    // Nothing of the password in clear on disk.
    testsupport::ExpectNoFileHolds(fHome.Root(), s.password);
    // A new session: the remembered log-in needs no dialog.
    fBookDataObject->ClearLogInInfo();
    bool in = false;
    EXPECT_EQ(rl.PGXDoRememberedLogIn(&in), 0);
    EXPECT_TRUE(in);
    EXPECT_EQ(fStandIn.Service().RequestCount("login"), 2);
    // A refused log-in leaves its message and the user name in the record.
    fBookDataObject->SetLogInCredentials(s.userName, "wrong", true);
    // A refused log-in returns 0 here too; the refusal shows only in the record's message.
    EXPECT_EQ(rl.PGXDoLogInWithUserPass(nullptr), 0);
    EXPECT_EQ(fBookDataObject->GetLogInMessage(), "T(0x16f100kLoginUserPassInvalid)");
    EXPECT_EQ(fBookDataObject->GetLastLogInUserName(), s.userName);
    platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic);
}

}  // namespace
}  // namespace servicetest
