// The project list and its file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "BookDataTestKit.h"
#include "book/data/PGXBookData.h"
#include "book/data/ProjectManager.h"
#include "support/ProjectsFile.h"

namespace {

// The file is written as a Windows text-mode stream writes: every line ends in CR LF.
const char kEmptyFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<ProjectItems />\r\n";

class ProjectList : public bookdatatest::BookDataTest {
protected:
    // The file name the manager is loaded from and saved to in the support folder.
    std::string Path() const { return (Support() / "Projects.xml").string(); }
    // Builds one ProjectItem whose title is the given text followed by an encoded TAB and "1", the
    // form kept unchanged on load. The extra lines go between Title and version.
    std::string Item(const std::string& title, const std::string& version = "8",
                     const std::string& extra = "") const {
        return "    <ProjectItem>\n        <ProjectData>\n            <ProjectID>id-" + title +
               "</ProjectID>\n        </ProjectData>\n        <BookData>\n            <Title>" + title +
               "&#x09;1</Title>\n" + extra + "            <version>" + version +
               "</version>\n        </BookData>\n    </ProjectItem>\n";
    }
    std::string File(const std::string& items) const {
        // Uses LF line ends only, unlike the CR LF that the manager writes.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems>\n" + items + "</ProjectItems>\n";
    }
};

TEST_F(ProjectList, FirstRunWritesAnEmptyList) {
    std::filesystem::create_directories(Support());
    ProjectManager m;
    EXPECT_EQ(m.SaveProjectsFile(), 1);  // nothing loaded yet
    // With the create flag and no file, the load writes the empty list in CR LF form and returns
    // 0.
    EXPECT_EQ(m.LoadProjectsFromFilePath(Path(), true), 0);
    EXPECT_EQ(Read(Path()), kEmptyFile);
    EXPECT_EQ(m.GetBookItemCount(), 0);
    m.AddNewBookItem("First\t1");
    // SaveProjectsFile needs no path because it reuses the one from the load.
    EXPECT_EQ(m.SaveProjectsFile(), 0);
    ProjectManager again;
    EXPECT_EQ(again.LoadProjectsFromFilePath(Path(), false), 0);
    ASSERT_EQ(again.GetBookItemCount(), 1);
    EXPECT_EQ(again.GetNthBookItemTitle(0), "First\t1");
    // A new record's page count defaults to "20" and survives a save and a reload.
    EXPECT_EQ(again.GetNthBookItem(0)->GetPageCount(), "20");
}

TEST_F(ProjectList, FileThatCannotBeCreatedIsReported) {
    ProjectManager m;
    // The folder is missing, so the file cannot be created. The load returns 1 and logs.
    EXPECT_EQ(m.LoadProjectsFromFilePath((Support() / "no such folder" / "Projects.xml").string(), true), 1);
    EXPECT_TRUE(Logged("ProjectManager::LoadProjectsFromFilePath() failed to save XML file: \""));
    // After the failed create, saving still returns 1.
    EXPECT_EQ(m.SaveProjectsFile(), 1);
}

TEST_F(ProjectList, MissingFlagNeverOverwritesAnExistingFile) {
    Write(Path(), File(Item("Kept")));
    ProjectManager m;
    // With the create flag set, an existing file is read, not replaced by an empty list.
    EXPECT_EQ(m.LoadProjectsFromFilePath(Path(), true), 0);
    ASSERT_EQ(m.GetBookItemCount(), 1);
    EXPECT_EQ(m.GetNthBookItemTitle(0), "Kept\t1");
}

TEST_F(ProjectList, UnreadableFileIsKeptAside) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not XML", "this is not <xml"},
        {"lower-case root", File("").replace(File("").find("ProjectItems"), 12, "projectitems")},
        {"other root", "<?xml version=\"1.0\"?>\n<Something><ProjectItem/></Something>\n"},
    };
    for (const auto& c : cases) {
        // Removing the support folder gives each case a clean start, so each moved file gets the
        // plain ".unreadable" name.
        std::filesystem::remove_all(Support());
        Write(Path(), c.bytes);
        fLog.clear();
        ProjectManager m;
        // An unreadable file makes the load return 1 with an empty list. The file is renamed with
        // ".unreadable" added, and exactly one log line names the new file.
        EXPECT_EQ(m.LoadProjectsFromFilePath(Path(), false), 1) << c.name;
        EXPECT_EQ(m.GetBookItemCount(), 0) << c.name;
        EXPECT_EQ(Read(Path() + ".unreadable"), c.bytes) << c.name;
        EXPECT_FALSE(std::filesystem::exists(Path())) << c.name;
        ASSERT_EQ(fLog.size(), 1u) << c.name;
        EXPECT_NE(fLog[0].find(".unreadable"), std::string::npos);
        // Saving now writes the list afresh, the old file stays aside.
        m.AddNewBookItem("New");
        // The save still succeeds after the failed load. It writes a fresh Projects.xml and leaves
        // the kept copy as it was.
        EXPECT_EQ(m.SaveProjectsFile(), 0) << c.name;
        EXPECT_EQ(Read(Path() + ".unreadable"), c.bytes) << c.name;
    }
    // A second unreadable file does not replace the first one kept aside.
    Write(Path(), "junk 2");
    ProjectManager m;
    // The last case's ".unreadable" file is still there, so this file is kept aside as
    // ".unreadable-2".
    EXPECT_EQ(m.LoadProjectsFromFilePath(Path(), false), 1);
    EXPECT_EQ(Read(Path() + ".unreadable-2"), "junk 2");
}

