/*
 * Checks RangeProgressBar against the session transcript and the scripted cancels. A 0 to 200 bar
 * is stepped by 20, which is eleven positions. A "cancel-progress" step with an "at" percent makes
 * WasCancelled(true) report true from that percent on. The "progress" channel opens at 0% with an
 * empty task, logs each position, and closes at 100% when the bar is destroyed.
 */
#include "host/ProgressBar.h"

#include <gtest/gtest.h>

#include "host/HostSession.h"

namespace {

TEST(ProgressBarTest, RecordsItsCourseAndCancelsWhereTheScriptSays) {
    struct Case {
        const char* at;  // nullptr: no cancel step
        int cancelledFrom;  // first position (percent) that reports the cancel, -1 never
    };
    const Case cases[] = {{nullptr, -1}, {"0", 0}, {"50", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at ? c.at : "none");
        host::Session session;
        if (c.at) session.User().Append(host::UserStep{"cancel-progress", {{"at", c.at}}, 1});
        int firstCancelled = -1;
        {
            RangeProgressBar bar(PMString("Title"), 0, 200);
            bar.SetTaskText(PMString("Task"));
            for (int pos = 0; pos <= 200; pos += 20) {
                bar.SetPosition(pos);
                // Percent maps the position onto the 0 to 200 range: a cancel at "50" is first
                // seen at position 100.
                if (bar.WasCancelled(true) && firstCancelled < 0) firstCancelled = bar.Percent();
            }
        }
        EXPECT_EQ(firstCancelled, c.cancelledFrom);
        const auto lines = session.GetTranscript().Texts("progress");
        ASSERT_GE(lines.size(), 3u);
        // The open line is written at construction, before SetTaskText, so its task field is
        // empty.
        EXPECT_EQ(lines.front(), "Title |  | 0% | open");
        EXPECT_EQ(lines.back(), "Title | Task | 100% | closed");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("position") != std::string::npos; }),
                  11);
    }
}

}  // namespace
