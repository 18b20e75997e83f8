/*
 * Checks that platform::OpenURL and platform::OpenFile pass only acceptable targets to the opener.
 * For each test, SetUp installs a recording lambda that logs kind and target into calls and
 * returns true. It keeps the opener SetOpener hands back so that TearDown can restore it. Each
 * test then compares calls with what should have been opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this, so it has to be replaced again in TearDown before the fixture
        // goes away.
        previous = platform::SetOpener([this](const std::string& kind, const std::string& target) {
            calls.push_back(kind + " " + target);
            return true;
        });
    }
    void TearDown() override { platform::SetOpener(previous); }

    platform::Opener previous;
    std::vector<std::string> calls;
};

TEST_F(OpenerTest, OnlyHttpAndHttpsReachTheOpener) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Rows that pass are http and https with a host, in any letter case. Rows that fail are other
    // schemes, an empty host, a space or line break, an option-like string and the empty string.
    const Case cases[] = {
        {"https://example.test/book?id=1", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://EXAMPLE.TEST/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.test/", false},
        {"https://", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"--help", false},
        {"", false},
    };
    for (const auto& c : cases) {
        calls.clear();
        EXPECT_EQ(platform::OpenURL(c.url), c.opened) << c.url;
        // A refused URL must not reach the opener at all; returning false is not enough.
        EXPECT_EQ(calls.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened && !calls.empty()) {
            EXPECT_EQ(calls[0], std::string("url ") + c.url);
        }
    }
}

TEST_F(OpenerTest, FilesAreHandedOverAsAbsolutePaths) {
    testsupport::TempHome home;
    // The name starts with a dash, and it must still reach the opener as the full absolute path.
    auto p = home.Root() / "-installer.run";
    testsupport::WriteFile(p, "x");
    ASSERT_TRUE(platform::OpenFile(p));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "file " + p.string());
    // A missing file is refused before the opener is called, so calls stays at one.
    EXPECT_FALSE(platform::OpenFile(home.Root() / "missing.pdf"));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(OpenerTest, OpenerResultIsPassedOn) {
    // This replacement is undone by TearDown, which restores the opener saved in SetUp.
    platform::SetOpener([](const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(platform::OpenURL("https://example.test/"));
}

}  // namespace