TEST_F(ProjectList, FileBytesAndOrder) {
    Write(Path(), File(Item("A") + Item("B")));
    ProjectManager m;
    ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), false), 0);
    ASSERT_EQ(m.GetBookItemCount(), 2);
    // Items keep their file order when loaded.
    EXPECT_EQ(m.GetNthBookItemTitle(0), "A\t1");
    EXPECT_EQ(m.GetNthBookItemTitle(1), "B\t1");

    ProjectManager one;
    one.AddNewBookItem("Solo");
    int result = -1;
    // RenderProjectsFile returns the text with LF ends and reports its status through result.
    // SaveAllProjectsFile writes the same text with CR LF, as the last check shows.
    const std::string bytes = one.RenderProjectsFile(result);
    EXPECT_EQ(result, 0);
    BookItem* item = one.GetNthBookItem(0);
    // Every BookData field is written, empty ones included, in alphabetical order of name. The
    // LKFID is read from the item, so the test does not fix its value. The title "Solo" is written
    // exactly as it was added.
    const std::string expected = testsupport::OneItemProjectsFile(*item, "BookData",
        "            <AddISBN>none</AddISBN>\n            <Author></Author>\n"
        "            <CoverCode></CoverCode>\n            <CoverLastUploadDate></CoverLastUploadDate>\n"
        "            <CreateAsBookType>printed</CreateAsBookType>\n            <HasBeenOrdered>false</HasBeenOrdered>\n"
        "            <INDDCoverChecksum></INDDCoverChecksum>\n            <INDDCoverCreateDate></INDDCoverCreateDate>\n"
        "            <INDDCoverFilePath></INDDCoverFilePath>\n            <INDDPagesChecksum></INDDPagesChecksum>\n"
        "            <INDDPagesCreateDate></INDDPagesCreateDate>\n            <INDDPagesFilePath></INDDPagesFilePath>\n"
        "            <LKFID>" + item->GetLKFID() + "</LKFID>\n            <LogoPageType>none</LogoPageType>\n"
        "            <PDFCoverChecksum></PDFCoverChecksum>\n            <PDFCoverFilePath></PDFCoverFilePath>\n"
        "            <PDFPagesChecksum></PDFPagesChecksum>\n            <PDFPagesFilePath></PDFPagesFilePath>\n"
        "            <PageCount>20</PageCount>\n            <PagesLastUploadDate></PagesLastUploadDate>\n"
        "            <PaperCode></PaperCode>\n            <SizeCode></SizeCode>\n            <Title>Solo</Title>\n"
        "            <TolvaBookID></TolvaBookID>\n            <UploadDates></UploadDates>\n"
        "            <version>8</version>\n");
    EXPECT_EQ(bytes, expected);
    std::filesystem::create_directories(Support());
    ASSERT_EQ(one.SaveAllProjectsFile(Path()), 0);
    EXPECT_EQ(Read(Path()), testsupport::WithCRLF(expected));
}

TEST_F(ProjectList, FilesWithEitherLineEndLoad) {
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        std::string file = File(Item("A") + Item("B"));
        std::string converted;
        // Replaces each LF with the chosen line end. The bare-CR case shows that a file with only
        // CR line ends loads too.
        for (char c : file) converted += c == '\n' ? eol : std::string(1, c);
        Write(Path(), converted);
        ProjectManager m;
        ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), false), 0);
        ASSERT_EQ(m.GetBookItemCount(), 2);
        EXPECT_EQ(m.GetNthBookItemTitle(1), "B\t1");
    }
}

