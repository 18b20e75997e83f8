// Finding, checking and recovering data-folder scripts.
#include <algorithm>

#include "ScriptsTestKit.h"

namespace {

using scriptstest::ScriptsTest;

// The state the data folder is put in before a case; Prepare turns each value into files under
// fData.
enum class Start { Valid, MissingScript, MissingCompanion, BadSignature, NoDataFolder };
// What one queued download leaves in the data folder; Queue turns each value into one queued
// download, and Fails queues one that reports failure.
enum class Fresh { Valid, BadSignature, NoCompanion, Fails };

// One row of the lookup table. The answers go to fAnswers and serve the prompts in the order they
// come, the downloads are queued in order and must all be used, and the alerts must match exactly
// and in order. The cases in which the user declines give no answers at all.
struct LookupCase {
    const char* name;
    Start start;
    std::vector<bool> answers;
    std::vector<Fresh> downloads;
    // The expected return of GetAndVerifyScriptFile: 0 when a valid script was found, 1 when not;
    // the path and text are checked only on 0.
    int32 result;
    std::vector<std::string> alerts;
    std::vector<std::string> logIncludes;  // in this order, other lines may come between
};

// Two script bodies that differ, so the text handed back shows whether the old copy or the
// downloaded one was taken.
const std::string kOld = "app.scriptArgs.set('ran', 'old');";
const std::string kNew = "app.scriptArgs.set('ran', 'new');";
// Function names as they appear inside the expected log lines.
const std::string kWhere = "PGXFileUtils::GetAndVerifyScriptFile()";
const std::string kMissing = "PGXFileUtils::HandleTolvaDataFileMissing()";

class LookupTest : public ScriptsTest {
protected:
    // WriteSigned writes the script together with its companion. Each faulty state starts from
    // that and then breaks one piece, so only the named fault is present.
    void Prepare(Start start) {
        switch (start) {
            case Start::Valid: WriteSigned("scr.jsx", kOld); break;
            case Start::MissingScript:
                WriteSigned("scr.jsx", kOld);
                // Only the script goes; its companion stays behind.
                std::filesystem::remove(fData / "scr.jsx");
                break;
            // A plain write: the script without any companion.
            case Start::MissingCompanion: testsupport::WriteFile(fData / "scr.jsx", kOld); break;
            case Start::BadSignature:
                WriteSigned("scr.jsx", kOld);
                // Appending after signing changes the bytes, so the companion no longer matches
                // and the check logs "hashes did not match".
                testsupport::WriteFile(fData / "scr.jsx", kOld + "// changed");
                break;
            // The loop has just created fData, so it is removed again here.
            case Start::NoDataFolder: std::filesystem::remove_all(fData); break;
        }
    }
    void Queue(Fresh f) {
        switch (f) {
            // QueueDownload stores the action, which runs when the code under test downloads;
            // queued actions run in queue order.
            case Fresh::Valid: QueueDownload([this] { WriteSigned("scr.jsx", kNew); }); break;
            case Fresh::BadSignature:
                QueueDownload([this] {
                    WriteSigned("scr.jsx", kNew);
                    // The same tampering as Start::BadSignature, applied to the downloaded copy.
                    testsupport::WriteFile(fData / "scr.jsx", kNew + "// changed");
                });
                break;
            case Fresh::NoCompanion:
                QueueDownload([this] { testsupport::WriteFile(fData / "scr.jsx", kNew); });
                break;
            case Fresh::Fails: QueueFailedDownload(); break;
        }
    }
};

// True when every wanted line appears in lines, in the wanted order.
::testing::AssertionResult HasInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    // it only moves forward, so each wanted line is searched for after the previous match.
    // Example: wanted {A, B, A} passes for lines {A, X, B, A} but fails for {A, B}, where the
    // second A is never found.
    auto it = lines.begin();
    for (const std::string& w : wanted) {
        it = std::find(it, lines.end(), w);
        if (it == lines.end()) {
            std::string all;
            for (const auto& l : lines) all += "\n  " + l;
            // The failure message lists the whole log, so a mismatch can be read without running
            // the test again.
            return ::testing::AssertionFailure() << "missing (in order): " << w << "\nlog:" << all;
        }
        // Stepping past the match keeps one log line from satisfying two wanted entries.
        ++it;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LookupTest, LookupAndRecoveryFlows) {
    const LookupCase cases[] = {
        {"present and valid", Start::Valid, {}, {}, 0, {}, {}},
        {"missing script, user declines every offer",
         Start::MissingScript,
         {},
         {},
         1,
         {"want", "want", "want", "baddata"},
         {"User did not attempt to download Tolva Data folder in " + kMissing + ".",
          "GetFileHashHex() failed in GetIsFileValid().",
          "User did not attempt to download Tolva Data folder in " + kMissing + ".",
          "theScriptFileOut failed verification in " + kWhere + "."}},
        {"missing script, fresh data folder has it",
         Start::MissingScript,
         {true},
         {Fresh::Valid},
         0,
         {"want"},
         {"Download of Tolva Data folder success in " + kMissing + "."}},
        {"missing companion, still missing after the download",
         Start::MissingCompanion,
         {true},
         {Fresh::NoCompanion},
         1,
         {"want"},
         {"Download of Tolva Data folder success in " + kMissing + ".",
          "HandleTolvaDataFileMissing() for scriptUnlockFile failed in " + kWhere + "."}},
        {"failing twice: one download offer, then final",
         Start::BadSignature,
         {true},
         {Fresh::BadSignature},
         1,
         {"want", "baddata"},
         {"Validation failed in GetIsFileValid(): hashes did not match.",
          "theScriptFileOut failed verification in " + kWhere + ".",
          "A fresh Tolva Data folder in PGXFileUtils::HandleTolvaDataScriptFailedCodesign() could not validate: "
          "\"scr.jsx\"."}},
        {"failing check, fresh copy passes", Start::BadSignature, {true}, {Fresh::Valid}, 0, {"want"}, {}},
        {"failing check, user declines", Start::BadSignature, {}, {}, 1, {"want", "baddata"}, {}},
        {"failing check, download fails",
         Start::BadSignature,
         {true},
         {Fresh::Fails},
         1,
         {"want", "unexpected Error:[HTDFM:002]", "baddata"},
         {}},
        {"fresh copy misses the companion",
         Start::BadSignature,
         {true},
         {Fresh::NoCompanion},
         1,
         {"want", "baddata"},
         {"A fresh Tolva Data folder in PGXFileUtils::HandleTolvaDataScriptFailedCodesign() is missing one or both "
          "of these files: \"scr.jsx\" and/or \"scr.jsx_unlock\"."}},
        {"download retried until it works",
         Start::MissingScript,
         {true, true, true},
         {Fresh::Fails, Fresh::Fails, Fresh::Valid},
         0,
         {"want", "failed", "failed"},
         {"Download of Tolva Data folder failed in " + kMissing + ".",
          "User chose to retry download of Tolva Data folder in " + kMissing + ".",
          "Retry failed in " + kMissing + ".",
          "User chose to retry download of Tolva Data folder in " + kMissing + ".",
          "Retry successfull in " + kMissing + ".",
          "Download of Tolva Data folder success in " + kMissing + "."}},
        {"download failing, user stops retrying",
         Start::MissingScript,
         {true, true, false},
         {Fresh::Fails, Fresh::Fails},
         1,
         {"want", "failed", "failed", "want", "want", "baddata"},
         {"Retry failed in " + kMissing + ".",
          "User chose NOT to retry download of Tolva Data folder in " + kMissing + "."}},
        {"no data folder, user declines",
         Start::NoDataFolder,
         {},
         {},
         1,
         {"want"},
         {"PGXAppendPath error in " + kWhere + " appending \"scr.jsx\" [Err: 3]"}},
        {"no data folder, fresh one installed", Start::NoDataFolder, {true}, {Fresh::Valid}, 0, {"want"}, {}},
    };
    // All cases share one fixture, so each case resets the data folder, alerts, download counter,
    // queued results and answers before it runs.
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(fData);
        std::filesystem::create_directories(fData);
        fAlerts.clear();
        fDownloads = 0;
        fDownloadResults.clear();
        fAnswers.assign(c.answers.begin(), c.answers.end());
        Prepare(c.start);
        for (Fresh f : c.downloads) Queue(f);
        // The log keeps growing across cases; this index limits the checks to the lines of this
        // case.
        const size_t logBefore = Log().size();

        IDFile script;
        std::string text;
        EXPECT_EQ(PGXFileUtils::GetAndVerifyScriptFile("scr.jsx", script, &text), c.result);
        EXPECT_EQ(fAlerts, c.alerts);
        // Every queued download must have been used, and no more than those.
        EXPECT_EQ(fDownloads, static_cast<int>(c.downloads.size()));
        const auto lines = LogSince(logBefore);
        EXPECT_TRUE(HasInOrder(lines, c.logIncludes));
        // A valid script is found without writing any log line.
        if (c.start == Start::Valid) {
            EXPECT_TRUE(lines.empty());
        }
        if (c.result == 0) {
            // On success the path is the data folder's script and text holds that file's bytes;
            // after a Fresh::Valid download those bytes are kNew.
            EXPECT_EQ(script.GetPath(), fData / "scr.jsx");
            EXPECT_EQ(text, testsupport::ReadFile(fData / "scr.jsx"));
        }
    }
}

