// The wall-art log-in dialog ('VIEW' 4800) as the user meets it in the headless host: what it
// shows, what a confirm and a cancel leave in the session data's log-in record, and the dialog
// followed by the log-in itself against the stand-in.
#include <gtest/gtest.h>

#include "endpoints/BookService.h"
#include "host/DialogHost.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "support/LogInKit.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/service/PGXWallArtLogIn.h"
#include "wallart/service/PGXWallArtLogInDialog.h"

namespace {

using host::steps::CancelDialog;
using host::steps::Press;
using host::steps::SetText;
using host::steps::Tick;

// The plug-in's resources, the plug-in itself and the IDs below share kPrefix: the three factories
// sit at kPrefix + 0x10, + 0x14 and + 0x15, and SetUp loads the resource folder and adds the
// plug-in under the same prefix.
constexpr uint32 kPrefix = 0x184600;
InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<PGXLogInDialogController> gLogInController(kPrefix + 0x14);
InterfaceFactory<PGXLogInDialogObserver> gLogInObserver(kPrefix + 0x15);

// kLogInWidgets derives the user, password, remember and forgot widget IDs from kPrefix; kLogIn is
// the button whose press confirms the dialog in these tests.
constexpr testsupport::LogInDialogWidgets kLogInWidgets(kPrefix);
constexpr uint32 kLogIn = 1538;

class WallArtLogInDialogTest : public ::testing::Test {
protected:
    // Each ASSERT ends the test before its body if that step fails; the book data is fetched from
    // the session only after the resources and the plug-in are in place, and a null fData fails
    // SetUp.
    void SetUp() override {
        ASSERT_TRUE(fStandIn.Start());
        ASSERT_TRUE(fStandIn.WriteWallArtUrlOverrides(fHome.Desktop()));
        host::InstallDialogs(fSession);
        std::string err;
        ASSERT_TRUE(fSession.LoadResourceFolder(PGX_SOURCE_DIR "/resources/wallart", kPrefix, err)) << err;
        ASSERT_TRUE(fSession.AddPlugIn(&fPlugIn, kPrefix, "Panelcraft",
                                       fHome.Root() / "plugins" / "libPanelcraft.so"));
        fData = InterfacePtr<IPGXBookData>(GetExecutionContextSession(), UseDefaultIID());
        ASSERT_TRUE(fData);
        // The log-in request trusts the stand-in's CA.
        testsupport::WriteFile(
            fHome.LocalAppData() / "Panelcraft" / "Tolva Wall Art Data" / "Resources" / "cacert.pem",
            testsupport::ReadFile(fStandIn.CaFile()));
        // From here on, what gets opened is kept in fPlatform.opened as "url ..." entries, which
        // the forgot-link test compares.
        fPlatform.RecordOpener();
    }
    // Closes any dialog a failed step left open, so it cannot carry into the next test.
    void TearDown() override { host::CloseAllDialogs(fSession); }
    // Appends the steps to the session's user script; each test queues them before calling
    // PGXShowLogInDialog, which then meets them in order.
    void User(std::vector<host::UserStep> steps) {
        for (auto& s : steps) fSession.User().Append(std::move(s));
    }
    // Gathers the texts of every "alert" entry in the transcript since the test began, not just
    // those of the last dialog.
    std::vector<std::string> Alerts() { return fSession.GetTranscript().Texts("alert"); }
    using Record = testsupport::LogInRecord;
    // Snapshot of the log-in record kept by fData: pending, user, password, remember and session.
    Record Rec() { return testsupport::ReadLogInRecord(*fData); }
    printservice::BookServiceSettings Settings() {
        return printservice::GetBookServiceSettings(fStandIn.Service());
    }

