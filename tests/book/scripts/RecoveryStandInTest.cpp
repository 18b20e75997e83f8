// The recovery of data-folder scripts against the stand-in service: the fresh data folder is
// the build's packed and signed sample folder, downloaded by the real update handler.
#include <deque>
#include <iostream>
#include <optional>

#include "UpdateHandlerFixture.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXScriptServices.h"
#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "support/ReadOnlyMount.h"

namespace {

// The services hand every dialog to the fixture instead of the user: each one is recorded in
// fShown, and the yes/no dialogs take their answer from fReplies.
class RecoveryWithStandInTest : public UpdateHandlerTest {
protected:
    void SetUp() override {
        UpdateHandlerTest::SetUp();
        host::ScriptArgs::Instance().Reset();
        PGXScriptServices s;
        s.wantToUpdateDataFiles = [this] { return Ask("want"); };
        s.dataUpdateFailed = [this] { return Ask("failed"); };
        s.updaterUnexpectedError = [this](const std::string& code) { fShown.push_back("unexpected " + code); };
        s.failedOperationDueToBadData = [this] { fShown.push_back("baddata"); };
        s.preflightError = [this] { fShown.push_back("preflight"); };
        s.dataFolderUnusable = [this](const pgx::FolderFailure& unusable) {
            fShown.push_back("unusable " + unusable.folder.string() + ": " +
                             pgx::SystemErrorText(unusable.error));
        };
        // Downloads go through a real PGXUpdateHandler talking to the service. On failure, its
        // folder failure is copied out, and dataFolderUnusable then shows it.
        s.downloadTolvaData = [this](pgx::FolderFailure& unusable) -> int32 {
            PGXUpdateHandler handler(Env());
            const int32 result = handler.DownloadTolvaDataUpdateAndInstall(std::string());
            if (result != 0) unusable = handler.GetFolderFailure();
            return result;
        };
        // The services in place before are kept and put back in TearDown.
        fPrevious = SetPGXScriptServices(std::move(s));
    }
    void TearDown() override {
        SetPGXScriptServices(std::move(fPrevious));
        // Tests here may set a question handler; it is cleared so it does not reach later tests.
        host::ScriptEngine::Instance().SetQuestionHandler(nullptr);
        host::ScriptArgs::Instance().Reset();
    }
    bool Ask(const std::string& which) {
        fShown.push_back(which);
        // With no reply left the answer is no, so a case declines simply by running out of
        // replies.
        if (fReplies.empty()) return false;
        const bool r = fReplies.front();
        fReplies.pop_front();
        return r;
    }
    // Requests are counted for the whole fixture, so the cases compare counts taken before and
    // after the call.
    size_t Count(const std::string& endpoint) { return fStandIn.Service().Requests(endpoint).size(); }

