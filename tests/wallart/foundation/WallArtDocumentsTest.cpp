// The front document's file, page size and JPEG folder, opening a linked file and bringing a
// document to the front.
#include <gtest/gtest.h>

#include "WallArtTestKit.h"
#include "host/Document.h"
#include "host/HostSession.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {

namespace fs = std::filesystem;
using wallarttest::LogMessages;

// Each test gets its own temporary home and session, and TearDown closes every document so none
// remains in the app-wide list for the next test.
class WallArtDocuments : public ::testing::Test {
protected:
    void TearDown() override { Docs().CloseAll(); }
    static host::DocumentList& Docs() { return *host::DocumentList::GetAppDocumentList(); }
    // A document in a window; saved under the name in the home when one is given.
    host::Document* Add(double w, double h, int32 pages, const char* savedAs = nullptr) {
        // The new document is moved into the list, which returns the pointer the tests keep; the
        // last one added is the front document.
        auto doc = host::Document::MakeNew(w, h, pages);
        if (savedAs) {
            // A failed save only records a failure; the document is still added, unsaved.
            EXPECT_TRUE(doc->SaveAs(IDFile(home.Root() / savedAs)));
        }
        return Docs().AddDoc(std::move(doc));
    }
    testsupport::TempHome home;
    host::Session session;
};

