#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/HostRun.h"
#include "support/TempHome.h"

namespace {

using testsupport::HostRun;

// Runs headless-host; the book data's notes on stderr are left out.
HostRun HeadlessHost(const std::vector<std::string>& args) {
    return testsupport::RunProgram(HEADLESS_HOST, args, false);
}

// The lines of kind "dialog", "alert" and "user", in order.
std::vector<std::string> DialogLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < out.size()) {
        const size_t end = out.find('\n', pos);
        const std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        for (const char* k : {"dialog: ", "alert: ", "user: "})
            if (line.rfind(k, 0) == 0) lines.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return lines;
}

TEST(HostRunDialogsTest, AboutShowsTheVersionTextAndEndsByItself) {
    testsupport::TempHome home;
    const HostRun r =
        HeadlessHost({"--home", (home.Root() / "h").string(), "--ui-language", "itIT", "--action", "about"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(DialogLines(r.out),
              (std::vector<std::string>{
                  "dialog: open VIEW 4600 of 0x16F100 (About)",
                  "dialog: VIEW 4600 shows \"Leafcraft\\nVersione 2.10.7.0d0\\n\\nCopyright 2024 Tolva. Tutti i diritti "
                  "riservati.\"",
                  "dialog: the host cancels VIEW 4600: no step left for it", "dialog: close VIEW 4600 (cancelled)"}))
        << r.out;
}

TEST(HostRunDialogsTest, TheShowAllMarkerShowsTranslatedAlertsTheUserAnswers) {
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    testsupport::WriteFile(h / "Desktop" / "debug_pgx_show_all_dialogs.txt", "");
    const auto session = home.Root() / "s.json";
    testsupport::WriteFile(session, R"({"ui-language": "deDE", "steps": [
        {"do": "answer-alert", "button": "OK"},
        {"do": "press", "widget": "0x16F193"},
        {"do": "answer-alert", "button": "1"}]})");
    const HostRun r = HeadlessHost({"--home", h.string(), "--action", "about", session.string()});
    // The refused press below fails the run.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("error: step 2 was refused (see the user lines above)\n"), std::string::npos) << r.out;
    const auto lines = DialogLines(r.out);
    ASSERT_GT(lines.size(), 12u) << r.out;
    EXPECT_EQ(lines[0], "dialog: open VIEW 5100 of 0x16F100 (alert)");
    EXPECT_EQ(lines[1], "alert: \"Leafcraft\" Das Vorlagendokument konnte nicht erstellt werden. [OK]");
    EXPECT_EQ(lines[2], "user: press 1538 \"OK\"");
    EXPECT_EQ(lines[3], "alert: answer [OK]");
    EXPECT_EQ(lines[4], "dialog: close VIEW 5100 (1538)");
    // The second alert has no button 2: the press is refused, then the user answers it.
    EXPECT_EQ(lines[7], "user: press 0x16F193 refused: hidden");
    EXPECT_EQ(lines[8], "user: press 1538 \"OK\"");
    // Everything after is cancelled by the host; the About box comes last.
    EXPECT_EQ(lines[lines.size() - 4], "dialog: open VIEW 4600 of 0x16F100 (About)");
    EXPECT_EQ(lines.back(), "dialog: close VIEW 4600 (cancelled)");
}

// The don't-show-again box of the plug-in's own alert, ticked in one run, is honoured in the
// next run of the same user, and the suppressed confirmation keeps its "No".
TEST(HostRunDialogsTest, ADontShowChoiceOutlivesTheRun) {
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    testsupport::WriteFile(h / "Desktop" / "debug_pgx_show_all_dialogs.txt", "");
    // The delete confirmation is the 22nd alert of the show-all sequence.
    std::string steps;
    for (int i = 0; i < 21; ++i) steps += R"({"do": "answer-alert", "button": "1"},)";
    steps += R"({"do": "answer-alert", "button": "No", "dont-show": true})";
    const auto session = home.Root() / "s.json";
    testsupport::WriteFile(session, "{\"steps\": [" + steps + "]}");
    const HostRun first = HeadlessHost({"--home", h.string(), "--action", "about", session.string()});
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find("user: tick 0x16F197 on\nuser: press 0x16F193 \"No\"\nalert: answer [No]"),
              std::string::npos)
        << first.out;
    EXPECT_EQ(testsupport::ReadFile(h / ".config" / "Headless Host" / "DontShowAgain.txt"), "1503488 0 1\n");

    const HostRun second = HeadlessHost({"--home", h.string(), "--action", "about"});
    EXPECT_EQ(second.out.find("Do you really want to remove the selected project?"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("Do you really want to log out now?"), std::string::npos);
}

}  // namespace