TEST_F(ProjectList, AddRemoveAndTitles) {
    ProjectManager m;
    m.AddNewBookItem("one");
    m.AddNewBookItem("two");
    // Each new item goes to the front, so after adding "one" then "two", index 0 is "two".
    BookItem* two = m.GetNthBookItem(0);
    BookItem* one = m.GetNthBookItem(1);
    // Fifty more adds grow the list before the pointers taken above are used again.
    for (int i = 0; i < 50; ++i) m.AddNewBookItem("more " + std::to_string(i));
    EXPECT_EQ(two->GetTitle(), "two");  // pointers handed out stay valid while their record lives
    EXPECT_EQ(one->GetTitle(), "one");
    m.AddNewBookItem("three");
    ASSERT_EQ(m.GetBookItemCount(), 53);
    EXPECT_EQ(m.GetNthBookItemTitle(0), "three");
    // The newest record gets its own project ID, different from the older one's.
    EXPECT_NE(m.GetNthBookItem(0)->GetProjectID(), two->GetProjectID());

    // An index equal to the count, or -1, gives nullptr for the item and "" for the title.
    EXPECT_EQ(m.GetNthBookItem(m.GetBookItemCount()), nullptr);
    EXPECT_EQ(m.GetNthBookItem(-1), nullptr);
    EXPECT_EQ(m.GetNthBookItemTitle(-1), "");
    EXPECT_EQ(m.GetNthBookItemTitle(53), "");
    // 53 is out of range and returns false. Index 52 is the last one, the first item added, which
    // is "one".
    EXPECT_FALSE(m.SetNthBookItemTitle("x", 53));
    EXPECT_TRUE(m.SetNthBookItemTitle("renamed", 52));
    EXPECT_EQ(one->GetTitle(), "renamed");

    BookItem copy(*two);
    // AddBookItem puts the copy at the front. It is a separate record with the same title, as the
    // last check of this test shows.
    m.AddBookItem(copy);
    EXPECT_EQ(m.GetNthBookItemTitle(0), "two");

    const int before = m.GetBookItemCount();
    // Removing out of range leaves the count unchanged and logs each attempt, as the two checks
    // below show.
    m.RemoveNthBookItem(before);
    m.RemoveNthBookItem(-1);
    EXPECT_EQ(m.GetBookItemCount(), before);
    EXPECT_TRUE(Logged("Failed to remove project item. theNth [theNth = " + std::to_string(before) +
                       "] is out-of-bounds. The project count is " + std::to_string(before) +
                       " ProjectManager::RemoveNthBookItem()."));
    EXPECT_TRUE(Logged("theNth [theNth = -1]"));
    // Index 0 is the copy added above.
    m.RemoveNthBookItem(0);
    EXPECT_EQ(m.GetBookItemCount(), before - 1);
    EXPECT_EQ(two->GetTitle(), "two");  // still valid: only the copy went
}

TEST_F(ProjectList, TitleForDocumentPath) {
    ProjectManager m;
    m.AddNewBookItem("pages only");
    // The pages path and the cover path are set on different records, and each path finds its own
    // record.
    m.GetNthBookItem(0)->SetINDDPagesFilePath("/docs/Book.indd");
    m.AddNewBookItem("cover");
    m.GetNthBookItem(0)->SetINDDCoverFilePath("/docs/Cover.indd");
    EXPECT_EQ(m.GetTitleForINDDFilePath("/docs/Book.indd"), "pages only");
    EXPECT_EQ(m.GetTitleForINDDFilePath("/docs/Cover.indd"), "cover");
    // Matching is case-sensitive, so "book.indd" does not find "Book.indd".
    EXPECT_EQ(m.GetTitleForINDDFilePath("/docs/book.indd"), "");
    EXPECT_EQ(m.GetTitleForINDDFilePath(""), "");  // records without a document match nothing
}