    testsupport::TempHome fHome;
    testsupport::RecordedPlatform fPlatform;
    printservice::testing::StandIn fStandIn;
    PlugIn fPlugIn;
    host::Session fSession;
    InterfacePtr<IPGXBookData> fData;
};

TEST_F(WallArtLogInDialogTest, ConfirmOrCancel) {
    struct Row {
        const char* name;
        std::vector<host::UserStep> steps;
        // What the record should say after the dialog: true after a confirm, false after a cancel.
        bool pending;
        const char* user;
        const char* password;
        bool remember;
    };
    std::vector<Row> rows;
    rows.push_back(
        {"confirmed",
         {SetText(kLogInWidgets.user, "ann@x.test"), SetText(kLogInWidgets.password, "pw 1"), Press(kLogIn)},
         true,
         "ann@x.test",
         "pw 1",
         false});
    rows.push_back({"confirmed, remembered",
                    {SetText(kLogInWidgets.user, "ann@x.test"), SetText(kLogInWidgets.password, "pw 1"),
                     Tick(kLogInWidgets.remember, "on"), Press(kLogIn)},
                    true,
                    "ann@x.test",
                    "pw 1",
                    true});
    // An empty field keeps the dialog open with a note; the user then cancels.
    rows.push_back({"empty password, then cancelled",
                    {SetText(kLogInWidgets.user, "ann@x.test"), Press(kLogIn), CancelDialog()},
                    false,
                    "old",
                    "old",
                    false});
    rows.push_back({"cancelled",
                    {SetText(kLogInWidgets.user, "ann@x.test"), CancelDialog()},
                    false,
                    "old",
                    "old",
                    false});
    // Each row starts from the same state: logged out, a refusal code and message stored, and a
    // pending "old"/"old" request without remember, so a confirm must overwrite user and password
    // while a cancel leaves them and only clears pending.
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        fData->LogOut();
        fData->SetLogInRequest("old", "old", false);
        fData->SetLogInErrorCode("login.invalid");
        fData->SetLogInErrorMessage("Nope.");
        fData->SetLogInRequest("old", "old", false);  // pending again
        User(std::move(r.steps));
        // The call succeeds for a confirm and a cancel alike; the record, not the return value,
        // tells them apart.
        ASSERT_TRUE(PGXShowLogInDialog());
        const Record rec = Rec();
        EXPECT_EQ(rec.pending, r.pending);
        EXPECT_EQ(rec.user, r.user);
        EXPECT_EQ(rec.password, r.password);
        EXPECT_EQ(rec.remember, r.remember);
        // A cancel keeps the last refusal for the project dialog's status text.
        if (!r.pending) {
            EXPECT_EQ(fData->GetLogInErrorCode(), "login.invalid");
            EXPECT_EQ(fData->GetLogInErrorMessage(), "Nope.");
        }
    }
    // Checked once after the loop because Alerts covers all rows; the note is expected from the
    // empty-password row.
    bool noted = false;
    for (const auto& a : Alerts())
        noted = noted || a.find("Please enter your user name and your password.") != std::string::npos;
    EXPECT_TRUE(noted) << ::testing::PrintToString(Alerts());
}

TEST_F(WallArtLogInDialogTest, RememberedCredentialsFillTheFieldsAndTheLinkOpensItsPage) {
    // The prefs entry and the sealed "RembData" secret are what the dialog fills its fields and
    // the remember tick from; the user types nothing here.
    ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("RememberMe", "ann@x.test"), 0);
    ASSERT_TRUE(platform::SecretWrite("Software\\Tolva\\Plansmith", "RembData", "secret"));
    // Pressing forgot leaves the dialog open; the following log-in press confirms it with the
    // filled values.
    User({Press(kLogInWidgets.forgot), Press(kLogIn)});
    ASSERT_TRUE(PGXShowLogInDialog());
    const Record r = Rec();
    EXPECT_EQ(r.user, "ann@x.test");
    EXPECT_EQ(r.password, "secret");
    EXPECT_TRUE(r.remember);
    EXPECT_TRUE(r.pending);
    // Exactly one thing is opened: the book data's forgot-password URL.
    EXPECT_EQ(fPlatform.opened, std::vector<std::string>{"url " + fData->GetForgotPasswordURL()});
}

// The upload step's road: no remembered log-in, so the dialog, then the log-in it requested.
TEST_F(WallArtLogInDialogTest, DialogThenLogInAgainstTheService) {
    const auto s = Settings();
    bool in = true;
    // in starts true so the test sees it cleared; with nothing remembered the call returns 0
    // without contacting the service.
    EXPECT_EQ(PGXDoRememberedLogIn(&in), 0);
    EXPECT_FALSE(in);
    EXPECT_EQ(fStandIn.Service().RequestCount("login"), 0);

    User({SetText(kLogInWidgets.user, s.userName), SetText(kLogInWidgets.password, "wrong"), Press(kLogIn)});
    ASSERT_TRUE(PGXShowLogInDialog());
    std::string message;
    // A refusal still returns 0; the service's refusal text arrives in message and its code in the
    // book data.
    EXPECT_EQ(PGXDoLogInWithUserPass(&message), 0);
    EXPECT_EQ(message, s.refusalMessage);
    EXPECT_EQ(fData->GetLogInErrorCode(), "login.invalid");

    User({SetText(kLogInWidgets.user, s.userName), SetText(kLogInWidgets.password, s.password),
          Tick(kLogInWidgets.remember, "on"), Press(kLogIn)});
    ASSERT_TRUE(PGXShowLogInDialog());
    EXPECT_EQ(PGXDoLogInWithUserPass(&message), 0);
    // The successful second log-in sets the session token and clears the refusal code.
    EXPECT_FALSE(Rec().session.empty());
    EXPECT_EQ(fData->GetLogInErrorCode(), "");

    // The next session needs no dialog.
    fData->LogOut();
    // Remember was ticked, so after LogOut the remembered pair logs in alone; three requests in
    // all: the refused one, the accepted one and this one.
    EXPECT_EQ(PGXDoRememberedLogIn(&in), 0);
    EXPECT_TRUE(in);
    EXPECT_EQ(fStandIn.Service().RequestCount("login"), 3);
}

}  // namespace
