// The log-in dialog as the user meets it in the headless host.
#include <filesystem>
#include <optional>

#include "DialogTestKit.h"
#include "book/data/PGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXBookLogIn.h"
#include "book/service/PGXBookLogInDialog.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "support/LogInKit.h"

namespace dialogtest {
namespace {

using host::steps::CancelDialog;
using host::steps::Press;
using host::steps::SetText;
using host::steps::Tick;

// The log-in dialog's controller and observer are made through these factories, each keyed at its
// own offset from kPrefix.
InterfaceFactory<PGXLogInDialogController> gLogInController(kPrefix + 0x14);
InterfaceFactory<PGXLogInDialogObserver> gLogInObserver(kPrefix + 0x15);

// These widget IDs are derived from kPrefix, so the scripted steps below reach the same fields and
// links that the dialog shows.
constexpr testsupport::LogInDialogWidgets kLogInWidgets(kPrefix);

// Each test gets fresh book data, which the log-in code finds through the session lookup. It also
// gets a recording platform whose opened list shows which links were followed.
class LogInDialogTest : public DialogSession {
protected:
    void SetUp() override {
        DialogSession::SetUp();
        fPlatform.emplace();
        // After RecordOpener, each link press adds an entry of "url " plus the page's address to
        // fPlatform->opened, in press order. The links test depends on that order.
        fPlatform->RecordOpener();
        fBookData = std::make_unique<PGXBookData>();
        // SetSessionLookup hands back the previous lookup, which is kept so TearDown can put it
        // back. The lambda captures this, so it must not stay installed once the fixture is gone.
        fOldLookup = PGXBookDataEnv::SetSessionLookup([this]() -> IPGXBookData* { return fBookData.get(); });
    }
    void TearDown() override {
        // What the user saw when the dialog was shown, read while it was open.
        PGXBookDataEnv::SetSessionLookup(fOldLookup);
        // The recording platform is dropped before the base session tears down, which is the
        // reverse of the order SetUp made them in.
        fPlatform.reset();
        DialogSession::TearDown();
    }
    // The user name goes to the prefs file under RememberMe. A password is stored only when it is
    // non-empty, so passing "" leaves a remembered name with no stored password.
    void Remember(const std::string& user, const std::string& password) {
        ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("RememberMe", user), 0);
        if (!password.empty()) {
            ASSERT_TRUE(platform::SecretWrite("Software\\Tolva\\Plansmith", "RembData", password));
        }
    }
    using Record = testsupport::LogInRecord;
    // Reads back what the dialog left in fBookData, once PGXShowLogInDialog has returned.
    Record Rec() { return testsupport::ReadLogInRecord(*fBookData); }
    // The fields the dialog showed when it opened (the transcript keeps them).
    bool Shown(const std::string& part) {
        // A match anywhere in either the dialog transcript or the alert transcript counts.
        for (const char* kind : {"dialog", "alert"}) {
            for (const auto& t : Transcript(kind)) {
                if (t.find(part) != std::string::npos) return true;
            }
        }
        return false;
    }

    std::unique_ptr<PGXBookData> fBookData;
    PGXBookDataEnv::SessionLookup fOldLookup;
    std::optional<testsupport::RecordedPlatform> fPlatform;
};

TEST_F(LogInDialogTest, TypedCredentialsGoToTheRecordAsPending) {
    User({SetText(kLogInWidgets.user, "ann@x.test"), SetText(kLogInWidgets.password, "pw 1"),
          Tick(kLogInWidgets.remember, "on"), Press(1538)});
    ASSERT_TRUE(PGXShowLogInDialog());
    const Record r = Rec();
    EXPECT_EQ(r.user, "ann@x.test");
    EXPECT_EQ(r.password, "pw 1");
    EXPECT_TRUE(r.pending);
    EXPECT_TRUE(r.remember);
}

TEST_F(LogInDialogTest, RememberedCredentialsFillTheFields) {
    Remember("ann@x.test", "secret");
    User({Press(1538)});
    ASSERT_TRUE(PGXShowLogInDialog());
    const Record r = Rec();
    EXPECT_EQ(r.user, "ann@x.test");
    EXPECT_EQ(r.password, "secret");
    EXPECT_TRUE(r.remember);
}

TEST_F(LogInDialogTest, UnreadablePasswordLeavesTheFieldEmptyWithTheBoxOn) {
    Remember("ann@x.test", "");
    // The first press finds the password field empty, and the dialog stays open. The password
    // typed next goes with the second press.
    User({Press(1538), SetText(kLogInWidgets.password, "typed"), Press(1538)});
    ASSERT_TRUE(PGXShowLogInDialog());
    const Record r = Rec();
    EXPECT_EQ(r.user, "ann@x.test");
    EXPECT_EQ(r.password, "typed");
    EXPECT_TRUE(r.remember);  // the box was on
}

TEST_F(LogInDialogTest, EmptyFieldsKeepTheDialogOpenAndCancelClearsPendingAndMessage) {
    // A stale message and old credentials are set first, so the test can see that Cancel clears
    // the message and leaves nothing pending.
    fBookData->SetLogInMessage("The user name or the password is not valid.");
    fBookData->SetLogInCredentials("old", "old", false);
    User({SetText(kLogInWidgets.user, "ann"), Press(1538), CancelDialog()});
    ASSERT_TRUE(PGXShowLogInDialog());
    EXPECT_FALSE(Rec().pending);
    EXPECT_EQ(fBookData->GetLogInMessage(), "");
    EXPECT_TRUE(Shown("Please enter your user name and your password.")) << ::testing::PrintToString(Transcript("alert"));
}

TEST_F(LogInDialogTest, LinksOpenTheirPagesOrTellWhyNot) {
    User({Press(kLogInWidgets.forgot), Press(kLogInWidgets.join), CancelDialog()});
    ASSERT_TRUE(PGXShowLogInDialog());
    ASSERT_EQ(fPlatform->opened.size(), 2u);
    EXPECT_EQ(fPlatform->opened[0], "url " + fBookData->GetForgotPasswordURL());
    EXPECT_EQ(fPlatform->opened[1], "url " + fBookData->GetJoinTodayURL());
    // With works off the opener fails, and the dialog is expected to say that the page could not
    // be opened.
    fPlatform->works = false;
    User({Press(kLogInWidgets.forgot), Press(kLogInWidgets.join), CancelDialog()});
    ASSERT_TRUE(PGXShowLogInDialog());
    EXPECT_TRUE(Shown("could not be opened")) << ::testing::PrintToString(Transcript("alert"));
}

}  // namespace
}  // namespace dialogtest