TEST_F(WallArtDocuments, FrontDocumentFailuresAreLoggedAndReported) {
    struct Case {
        const char* name;
        bool addUnsaved;  // an unsaved document is in front; otherwise there is none
        // A plain function pointer, so the lambdas cannot capture; out is static below so they can
        // still reach it.
        int32 (*call)();
        const char* logLine;  // nullptr: nothing logged
    };
    static IDFile out;
    const Case cases[] = {
        {"file, no document", false, [] { return PGXFileUtils::GetIDFileFromActiveDocument(out); },
         "No front document in PGXFileUtils::GetIDFileFromActiveDocument()"},
        {"file, never saved", true, [] { return PGXFileUtils::GetIDFileFromActiveDocument(out); }, nullptr},
        {"checked file, no document", false, [] { return PGXFileUtils::GetActiveDocIDFile(out); },
         "No front document in PGXFileUtils::GetActiveDocPageSize()?"},
        {"checked file, never saved", true, [] { return PGXFileUtils::GetActiveDocIDFile(out); },
         "Front document has no saved file on disk in PGXFileUtils::GetActiveDocPageSize()"},
        {"JPEG folder, no document", false, [] { return PGXFileUtils::CreateJPEGOutputFolderForActiveDocument(out); },
         "No front document in PGXFileUtils::CreateJPEGOutputFolderForActiveDocument()"},
        {"JPEG folder, never saved", true, [] { return PGXFileUtils::CreateJPEGOutputFolderForActiveDocument(out); },
         "Failed to get parent directory of frontmost document in "
         "PGXFileUtils::CreateJPEGOutputFolderForActiveDocument()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no documents, and then at most one unsaved document.
        Docs().CloseAll();
        if (c.addUnsaved) Add(612, 792, 1);
        // Counts existing lines so each case checks only the lines it adds.
        const size_t before = LogMessages(home).size();
        // out is preset to a stale path; only the return value and the log are checked, not
        // whether out changes.
        out = IDFile(home.Root() / "stale");
        // Every failure case returns 1; the never-saved file case is the only one that logs
        // nothing.
        EXPECT_EQ(c.call(), 1);
        const auto log = LogMessages(home);
        if (c.logLine) {
            ASSERT_EQ(log.size(), before + 1);
            EXPECT_EQ(log.back(), c.logLine);
        } else {
            EXPECT_EQ(log.size(), before);
        }
    }
    // None of the failing cases may create the JPEG folder in the home.
    EXPECT_FALSE(fs::exists(home.Root() / "Tolva JPEGs For Upload"));
}

TEST_F(WallArtDocuments, SavedFrontDocumentGivesItsFileAndJPEGFolder) {
    // Poster.indd is added last and so is in front; all results must name it, not Other.indd.
    Add(612, 792, 1, "Other.indd");
    Add(612, 792, 1, "Poster.indd");
    IDFile file, checked, folder;
    EXPECT_EQ(PGXFileUtils::GetIDFileFromActiveDocument(file), 0);
    EXPECT_EQ(file.GetPath(), home.Root() / "Poster.indd");
    EXPECT_EQ(PGXFileUtils::GetActiveDocIDFile(checked), 0);
    EXPECT_EQ(checked.GetPath(), home.Root() / "Poster.indd");

    // The second call finds the folder already present and must still succeed with the same path
    // beside the document.
    for (int round = 0; round < 2; ++round) {  // the second finds the folder there already
        EXPECT_EQ(PGXFileUtils::CreateJPEGOutputFolderForActiveDocument(folder), 0);
        EXPECT_EQ(folder.GetPath(), home.Root() / "Tolva JPEGs For Upload");
        EXPECT_TRUE(fs::is_directory(folder.GetPath()));
    }
}

TEST_F(WallArtDocuments, JPEGFolderBlockedByAFileFails) {
    Add(612, 792, 1, "Poster.indd");
    // A plain file at the folder's path makes creation fail with 1 and a log line.
    testsupport::WriteFile(home.Root() / "Tolva JPEGs For Upload", "not a folder");
    IDFile folder;
    EXPECT_EQ(PGXFileUtils::CreateJPEGOutputFolderForActiveDocument(folder), 1);
    EXPECT_EQ(LogMessages(home).back(),
              "JPEG output folder creation failed in  PGXFileUtils::CreateJPEGOutputFolderForActiveDocument().");
}

TEST_F(WallArtDocuments, PageSizeIsTheFirstPagesOnly) {
    double w = -1, h = -1;
    // With no document, it returns false and zeroes both outputs, which start at -1.
    EXPECT_FALSE(PGXFileUtils::GetActiveDocPageSize(w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(LogMessages(home).back(), "No front document in PGXFileUtils::GetActiveDocPageSize()");

    host::Document* doc = Add(800, 600, 3);
    // Changing the second page and the bleed must not change the result: only the first page's 800
    // x 600 counts.
    doc->Pages()[1] = host::Page(100, 50);
    doc->SetBleed({9, 9, 9, 9});
    EXPECT_TRUE(PGXFileUtils::GetActiveDocPageSize(w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(WallArtDocuments, OpenIfNeededReusesAnOpenDocumentAndOpensOtherwise) {
    host::Document* open = Add(612, 792, 1, "Open.indd");
    // Saved as a copy and never added, so it is a file on disk that is not open.
    ASSERT_TRUE(host::Document::MakeNew(400, 400, 1)->SaveACopy(IDFile(home.Root() / "Closed.indd")));
    Add(612, 792, 1);  // an unsaved document in front

    host::Document* doc = nullptr;
    // An already open file gives back its document, and no second copy is opened, so the count
    // stays 2.
    EXPECT_EQ(PGXFileUtils::OpenINDDFileIfNeeded(IDFile(home.Root() / "Open.indd"), doc), 0);
    EXPECT_EQ(doc, open);
    EXPECT_EQ(Docs().GetDocCount(), 2);

    // A closed file is opened, added as a third document and brought to the front.
    EXPECT_EQ(PGXFileUtils::OpenINDDFileIfNeeded(IDFile(home.Root() / "Closed.indd"), doc), 0);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Docs().GetDocCount(), 3);
    EXPECT_EQ(Docs().GetFrontDocument(), doc);

    testsupport::WriteFile(home.Root() / "Broken.indd", "not a document");
    // An unreadable file returns 1, resets doc from its previous value to nullptr, logs, and
    // leaves the count at 3.
    EXPECT_EQ(PGXFileUtils::OpenINDDFileIfNeeded(IDFile(home.Root() / "Broken.indd"), doc), 1);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(LogMessages(home).back(), "Open failed in PGXFileUtils::OpenINDDFileIfNeeded().");
    EXPECT_EQ(Docs().GetDocCount(), 3);
}

TEST_F(WallArtDocuments, BringToFront) {
    host::Document* first = Add(612, 792, 1);
    host::Document* second = Add(612, 792, 1);
    ASSERT_EQ(Docs().GetFrontDocument(), second);
    // Bringing the current front document forward succeeds and changes nothing.
    EXPECT_EQ(PGXFileUtils::BringDocToFront(second), 0);
    EXPECT_EQ(Docs().GetFrontDocument(), second);
    EXPECT_EQ(PGXFileUtils::BringDocToFront(first), 0);
    EXPECT_EQ(Docs().GetFrontDocument(), first);
    // nullptr still returns 0 and leaves the front document as it was.
    EXPECT_EQ(PGXFileUtils::BringDocToFront(nullptr), 0);
    EXPECT_EQ(Docs().GetFrontDocument(), first);
}

}  // namespace
