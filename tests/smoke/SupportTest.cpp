/*
 * Checks that a TempHome points HOME and XDG_DESKTOP_DIR into its own root, that a CRLF file
 * written below a new subfolder reads back unchanged, and that HOME regains its earlier value
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempHome.h"

TEST(TempHome, PointsHomeAndXdgFoldersBeneathItAndRestores) {
    const char* before = std::getenv("HOME");
    std::string saved = before ? before : "";
    {
        testsupport::TempHome home;
        EXPECT_EQ(std::getenv("HOME"), home.Root().string());
        EXPECT_EQ(std::getenv("XDG_DESKTOP_DIR"), home.Desktop().string());
        testsupport::WriteFile(home.Root() / "a" / "b.txt", "x\r\n");
        EXPECT_EQ(testsupport::ReadFile(home.Root() / "a" / "b.txt"), "x\r\n");
    }
    const char* after = std::getenv("HOME");
    EXPECT_EQ(after ? std::string(after) : "", saved);
}