TEST_F(ProjectList, MigratedFileIsRewrittenOnceAndCurrentFileUntouched) {
    PGXBookData session;
    // The migration below finds the book data through this lookup. Each call adds a reference
    // before returning the local object.
    PGXBookDataEnv::SetSessionLookup([&]() -> IPGXBookData* {
        session.AddRef();
        return &session;
    });
    // Items at versions 8 and 9 need no migration, so loading leaves the file's bytes as they
    // were.
    const std::string current = File(Item("Now") + Item("Then", "9"));
    Write(Path(), current);
    ProjectManager m;
    ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), false), 0);
    EXPECT_EQ(Read(Path()), current);

    // A version-3 item makes the load rewrite the file, turning the old paper code into
    // velvet_paper and leaving no version 3 behind.
    Write(Path(), File(Item("Old", "3", "            <PaperCode>glossy_magazine_paper</PaperCode>\n") + Item("Now")));
    ProjectManager migrated;
    ASSERT_EQ(migrated.LoadProjectsFromFilePath(Path(), false), 0);
    const std::string rewritten = Read(Path());
    EXPECT_NE(rewritten.find("<PaperCode>velvet_paper</PaperCode>"), std::string::npos);
    EXPECT_EQ(rewritten.find("<version>3</version>"), std::string::npos);
    // The reread finds nothing to migrate, so the rewritten bytes stay as they are.
    ProjectManager reread;
    ASSERT_EQ(reread.LoadProjectsFromFilePath(Path(), false), 0);
    EXPECT_EQ(Read(Path()), rewritten);
    EXPECT_EQ(reread.GetNthBookItem(0)->GetPaperCode(), "velvet_paper");
}

// Titles written by hand or by an older tool lack the TAB and the unique suffix: each gets a
// suffix of its own on load, with a log line, and the file is saved once with them.
TEST_F(ProjectList, TitlesWithoutTheirSuffixGetOneOnLoad) {
    const std::string loose = "            <PageCount>30</PageCount>\n";
    std::string file = File(Item("Kept") + Item("X", "8", loose) + Item("Y", "8", loose));
    // Each match is 15 characters: "<Title>" (7), the letter (1) and "&#x09;1" (7). Replacing it
    // leaves X and Y without their suffix.
    for (const char* t : {"X", "Y"}) file.replace(file.find(std::string("<Title>") + t + "&#x09;1"), 15, std::string("<Title>") + t);
    // "<Title>X</Title>" is 16 characters, so X's title becomes empty.
    file.replace(file.find("<Title>X</Title>"), 16, "<Title></Title>");
    Write(Path(), file);
    ProjectManager m;
    ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), false), 0);
    ASSERT_EQ(m.GetBookItemCount(), 3);
    EXPECT_EQ(m.GetNthBookItemTitle(0), "Kept\t1") << "a title with its suffix stays";
    const std::string empty = m.GetNthBookItemTitle(1), y = m.GetNthBookItemTitle(2);
    // The empty title becomes a TAB plus a suffix, and Y becomes "Y", a TAB, then a suffix.
    ASSERT_EQ(empty.rfind("\t", 0), 0u) << empty;
    ASSERT_EQ(y.rfind("Y\t", 0), 0u) << y;
    // The two suffixes are assigned in the same load, yet they still differ.
    EXPECT_NE(empty.substr(1), y.substr(2)) << "each suffix is its own";
    EXPECT_GT(std::stoll(y.substr(2)), 1000000000000LL) << "the time in milliseconds";
    // Only the title is repaired. The record's other fields, such as page count 30, load as
    // written.
    EXPECT_EQ(m.GetNthBookItem(2)->GetPageCount(), "30");
    // The log counts projects from zero, so project 2 is Y.
    EXPECT_TRUE(Logged("Title of project 2 without its unique suffix in ProjectManager::LoadProjectsFromFilePath() given \"" +
                       y.substr(2) + "\"."));
    const std::string saved = Read(Path());
    // The saved title writes the TAB in its encoded form.
    EXPECT_NE(saved.find("<Title>Y&#x09;" + y.substr(2) + "</Title>"), std::string::npos) << saved;
    ProjectManager again;
    ASSERT_EQ(again.LoadProjectsFromFilePath(Path(), false), 0);
    EXPECT_EQ(again.GetNthBookItemTitle(2), y);
    EXPECT_EQ(Read(Path()), saved) << "nothing more to repair";
}

TEST_F(ProjectList, SaveFailureKeepsTheList) {
    std::filesystem::create_directories(Support());
    ProjectManager m;
    ASSERT_EQ(m.LoadProjectsFromFilePath(Path(), true), 0);
    m.AddNewBookItem("x");
    // A path inside a missing folder makes SaveAllProjectsFile return 2 and log, and the items
    // stay in memory.
    EXPECT_EQ(m.SaveAllProjectsFile((Support() / "missing" / "Projects.xml").string()), 2);
    EXPECT_TRUE(Logged("ProjectManager::SaveAllProjectsFile() failed to save XML file: \""));
    EXPECT_EQ(m.GetBookItemCount(), 1);
    EXPECT_EQ(Read(Path()), kEmptyFile);  // the file on disk is untouched
}

}  // namespace
