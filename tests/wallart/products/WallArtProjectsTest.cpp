// Wall-art project records and "Projects.xml": defaults, the element order and bytes of the
// file, exact round trips, id repair, unreadable files, list order and the projects tree.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>

#include "../foundation/WallArtTestKit.h"
#include "host/HostSession.h"
#include "support/ProjectsFile.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/PGXBooksTreeView.h"
#include "wallart/products/ProjectManager.h"

namespace {

namespace fs = std::filesystem;

class WallArtProjects : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(Support()); }
    fs::path Support() const { return wallarttest::SupportFolder(home); }
    std::string Path() const { return (Support() / "Projects.xml").string(); }
    static std::string File(const std::string& items) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<ProjectItems>\r\n" + items + "</ProjectItems>\r\n";
    }
    static std::string Item(const std::string& id, const std::string& title, const std::string& extra = "") {
        return "<ProjectItem><ProjectData><ProjectName></ProjectName></ProjectData><WallArtData><KVRNID>" + id +
               "</KVRNID><Title>" + title + "</Title>" + extra + "</WallArtData></ProjectItem>\r\n";
    }
    std::vector<std::string> Log() const { return wallarttest::LogMessages(home); }
    bool Logged(const std::string& part) const {
        for (const auto& line : Log())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    testsupport::TempHome home;
    host::Session session;
};

// A record made directly as a WallArtItem has eleven default keys, no ProductCode and a
// 36-character KVRNID that differs from its project id. Its path converts to an IDFile only once a
// path has been set, and a path with spaces and non-ASCII letters comes back unchanged.
TEST_F(WallArtProjects, NewRecordDefaultsAndTwoIndependentIds) {
    WallArtItem item;
    const ProjectItemMap& m = item.GetWallArtMap();
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"HasBeenOrdered", "false"}, {"INDDWallArtFilePath", ""}, {"JPEGPagesFilePath", ""}, {"LastUploadDate", ""},
        {"MaterialCode", ""},        {"SizeCode", ""},            {"Title", ""},             {"TolvaWallArtID", ""},
        {"UploadDates", ""},         {"WallArtCreateDate", ""},   {"version", "1"}};
    for (const auto& [key, value] : defaults) {
        ASSERT_TRUE(m.count(key)) << key;
        EXPECT_EQ(m.at(key), value) << key;
    }
    // Items added through ProjectManager::AddNewWallArtItem do carry photo_print, as the later
    // tests expect, so the product comes from the manager and not from the record.
    EXPECT_EQ(m.count("ProductCode"), 0u) << "a bare record has no product";
    EXPECT_EQ(item.GetKVRNID().size(), 36u);
    EXPECT_NE(item.GetKVRNID(), item.GetProjectID());
    IDFile file;
    // With the default empty path the conversion reports false, so a caller can tell that the
    // record has no file yet.
    EXPECT_FALSE(item.GetINDDWallArtFileIDFile(file));
    item.SetINDDWallArtFilePath("/tmp/a b/é.indd");
    ASSERT_TRUE(item.GetINDDWallArtFileIDFile(file));
    EXPECT_EQ(file.GetPath(), fs::path("/tmp/a b/é.indd"));
}

// One added item renders with LF line ends, with its ProjectData block followed by WallArtData
// keys in sorted order and ProductCode set to photo_print. The saved file holds the same text with
// CRLF line ends.
TEST_F(WallArtProjects, FileBytesHaveProjectDataThenWallArtDataInKeyOrder) {
    ProjectManager one;
    one.AddNewWallArtItem("Solo");
    int result = -1;
    // RenderProjectsFile reports its status through the out parameter, and 0 means success.
    // Priming it with -1 shows that the call really wrote it.
    const std::string bytes = one.RenderProjectsFile(result);
    ASSERT_EQ(result, 0);
    const WallArtItem* item = one.GetNthBookItem(0);
    const std::string expected = testsupport::OneItemProjectsFile(*item, "WallArtData",
        "            <HasBeenOrdered>false</HasBeenOrdered>\n            <INDDWallArtFilePath></INDDWallArtFilePath>\n"
        "            <JPEGPagesFilePath></JPEGPagesFilePath>\n            <KVRNID>" + item->GetKVRNID() + "</KVRNID>\n"
        "            <LastUploadDate></LastUploadDate>\n            <MaterialCode></MaterialCode>\n"
        "            <ProductCode>photo_print</ProductCode>\n            <SizeCode></SizeCode>\n"
        "            <Title>Solo</Title>\n            <TolvaWallArtID></TolvaWallArtID>\n"
        "            <UploadDates></UploadDates>\n            <WallArtCreateDate></WallArtCreateDate>\n"
        "            <version>1</version>\n");
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(one.SaveAllProjectsFile(Path()), 0);
    EXPECT_EQ(testsupport::ReadFile(Path()), testsupport::WithCRLF(expected));
}

