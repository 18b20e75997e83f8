// The wall-art plug-in's data-folder scripts: the check against the signed companion reads
// both files in text mode, and a missing script goes to the plug-in's missing-file recovery.
#include <gtest/gtest.h>

#include "Signer.h"
#include "WallArtTestKit.h"
#include "pgx_printservice_paths.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {

namespace fs = std::filesystem;
using wallarttest::LogMessages;
using wallarttest::SupportFolder;

// The same script with LF and with CR LF line ends; the test expects the CR LF file to be read
// back as kScript.
const std::string kScript = "var a = 1;\nvar b = 2;\n";
const std::string kScriptCRLF = "var a = 1;\r\nvar b = 2;\r\n";

// What the recovery installs when it is called: a fresh data folder with these files.
struct Fresh {
    bool installs = false;
    std::string script;     // empty: none
    std::string companion;  // empty: none
};
// These are globals because Recover is a plain function pointer handed to SetMissingFileRecovery
// and cannot capture fixture state.
Fresh gFresh;
fs::path gData;
int gRecoveries = 0;

// Counts each call and always reports an attempt; only when gFresh.installs is set does it wipe
// the data folder, write the files that gFresh names and report a fresh folder.
int32 Recover(const IDFile&, bool& attempted, bool& fresh) {
    ++gRecoveries;
    attempted = true;
    if (!gFresh.installs) return 0;
    fs::remove_all(gData);
    fs::create_directories(gData);
    if (!gFresh.script.empty()) testsupport::WriteFile(gData / "scr.jsx", gFresh.script);
    if (!gFresh.companion.empty()) testsupport::WriteFile(gData / "scr.jsx_unlock", gFresh.companion);
    fresh = true;
    return 0;
}

class WallArtScripts : public ::testing::Test {
protected:
    // gData changes with each TempHome, so it and the recovery state are reset for every test;
    // TearDown removes the hook so later tests never reach Recover.
    void SetUp() override {
        ASSERT_TRUE(fSigner.Load(PGX_STANDIN_SIGNING_KEY_FILE));
        gData = SupportFolder(home) / "Tolva Wall Art Data";
        fs::create_directories(gData);
        gFresh = {};
        gRecoveries = 0;
        PGXFileUtils::SetMissingFileRecovery(&Recover);
    }
    void TearDown() override { PGXFileUtils::SetMissingFileRecovery(nullptr); }
    testsupport::TempHome home;
    printservice::Signer fSigner;
};

// The second case signs the LF text but stores CR LF bytes, and it still verifies and returns LF
// text, so the check runs over the text-mode reading; with both files present, the recovery is
// never called.
TEST_F(WallArtScripts, CompanionsAreCheckedOverTextModeBytes) {
    struct Case {
        const char* name;
        std::string stored;      // the script's bytes on disk
        std::string signedOver;  // the bytes the companion was made for
        std::string runText;     // the verified text handed back
    };
    const Case cases[] = {
        {"LF file, signed over its bytes", kScript, kScript, kScript},
        {"CR LF file, signed over its LF reading", kScriptCRLF, kScript, kScript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(gData / "scr.jsx", c.stored);
        testsupport::WriteFile(gData / "scr.jsx_unlock", fSigner.CompanionFor(c.signedOver));
        IDFile file;
        std::string text;
        EXPECT_EQ(PGXFileUtils::GetAndVerifyScriptFile("scr.jsx", file, &text), 0);
        EXPECT_EQ(file.GetPath(), gData / "scr.jsx");
        EXPECT_EQ(text, c.runText);
        EXPECT_EQ(gRecoveries, 0);
    }
}

// Each case starts from an empty data folder, so the script is missing and the recovery runs
// exactly once; the result then depends on which files the fresh folder holds.
TEST_F(WallArtScripts, AMissingScriptGoesToTheRecovery) {
    struct Case {
        const char* name;
        Fresh fresh;
        int32 result;
        const char* lastLog;  // nullptr: not looked at
    };
    const std::string signedScript = fSigner.CompanionFor(kScript);
    const Case cases[] = {
        {"fresh folder holds both", {true, kScript, signedScript}, 0, nullptr},
        {"fresh folder lacks the script", {true, "", signedScript}, 1,
         "theScriptFileOut failed verification and doesn't exist in PGXFileUtils::GetAndVerifyScriptFile()."},
        {"fresh folder lacks the companion", {true, kScript, ""}, 1,
         "scriptUnlockFile doesn't exist in PGXFileUtils::GetAndVerifyScriptFile()."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the folder keeps files from the previous case from counting as present.
        fs::remove_all(gData);
        fs::create_directories(gData);
        gFresh = c.fresh;
        gRecoveries = 0;
        IDFile file;
        std::string text;
        EXPECT_EQ(PGXFileUtils::GetAndVerifyScriptFile("scr.jsx", file, &text), c.result);
        EXPECT_EQ(gRecoveries, 1);
        if (c.result == 0) {
            EXPECT_EQ(text, kScript);
        }
        if (c.lastLog) {
            EXPECT_EQ(LogMessages(home).back(), c.lastLog);
        }
    }
}

}  // namespace
