/*
 * Drives the save and open file choosers through the scripted user of a host::Session. Each case
 * queues at most one chooser step, followed by an unrelated "answer-alert" step. It then shows the
 * chooser and checks the chosen file, that only the chooser's own step was used, whether the step
 * was refused, and the single "chooser" transcript line. Picked paths resolve against HOME whether
 * absolute, relative or starting with "~". A folder given to a save chooser gets the proposed file
 * name, while an open chooser refuses missing files and folders. Without a session the chooser
 * ends cancelled.
 */
#include <gtest/gtest.h>

#include "host/FileChooser.h"
#include "host/HostSession.h"
#include "support/TempHome.h"

namespace {

// One row of the table below. The refused field defaults to false, so only the failing rows spell
// it out.
struct ChooserCase {
    const char* name;
    bool save;
    host::UserStep step;  // kind "" : no step at all
    const char* expect;   // relative to HOME; "" : cancelled
    bool refused = false;  // the step cannot be followed (the run fails)
};

TEST(FileChooserTest, TheScriptedUserPicksOrCancels) {
    testsupport::TempHome home;
    testsupport::WriteFile(home.Root() / "Books" / "Old.indd", "x");
    const ChooserCase cases[] = {
        {"save: an absolute file", true, host::steps::PickFile(home.Root() / "Books" / "New.indd"), "Books/New.indd"},
        {"save: relative to HOME", true, host::steps::PickFile("Books/New.indd"), "Books/New.indd"},
        {"save: from ~", true, host::steps::PickFile("~/Books/New.indd"), "Books/New.indd"},
        {"save: a folder takes the proposed name", true, host::steps::PickFile("Books"), "Books/A title Pages.indd"},
        {"save: cancelled", true, host::steps::CancelFileChooser(), ""},
        {"save: no step for it", true, host::UserStep{}, ""},
        {"save: the folder is missing", true, host::steps::PickFile("Nowhere/New.indd"), "", true},
        {"open: an existing file", false, host::steps::PickFile("Books/Old.indd"), "Books/Old.indd"},
        {"open: a missing file", false, host::steps::PickFile("Books/Missing.indd"), "", true},
        {"open: a folder", false, host::steps::PickFile("Books"), "", true},
        {"open: cancelled", false, host::steps::CancelFileChooser(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh session, so steps, refusals and transcript lines do not carry
        // over between cases.
        host::Session session;
        // A default UserStep has an empty kind, so the "no step" row queues nothing. The chooser
        // then meets only the alert step, leaves it in place and ends cancelled.
        if (!c.step.kind.empty()) session.User().Append(c.step);
        // Checking that this step is still next proves that the chooser neither used it nor
        // skipped past it.
        session.User().Append(host::UserStep{"answer-alert", {}, 0});  // a later step stays where it is
        std::unique_ptr<SDKFileChooserBase> chooser;
        if (c.save) {
            auto save = std::make_unique<SDKFileSaveChooser>();
            // This name is what the chooser proposes: picking the folder "Books" gives Books/A
            // title Pages.indd.
            save->SetFilename(PMString("A title Pages.indd"));
            chooser = std::move(save);
        } else {
            chooser = std::make_unique<SDKFileOpenChooser>();
        }
        chooser->SetTitle(PMString("Choose"));
        chooser->ShowDialog();
        const std::string expect = c.expect;
        EXPECT_EQ(chooser->IsChosen(), !expect.empty());
        if (expect.empty()) {
            EXPECT_TRUE(chooser->GetIDFile().IsEmpty());
        } else {
            EXPECT_EQ(chooser->GetIDFile().GetPath(), home.Root() / expect);
        }
        ASSERT_TRUE(session.User().PeekNext());
        EXPECT_EQ(session.User().PeekNext()->kind, "answer-alert");
        // A refused step is counted in RefusedSteps and also reported once under "user" in the
        // transcript.
        EXPECT_EQ(session.User().RefusedSteps().size(), c.refused ? 1u : 0u);
        EXPECT_EQ(session.GetTranscript().Texts("user").size(), c.refused ? 1u : 0u);
        const auto lines = session.GetTranscript().Texts("chooser");
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 tests only for the prefix, because the text after the arrow
        // differs from case to case.
        EXPECT_EQ(lines[0].rfind(c.save ? "save \"Choose\" proposing \"A title Pages.indd\" -> " : "open \"Choose\" -> ", 0),
                  0u)
            << lines[0];
    }
}

// No Session exists here, so ShowDialog returns at once with nothing chosen.
TEST(FileChooserTest, WithoutASessionTheChooserIsCancelled) {
    SDKFileOpenChooser chooser;
    chooser.ShowDialog();
    EXPECT_FALSE(chooser.IsChosen());
}

}  // namespace