// Hard texts make an exact round trip: whitespace-only text, control characters, XML specials, the
// CDATA terminator and non-ASCII letters. Each text goes into the title, the material code and the
// path of one record.
TEST_F(WallArtProjects, TextsReadBackByteForByte) {
    const std::vector<std::string> texts = {
        "plain", "  leading and trailing  ", "   ", "\t", "line\nbreak", "cr\rlf\r\n", "bell\x07 and \x1f",
        "<&>\"'", "]]> inside", "Größe 30×40 — 額", "tab\tseparated"};
    ProjectManager m;
    // Each new item is inserted at index 0, so GetNthBookItem(0) is always the item just added.
    for (const auto& t : texts) {
        m.AddNewWallArtItem(t);
        m.GetNthBookItem(0)->SetMaterialCode(t);
        m.GetNthBookItem(0)->SetINDDWallArtFilePath(t);
    }
    ASSERT_EQ(m.SaveAllProjectsFile(Path()), 0);
    ProjectManager back;
    ASSERT_EQ(back.LoadProjectsFromFilePath(Path(), false), 0);
    ASSERT_EQ(back.GetBookItemCount(), static_cast<int>(texts.size()));
    for (int i = 0; i < back.GetBookItemCount(); ++i) {
        // The loaded order is the reverse of the order of adding. With 11 texts, i = 0 reads
        // texts[10], "tab\tseparated".
        const std::string& t = texts[texts.size() - 1 - static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(back.GetNthBookItem(i)->GetTitle(), t);
        EXPECT_EQ(back.GetNthBookItem(i)->GetMaterialCode(), t);
        EXPECT_EQ(back.GetNthBookItem(i)->GetINDDWallArtFilePath(), t);
        // Comparing whole maps shows that no key was gained or lost on the way, in either the
        // WallArtData or the ProjectData part.
        EXPECT_EQ(back.GetNthBookItem(i)->GetWallArtMap(), m.GetNthBookItem(i)->GetWallArtMap());
        EXPECT_EQ(back.GetNthBookItem(i)->GetProjectMap(), m.GetNthBookItem(i)->GetProjectMap());
    }
}

// Loading keeps unknown WallArtData keys, fills in missing keys with their defaults and skips
// elements other than ProjectItem, such as <Other/>. A ProjectItem with only ProjectData still
// becomes a record with a fresh id and version 1.
TEST_F(WallArtProjects, UnknownKeysSurviveAndMissingKeysGetDefaults) {
    testsupport::WriteFile(Path(), File("<ProjectItem><ProjectData><ProjectName>n</ProjectName></ProjectData>"
                                        "<WallArtData><Zeta>z</Zeta><Title>T</Title><KVRNID>id-1</KVRNID>"
                                        "<Alpha/></WallArtData></ProjectItem>\r\n"
                                        "<Other/><ProjectItem><ProjectData/></ProjectItem>\r\n"));
    ProjectManager m;
    ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), false), 0);
    ASSERT_EQ(m.GetBookItemCount(), 2);
    const WallArtItem* a = m.GetNthBookItem(0);
    EXPECT_EQ(a->Peek("Zeta"), "z");
    EXPECT_EQ(a->GetWallArtMap().count("Alpha"), 1u);
    EXPECT_EQ(a->Peek("HasBeenOrdered"), "false");
    EXPECT_EQ(a->GetKVRNID(), "id-1");
    const WallArtItem* b = m.GetNthBookItem(1);
    EXPECT_EQ(b->GetKVRNID().size(), 36u) << "a record without WallArtData gets a fresh id";
    EXPECT_EQ(b->Peek("version"), "1");
    int result = -1;
    const std::string text = m.RenderProjectsFile(result);
    // The empty <Alpha/> is written back in long form. Keys sort by raw bytes, so 'W' sorts before
    // 'Z', which sorts before 'v'.
    EXPECT_LT(text.find("<Alpha></Alpha>"), text.find("<HasBeenOrdered>"));
    EXPECT_LT(text.find("<WallArtCreateDate>"), text.find("<Zeta>z</Zeta>"));
    EXPECT_LT(text.find("<Zeta>z</Zeta>"), text.find("<version>")) << "byte order: upper case before lower case";
}