// The checked text is what gets handed to RunVerifiedScript, so the file on disk is not read a
// second time.
TEST_F(ScriptsTest, TheCheckedBytesAreTheBytesThatRun) {
    WriteSigned("scr.jsx", kOld);
    IDFile script;
    std::string text;
    ASSERT_EQ(PGXFileUtils::GetAndVerifyScriptFile("scr.jsx", script, &text), 0);
    // Someone changes the file between the check and the run: the checked text still runs.
    testsupport::WriteFile(fData / "scr.jsx", "app.scriptArgs.set('ran', 'swapped');");
    EXPECT_EQ(PGXFileUtils::RunVerifiedScript(script, text), 0);
    // 'ran' holds the value set by kOld, the text that was checked.
    EXPECT_EQ(host::ScriptArgs::Instance().GetUTF8("ran"), "old");
}

TEST_F(ScriptsTest, MissingFileRoutineReportsItsFlags) {
    // Both flags start as true, so false afterwards proves that they were written.
    bool attempted = true, fresh = true;
    IDFile present(fData / "a.txt");
    testsupport::WriteFile(present.GetPath(), "x");
    // A file that is present gives 0 with both flags false and no prompt.
    EXPECT_EQ(PGXFileUtils::HandleTolvaDataFileMissing(present, &attempted, &fresh), 0);
    EXPECT_FALSE(attempted);
    EXPECT_FALSE(fresh);
    EXPECT_TRUE(fAlerts.empty());

    const IDFile missing(fData / "b.txt");
    const size_t before = Log().size();
    // One yes to the offer and one download that writes nothing: the file is still missing
    // afterwards, so the call returns 1 with both flags true.
    fAnswers = {true};
    QueueDownload(nullptr);
    EXPECT_EQ(PGXFileUtils::HandleTolvaDataFileMissing(missing, &attempted, &fresh), 1);
    EXPECT_TRUE(attempted);
    EXPECT_TRUE(fresh);
    const auto lines = LogSince(before);
    ASSERT_FALSE(lines.empty());
    // The first line names the missing file, and the last one reports it missing from the fresh
    // folder as well.
    EXPECT_EQ(lines.front(), kMissing + " missing file: \"" + missing.GetString() + "\".");
    EXPECT_EQ(lines.back(), "File missing in fresh Tolva Data folder in " + kMissing + ": \"" + missing.GetString() + "\".");
}

}  // namespace