    std::vector<std::string> fShown;
    std::deque<bool> fReplies;
    PGXScriptServices fPrevious;
};

// The plug-in's folder read-only (a read-only mount: root may not write there either): the
// updater folder that cannot be made is told with the system's reason, and no "try again" is
// asked, as no connection would help.
TEST_F(RecoveryWithStandInTest, MissingDataFolderIsDownloadedFromTheService) {
    // The updater folder sits beside the data folder, inside the plug-in's folder.
    const std::string updater = (DataFolder().parent_path() / "Updater").string();
    const struct {
        const char* name;
        const char* endpoint;  // misbehaving endpoint, or nullptr
        printservice::Misbehaviour misbehaviour;
        std::vector<bool> replies;
        int32 result;
        std::vector<std::string> shown;
        // The expected requests for the archive and its companion. One status 500 costs one more
        // request of each, because the whole download is tried again.
        size_t archiveRequests;
        size_t companionRequests;
        bool readOnly = false;  // the plug-in's folder
    } cases[] = {
        {"offer taken, one download", nullptr, {}, {true}, 0, {"want"}, 1, 1},
        {"archive fails once, retried", "Tolva_Data.zip", {.status = 500, .times = 1}, {true, true}, 0,
         {"want", "failed"}, 2, 2},
        {"archive fails its check, user stops", "Tolva_Data.zip_unlock", {.wrongSignature = true}, {true, false}, 1,
         {"want", "failed"}, 1, 1},
        {"offer declined, nothing downloaded", nullptr, {}, {false}, 1, {"want"}, 0, 0},
        {"the plug-in's folder is read-only", nullptr, {}, {true, true}, 1,
         {"want", "unusable " + updater + ": Read-only file system"}, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the data folder the script is missing, which starts the offer to download.
        std::filesystem::remove_all(DataFolder());
        // Clears any misbehaviour that an earlier case set.
        fStandIn.Service().ClearMisbehaviour();
        if (c.endpoint) fStandIn.Service().SetMisbehaviour(c.endpoint, c.misbehaviour);
        const size_t archiveBefore = Count("Tolva_Data.zip");
        const size_t companionBefore = Count("Tolva_Data.zip_unlock");
        fShown.clear();
        fReplies.assign(c.replies.begin(), c.replies.end());
        // Removing the updater folder makes every case create it again; in the read-only case that
        // creation fails and no request is made.
        std::filesystem::remove_all(updater);
        // The mount lasts until the end of this iteration and is undone when the optional is
        // destroyed.
        std::optional<testsupport::ReadOnlyMount> readOnly;
        if (c.readOnly) {
            readOnly.emplace(DataFolder().parent_path());
            // Where a read-only mount cannot be made, the case is reported as skipped and left
            // out, and the loop goes on.
            if (!readOnly->Made()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": " << readOnly->Why() << "\n";
                continue;
            }
        }

        IDFile script;
        std::string text;
        EXPECT_EQ(PGXFileUtils::GetAndVerifyScriptFile("dlgscr.jsx", script, &text), c.result);
        EXPECT_EQ(fShown, c.shown);
        EXPECT_EQ(Count("Tolva_Data.zip") - archiveBefore, c.archiveRequests);
        EXPECT_EQ(Count("Tolva_Data.zip_unlock") - companionBefore, c.companionRequests);
        if (c.result == 0) {
            // The text handed back is the downloaded file's content.
            EXPECT_EQ(text, testsupport::ReadFile(DataFolder() / "dlgscr.jsx"));
        }
    }
}

// One yes to the download offer: "want" is the only dialog shown, and the handler's answer of 2
// becomes the dialog's result.
TEST_F(RecoveryWithStandInTest, TheISBNQuestionComesFromTheDownloadedDataFolder) {
    fReplies = {true};
    std::vector<host::ScriptQuestion> asked;
    host::ScriptEngine::Instance().SetQuestionHandler([&](const host::ScriptQuestion& q) {
        asked.push_back(q);
        return 2;
    });
    EXPECT_EQ(PGXDialogs::DoAddISBNDialog(), 2);
    EXPECT_EQ(fShown, std::vector<std::string>{"want"});
    ASSERT_EQ(asked.size(), 1u);
    // The question carries three buttons, the third one for the ISBN terms.
    EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Continue", "Cancel", "ISBN terms"}));
    // The ISBN addresses are the cached update feed's lookups.
    const std::string terms = PGXFileUtils::GetISBNTermsURL();
    EXPECT_NE(asked[0].message.find(terms), std::string::npos) << asked[0].message;
    const std::string header = host::ScriptArgs::Instance().GetUTF8("Tolva_gData_dialogs");
    // The URL goes into the header as an escaped literal followed by ",\n"; the second check
    // matches only the literal.
    EXPECT_NE(header.find("termsURL:" + PGXFileUtils::ToScriptStringLiteral(terms) + ",\n"), std::string::npos);
    EXPECT_NE(header.find("useOwnISBNURL:" + PGXFileUtils::ToScriptStringLiteral(PGXFileUtils::GetUseOwnISBNURL())),
              std::string::npos);
}

}  // namespace