// Of the four records, A keeps "same" and D keeps "other". B's empty id and C's second "same" both
// get new ids, and the log names each of them by its zero-based position.
TEST_F(WallArtProjects, EmptyAndRepeatedIdsAreRepairedAndSaved) {
    testsupport::WriteFile(Path(), File(Item("same", "A") + Item("", "B") + Item("same", "C") + Item("other", "D")));
    ProjectManager m;
    ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), false), 0);
    ASSERT_EQ(m.GetBookItemCount(), 4);
    std::set<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(m.GetNthBookItem(i)->GetKVRNID().empty());
        ids.insert(m.GetNthBookItem(i)->GetKVRNID());
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(m.GetNthBookItem(0)->GetKVRNID(), "same") << "the first holder keeps its id";
    EXPECT_EQ(m.GetNthBookItem(3)->GetKVRNID(), "other");
    // Positions count from zero: B is project 1 and the second holder of "same" is project 2.
    EXPECT_TRUE(Logged("Empty KVRNID of project 1"));
    EXPECT_TRUE(Logged("Repeated KVRNID of project 2"));
    // The repaired ids were written, so the next load finds the same ones.
    ProjectManager again;
    ASSERT_EQ(again.LoadProjectsFromFilePath(Path(), false), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again.GetNthBookItem(i)->GetKVRNID(), m.GetNthBookItem(i)->GetKVRNID());
}

// Each unreadable file makes the load return 1 with an empty list and leaves a byte-exact copy at
// Projects.xml.unreadable. A later save writes a new Projects.xml and leaves that copy as it was.
TEST_F(WallArtProjects, UnreadableFilesAreKeptAsideNeverOverwritten) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not XML", "this is not xml"},
        {"wrong root", "<?xml version=\"1.0\" ?><Projects><ProjectItem/></Projects>"},
        {"cut short", "<?xml version=\"1.0\" ?><ProjectItems><ProjectItem><WallArtData>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the copy first makes each case prove its own copy instead of finding the one
        // left by the case before.
        fs::remove(Path() + ".unreadable");
        testsupport::WriteFile(Path(), c.bytes);
        ProjectManager m;
        EXPECT_EQ(m.LoadProjectsFromFilePath(Path(), false), 1);
        EXPECT_EQ(m.GetBookItemCount(), 0);
        EXPECT_EQ(testsupport::ReadFile(Path() + ".unreadable"), c.bytes);
        m.AddNewWallArtItem("new");
        // This save succeeds with no argument, so the failed load still recorded the path to save
        // to.
        EXPECT_EQ(m.SaveProjectsFile(), 0);
        EXPECT_EQ(testsupport::ReadFile(Path() + ".unreadable"), c.bytes);
    }
}

// A manager that never loaded has no path, so the save returns 1 and no file appears.
TEST_F(WallArtProjects, CreatingAndSavingWithoutAPath) {
    ProjectManager none;
    EXPECT_EQ(none.SaveProjectsFile(), 1);
    EXPECT_FALSE(fs::exists(Path()));

    ProjectManager m;
    // With the second argument true, a missing file is created as a self-closing ProjectItems root
    // with CRLF line ends.
    ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), true), 0);
    EXPECT_EQ(testsupport::ReadFile(Path()), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<ProjectItems />\r\n");
    EXPECT_EQ(m.GetBookItemCount(), 0);

    // A file that appeared after the caller looked is read, not replaced.
    testsupport::WriteFile(Path(), File(Item("k1", "kept")));
    ProjectManager late;
    // When the file already exists, create mode loads it like a plain load.
    ASSERT_EQ(late.LoadProjectsFromFilePath(Path(), true), 0);
    ASSERT_EQ(late.GetBookItemCount(), 1);
    EXPECT_EQ(late.GetNthBookItem(0)->GetTitle(), "kept");

    ProjectManager blocked;
    // Creating the file in a folder that does not exist fails with 1, and the manager keeps no
    // path, so the later save also returns 1.
    EXPECT_EQ(blocked.LoadProjectsFromFilePath((Support() / "no such folder" / "Projects.xml").string(), true), 1);
    EXPECT_EQ(blocked.SaveProjectsFile(), 1);
}

TEST_F(WallArtProjects, AddRemoveRenameKeepOrderAndStablePointers) {
    ProjectManager m;
    // Each add goes to the front, so adding C, B and A in that order leaves A,B,C.
    for (const char* t : {"C", "B", "A"}) m.AddNewWallArtItem(t);
    // The pointer is taken before the next add and the removal to show that the item's address
    // survives both.
    WallArtItem* selected = m.GetNthBookItem(1);  // "B"
    m.AddNewWallArtItem("New");
    auto titles = [&m] {
        std::string s;
        for (int i = 0; i < m.GetBookItemCount(); ++i) s += m.GetNthBookItem(i)->GetTitle() + ",";
        return s;
    };
    EXPECT_EQ(titles(), "New,A,B,C,");
    EXPECT_EQ(selected->GetTitle(), "B");
    // Index 1 holds "A" here. Removing it moves "B" to index 1, yet it stays the same object.
    m.RemoveNthWallArtItem(1);
    EXPECT_EQ(titles(), "New,B,C,");
    EXPECT_EQ(selected, m.GetNthBookItem(1)) << "the selected record did not move in memory";
    EXPECT_TRUE(m.SetNthWallArtItemTitle("Renamed", 1));
    EXPECT_EQ(selected->GetTitle(), "Renamed");
    // Index 3 is past the three remaining items, so the rename reports false and changes nothing.
    EXPECT_FALSE(m.SetNthWallArtItemTitle("x", 3));
    EXPECT_EQ(m.GetNthBookItem(0)->GetProductCode(), "photo_print");

    // Both -1 and 3, which equals the count, are out of range. Each logs a message naming the
    // index and the count, and the list stays unchanged.
    for (int bad : {-1, 3}) {
        m.RemoveNthWallArtItem(bad);
        EXPECT_TRUE(Logged("Failed to remove project item. theNth [theNth = " + std::to_string(bad) +
                           "] is out-of-bounds. The project count is 3 ProjectManager::RemoveNthWallArtItem()."));
    }
    EXPECT_EQ(titles(), "New,Renamed,C,");
    // Out-of-range lookups do not fail hard: GetNthKVRNID logs and returns empty text, and
    // GetNthBookItem returns null.
    EXPECT_TRUE(m.GetNthKVRNID(3).empty());
    EXPECT_TRUE(Logged("theNth was out of bounds in ProjectManager::GetNthKVRNID()."));
    EXPECT_EQ(m.GetNthBookItem(3), nullptr);
    // Looking up the title by id finds the renamed record, and an unknown id gives empty text.
    EXPECT_EQ(m.GetTitleForKVRNID(m.GetNthKVRNID(1)).GetUTF8String(), "Renamed");
    EXPECT_TRUE(m.GetTitleForKVRNID(PMString("no such id")).empty());
}

// The tree adapter has its own ProjectManager and builds one row per record, keyed by KVRNID.
// Adding, removing and renaming through that manager shows at once in the rows.
TEST_F(WallArtProjects, TreeRowsFollowTheListByIdentity) {
    testsupport::WriteFile(Path(), File(Item("id-b", "B") + Item("id-a", "A")));
    // Built with no widget, the adapter still loads Projects.xml from the support folder, which is
    // why the file is written first.
    PGXBooksTreeViewAdapter adapter(nullptr);
    ProjectManager& m = *adapter.GetProjectManager();
    auto keys = [&adapter] {
        std::string s;
        for (int32 i = 0; i < adapter.GetListItemCount(); ++i)
            s += pgx::PGXProjectsNodeID::KeyOf(adapter.GetNthListItem(i)).GetUTF8String() + ",";
        return s;
    };
    EXPECT_EQ(keys(), "id-b,id-a,");
    m.AddNewWallArtItem("C");
    const std::string newID = m.GetNthBookItem(0)->GetKVRNID();
    EXPECT_EQ(keys(), newID + ",id-b,id-a,");
    // After the new item took index 0, index 1 is id-b.
    m.RemoveNthWallArtItem(1);
    EXPECT_EQ(keys(), newID + ",id-a,");
    m.SetNthWallArtItemTitle("renamed", 1);
    EXPECT_EQ(keys(), newID + ",id-a,") << "a rename keeps the row's identity";

    // Node identity: equal keys are one row, byte order otherwise, the root is nobody's row.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Compare follows byte order: uppercase "A" sorts before lowercase "a", and a key sorts before
    // a longer key that starts with it.
    const Case cases[] = {{"id-a", "id-a", 0}, {"A", "a", -1}, {"id", "id-a", -1}, {"id-b", "id-a", 1}};
    for (const Case& c : cases) {
        const int32 r = PGXBooksNodeID(PMString(c.a)).Compare(PGXBooksNodeID::Create(PMString(c.b)).Get());
        // Reduces r to -1, 0 or 1, so only its sign is checked, not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    const NodeID root = adapter.GetRootNode();
    // The root node compares unequal to every row, so no row can stand for the root.
    for (int32 i = 0; i < adapter.GetListItemCount(); ++i) EXPECT_NE(root.Get()->Compare(adapter.GetNthListItem(i).Get()), 0);
    // Without an open dialog a row shows the untitled text.
    EXPECT_FALSE(PGXBooksNodeID(PMString("id-a")).GetRowText().empty());
}

// Building the adapter when Projects.xml is missing creates the file and shows no rows.
TEST_F(WallArtProjects, AMissingFileIsCreatedByTheTree) {
    PGXBooksTreeViewAdapter adapter(nullptr);
    EXPECT_EQ(adapter.GetListItemCount(), 0);
    EXPECT_TRUE(fs::exists(Path()));
}

}  // namespace
