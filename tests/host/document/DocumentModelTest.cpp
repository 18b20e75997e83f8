/*
 * Exercises the host document model: it builds a cover-like document in memory, saves it as JSON
 * and loads it back, rejects malformed JSON, and drives the save path through its folder flush and
 * the leftover files of an interrupted save. It also checks the rules for page size and page
 * count, how adding and deleting swatches affects painted items, which document the DocumentList
 * treats as the front one, and the counter of open command sequences. Tests that touch files run
 * inside a TempHome, and tests that read the transcript create a host::Session first. The two
 * tests that set process-wide platform hooks clear them before any expectation runs, so later
 * tests never see them.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "host/CmdUtils.h"
#include "host/Document.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

using host::Document;
using host::DocumentList;
using host::PageItem;
using host::Swatch;

// Returns a fresh 1260 x 810 one-page document with bleed, margins, two added swatches, three
// items, a label, a title and a keyword, so each test can change its own copy. The items cover a
// fill, a stroke, the nonprinting flag and a placed image, which means a round trip exercises
// every item field used here.
std::unique_ptr<Document> CoverLike() {
    auto doc = Document::MakeNew(1260, 810, 1);
    doc->SetBleed({9, 9, 9, 9});
    doc->SetMargins({18, 27, 18, 27});
    doc->AddSwatch({"~!Tolva spine", "CMYK", {0, 100, 0, 0}});
    doc->AddSwatch({"Sky", "RGB", {10, 20, 250}});
    PageItem spine;
    spine.name = "spine";
    spine.label = "spine area";
    // Bounds are top, left, bottom, right, as the script error in AppModelTest states, so the
    // spine runs the full 810 pt height as a 36 pt strip from x 612 to x 648.
    spine.bounds = {0, 612, 810, 648};
    // Fills refer to swatches by name. SwatchTest relies on this reference for IsSwatchUsed and
    // for clearing the fill when the swatch is deleted.
    spine.fill = "~!Tolva spine";
    spine.nonprinting = true;
    PageItem isbn;
    isbn.name = "ISBN";
    isbn.bounds = {700, 450, 780, 600};
    // "Black" is never added here: it is one of the built-in swatches that SwatchTest shows cannot
    // be deleted.
    isbn.stroke = "Black";
    isbn.strokeWeight = 0.5;
    PageItem art;
    art.bounds = {0, 0, 810, 612};
    art.image = "/art/photo.jpg";
    art.imageWidth = 3000;
    art.imageHeight = 2000;
    art.fit = host::ImageFit::Proportionally;
    // The order matters, because SwatchTest reads items[0] as the spine and items[1] as the ISBN
    // frame.
    doc->Pages()[0].items = {spine, isbn, art};
    doc->Labels()["templateKind"] = "cover";
    // The title holds a quote and a newline, so the round trip checks that both are escaped on
    // save and restored on load.
    doc->GetMetaData()->SetText(host::kDublinCoreNamespace, "title", "A \"title\"\nwith a line");
    doc->SetKeywords({"lkfTID:0123"});
    return doc;
}

// Each part is compared on its own, so a failure names the part that did not survive the save and
// load.
TEST(DocumentFileTest, RoundTripKeepsEverything) {
    testsupport::TempHome home;
    auto doc = CoverLike();
    const IDFile file(home.Root() / "Cover.indd");
    ASSERT_TRUE(doc->SaveAs(file));
    std::string err;
    auto loaded = Document::Load(file, &err);
    ASSERT_TRUE(loaded) << err;
    EXPECT_EQ(loaded->Pages(), doc->Pages());
    EXPECT_EQ(loaded->Swatches(), doc->Swatches());
    EXPECT_EQ(loaded->GetBleed(), doc->GetBleed());
    EXPECT_EQ(loaded->GetMargins(), doc->GetMargins());
    EXPECT_EQ(loaded->Labels(), doc->Labels());
    EXPECT_EQ(loaded->GetMetaData()->All(), doc->GetMetaData()->All());
    EXPECT_EQ(loaded->GetDefaultPageSize(), doc->GetDefaultPageSize());
    // A document that has just been loaded counts as unmodified, even though it was built from a
    // file.
    EXPECT_FALSE(loaded->IsModified());
    // Saved again unchanged, the bytes are the same.
    EXPECT_EQ(loaded->ToJSON(), doc->ToJSON());
}

// Version 1 documents carry pages with only a size, swatches as bare names and no bleed or page
// size, and the loader has to fill in all of these.
TEST(DocumentFileTest, FilesOfTheFirstVersionStillLoad) {
    std::string err;
    auto doc = Document::FromJSON(R"({"format": "pgx-host-document", "version": 1,
        "pages": [{"width": 595.28, "height": 841.89}, {"width": 595.28, "height": 841.89}],
        "metadata": {}, "swatches": ["Black", "Paper"], "converted": true})",
                                  &err);
    ASSERT_TRUE(doc) << err;
    EXPECT_EQ(doc->PageCount(), 2);
    EXPECT_DOUBLE_EQ(doc->GetDefaultPageSize().width, 595.28);  // new pages take the first page's size
    ASSERT_EQ(doc->Swatches().size(), 2u);
    // A bare string in the "swatches" list becomes a swatch of that name.
    EXPECT_EQ(doc->Swatches()[0].name, "Black");
    EXPECT_TRUE(doc->IsConverted());
    // A file without a bleed loads with all four sides at zero.
    EXPECT_EQ(doc->GetBleed(), host::Bounds{});
}

// Each case is a minimal document with "format" set and exactly one defect: a missing field, the
// wrong number of values, the wrong type, or the wrong kind of container. Note that bleed must be
// an object of named sides, while item bounds are a list of four numbers.
TEST(DocumentFileTest, RefusesMalformedParts) {
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"item without bounds", R"({"format":"pgx-host-document","pages":[{"width":1,"height":1,"items":[{}]}]})"},
        {"item bounds of three", R"({"format":"pgx-host-document","pages":[{"width":1,"height":1,"items":[{"bounds":[1,2,3]}]}]})"},
        {"item bounds not numbers", R"({"format":"pgx-host-document","pages":[{"width":1,"height":1,"items":[{"bounds":[1,2,3,"4"]}]}]})"},
        {"items not a list", R"({"format":"pgx-host-document","pages":[{"width":1,"height":1,"items":{}}]})"},
        {"bleed not a box", R"({"format":"pgx-host-document","bleed":[1,2,3,4]})"},
        {"bleed side not a number", R"({"format":"pgx-host-document","bleed":{"top":"9"}})"},
        {"swatch without name", R"({"format":"pgx-host-document","swatches":[{"space":"RGB"}]})"},
        {"swatch values not numbers", R"({"format":"pgx-host-document","swatches":[{"name":"a","values":["1"]}]})"},
        {"labels not an object", R"({"format":"pgx-host-document","labels":[]})"},
        {"page size not numbers", R"({"format":"pgx-host-document","pageSize":{"width":"1"}})"},
        {"nonprinting not true or false",
         R"({"format":"pgx-host-document","pages":[{"width":1,"height":1,"items":[{"bounds":[0,0,1,1],"nonprinting":1}]}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        // A null result alone is not enough: the loader must also explain the refusal, so a parser
        // that fails silently fails the test.
        EXPECT_FALSE(Document::FromJSON(c.json, &err));
        EXPECT_FALSE(err.empty());
    }
}

TEST(DocumentFileTest, AFailedSaveKeepsTheFileAndTheDocumentsOwnFile) {
    testsupport::TempHome home;
    auto doc = CoverLike();
    const IDFile file(home.Root() / "Cover.indd");
    ASSERT_TRUE(doc->SaveAs(file));
    // The folder does not exist, so the save fails, and the document must keep pointing at the
    // file it was last saved to.
    EXPECT_FALSE(doc->SaveAs(IDFile(home.Root() / "missing folder" / "x.indd")));
    EXPECT_EQ(doc->GetFile(), file);
    // A default-constructed document has no file, so Save has nowhere to write and refuses.
    Document unsaved;
    EXPECT_FALSE(unsaved.Save());
}

// A folder whose file system has nothing to flush (it refuses the flush with EINVAL, as some
// network and FUSE mounts do) does not fail the save: the host's transcript says so once for
// that folder. A folder that fails its flush otherwise fails the save.
TEST(DocumentFileTest, AFolderWithNothingToFlushIsToldOnceAndTheSaveSucceeds) {
    namespace fs = std::filesystem;
    testsupport::TempHome home;
    host::Session session;
    const fs::path folder = home.Root() / "Mounted";
    fs::create_directories(folder);
    auto doc = CoverLike();
    // From here on, every folder flush fails with EINVAL. Three saves flush the same folder:
    // SaveAs, Save, and a second document's SaveAs.
    platform::SetFolderSyncErrorForTesting(EINVAL);
    const bool savedAs = doc->SaveAs(IDFile(folder / "a.indd"));
    const bool saved = doc->Save();
    // A different document in the same folder still adds no second line, because the once-only
    // notice is kept per folder, not per document.
    const bool other = CoverLike()->SaveAs(IDFile(folder / "b.indd"));
    // Any other flush error, such as EIO, makes the save fail.
    platform::SetFolderSyncErrorForTesting(EIO);
    const bool failing = doc->Save();
    // The hook is cleared before any expectation so that later tests flush normally.
    platform::SetFolderSyncErrorForTesting(0);
    EXPECT_TRUE(savedAs);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(other);
    EXPECT_FALSE(failing);
    // Exactly one line appears under "folder" for three flushes, and it carries the system text
    // for EINVAL.
    EXPECT_EQ(
        session.GetTranscript().Texts("folder"),
        std::vector<std::string>{"\"" + folder.string() +
                                 "\" cannot be flushed (Invalid argument): its file system keeps nothing to "
                                 "flush, the saved file is in place"});
}

// A save killed half-way leaves its file aside beside the document, in whatever folder the
// user chose, where no start-up sweep of folders goes: the next open or save of that document
// takes it. The user's own files beside it stay, whatever their names, as does one that a
// save still running holds.
TEST(DocumentFileTest, OpeningOrSavingADocumentTakesWhatAKilledSaveOfItLeftBesideIt) {
    namespace fs = std::filesystem;
    testsupport::TempHome home;
    const fs::path folder = home.Root() / "My Books";
    const IDFile file(folder / "Holiday Pages.indd");
    // These names look like leftovers of a save, including one shaped exactly like this document's
    // own aside name, yet every one must survive. The last one is locked below to stand for a file
    // held by a save that is still running.
    const std::vector<std::string> others = {".Holiday Pages.indd.bak.a1B2c3", ".Other.indd.a1B2c3",
                                             ".Holiday Pages.indd.backup",     ".Holiday Pages.indd.old001",
                                             ".Holiday Pages.indd.a1B2c3",     ".Holiday Pages.indd.Held01"};
    // Lists the folder sorted, so comparisons do not depend on the order of directory entries.
    auto names = [&folder] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    // The names that must remain after recovery: the six look-alikes plus the document itself.
    std::vector<std::string> kept = others;
    kept.push_back("Holiday Pages.indd");
    std::sort(kept.begin(), kept.end());
    // Four stopping points times two ways of recovering, opening or saving, gives eight runs.
    for (const platform::CrashPoint stop :
         {platform::CrashPoint::Noted, platform::CrashPoint::AsideCreated, platform::CrashPoint::AsideWritten,
          platform::CrashPoint::Renamed}) {
        for (const bool reopen : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "stop " << static_cast<int>(stop) << (reopen ? ", opened" : ", saved"));
            // Each run starts from an empty folder, which also removes the document and any
            // leftover from the previous run.
            fs::remove_all(folder);
            for (const auto& n : others) testsupport::WriteFile(folder / n, "x");
            const int held = ::open((folder / others.back()).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(held, 0);
            // An exclusive lock on ".Holiday Pages.indd.Held01" keeps the descriptor open until
            // the end of the run.
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
            auto doc = CoverLike();
            // A good file must already exist so that the interrupted Save has something to
            // replace.
            ASSERT_TRUE(doc->SaveAs(file));
            // The hook answers true only at the chosen point, which stops the save there, and Save
            // reports the stop as a failure.
            platform::SetCrashHook([stop](platform::CrashPoint p, const fs::path&) { return p == stop; });
            EXPECT_FALSE(doc->Save());
            platform::SetCrashHook(nullptr);
            // Only stops after the aside file is created and before the rename leave an extra
            // name. At Noted and Renamed the listing matches the kept names.
            const bool leftAside =
                stop == platform::CrashPoint::AsideCreated || stop == platform::CrashPoint::AsideWritten;
            // For example, stopping at AsideWritten leaves the seven kept names plus the aside,
            // eight in all.
            EXPECT_EQ(names().size(), kept.size() + (leftAside ? 1 : 0));
            if (reopen) {
                std::string err;
                // Loading the document must clear the leftover beside it.
                EXPECT_TRUE(Document::Load(file, &err)) << err;
            } else {
                // Saving the document again must clear it too.
                EXPECT_TRUE(doc->Save());
            }
            // After either path, the aside is gone while the locked file and every look-alike
            // remain untouched.
            EXPECT_EQ(names(), kept);
            ::close(held);
        }
    }
}

TEST(DocumentPagesTest, PageSizeAndCountApplyToEveryPage) {
    auto doc = Document::MakeNew(612, 792, 3);
    doc->Pages()[1].items.push_back(PageItem{});
    // Resizing applies to every page and leaves their items in place.
    doc->SetPageSize(432, 648);
    for (const auto& p : doc->Pages()) {
        EXPECT_EQ(p.width, 432);
        EXPECT_EQ(p.height, 648);
    }
    EXPECT_EQ(doc->Pages()[1].items.size(), 1u);  // items stay
    // The two new pages take the current size, 432 pt wide, not the 612 pt the document was
    // created with.
    doc->SetPageCount(5);
    EXPECT_EQ(doc->PageCount(), 5);
    EXPECT_EQ(doc->Pages()[4].width, 432);
    // Zero is raised to one, because a document keeps at least one page.
    doc->SetPageCount(0);
    EXPECT_EQ(doc->PageCount(), 1);
    // Describe uses the singular "page" when there is a single page.
    EXPECT_EQ(doc->Describe(), "432 x 648 pt, 1 page");
}

TEST(SwatchTest, CreateFindDelete) {
    auto doc = CoverLike();
    // Adding fails both for a name already taken and for an empty name.
    EXPECT_FALSE(doc->AddSwatch({"Sky", "RGB", {0, 0, 0}}));  // the name is taken
    EXPECT_FALSE(doc->AddSwatch(Swatch("")));
    ASSERT_NE(doc->FindSwatch("Sky"), nullptr);
    EXPECT_EQ(doc->FindSwatch("Sky")->values, (std::vector<double>{10, 20, 250}));
    EXPECT_EQ(doc->FindSwatch("sky"), nullptr);  // names compare exactly

    // The marker swatch counts as used because the spine's fill names it, while "Sky" paints
    // nothing.
    EXPECT_TRUE(doc->IsSwatchUsed("~!Tolva spine"));
    EXPECT_FALSE(doc->IsSwatchUsed("Sky"));
    const struct {
        const char* name;
        bool deleted;
    } cases[] = {{"Sky", true}, {"~!Tolva spine", true}, {"Black", false}, {"Paper", false},
                 {"None", false}, {"Registration", false}, {"missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc->DeleteSwatch(c.name), c.deleted);
        // After each attempt, a swatch is missing exactly when it was deleted or never existed.
        EXPECT_EQ(doc->FindSwatch(c.name) == nullptr, c.deleted || std::string(c.name) == "missing");
    }
    // The spine frame that was painted with a deleted swatch is left unpainted.
    EXPECT_EQ(doc->Pages()[0].items[0].fill, "");
    // The stroke painted with the undeletable "Black" is left as it was.
    EXPECT_EQ(doc->Pages()[0].items[1].stroke, "Black");
}

TEST(DocumentListTest, FrontDocumentIdsAndHiddenDocuments) {
    testsupport::TempHome home;
    DocumentList list;
    // Documents are named Untitled-1, Untitled-2 and so on in the order they are added, each with
    // its own ID, and the newest visible one comes to the front.
    Document* a = list.AddDoc(Document::MakeNew());
    Document* b = list.AddDoc(Document::MakeNew());
    EXPECT_EQ(a->GetNameUTF8(), "Untitled-1");
    EXPECT_EQ(b->GetNameUTF8(), "Untitled-2");
    EXPECT_NE(a->GetID(), b->GetID());
    EXPECT_EQ(list.GetFrontDocument(), b);

    auto hidden = Document::MakeNew();
    hidden->SetVisible(false);
    Document* h = list.AddDoc(std::move(hidden));
    EXPECT_EQ(list.GetFrontDocument(), b);  // a document without a window never comes to the front
    EXPECT_EQ(list.GetDocCount(), 3);

    // FindDoc below depends on this save, which also renames the document after its file.
    ASSERT_TRUE(list.SaveDoc(h, IDFile(home.Root() / "Hidden.indd")));
    EXPECT_EQ(list.FindDoc(IDFile(home.Root() / "Hidden.indd")), h);
    EXPECT_EQ(h->GetNameUTF8(), "Hidden.indd");

    list.SetActiveDocument(a);
    EXPECT_EQ(list.GetFrontDocument(), a);
    // Closing the front document hands the front to the last remaining visible one.
    EXPECT_TRUE(list.CloseDoc(a));
    EXPECT_EQ(list.GetFrontDocument(), b);  // the last visible one
    EXPECT_TRUE(list.CloseDoc(b));
    EXPECT_EQ(list.GetFrontDocument(), nullptr);  // only the hidden one is left

    // Opening the hidden document's file with a window brings it to the front.
    EXPECT_EQ(list.OpenDoc(IDFile(home.Root() / "Hidden.indd")), h);
    // Opening a file that is already in the list returns the same Document and, because it opens
    // with a window, brings it to the front.
    EXPECT_EQ(list.GetFrontDocument(), h);
    Document stranger;
    // SaveDoc works only on documents that the list holds.
    EXPECT_FALSE(list.SaveDoc(&stranger));  // not in the list
}

// The "document" channel logs each save, close and open with the path and Describe's size and page
// count, here in the plural for 24 pages.
TEST(DocumentListTest, TheTranscriptShowsWhatHappensToDocuments) {
    testsupport::TempHome home;
    host::Session session;
    DocumentList list;
    Document* d = list.AddDoc(Document::MakeNew(432, 648, 24));
    ASSERT_TRUE(list.SaveDoc(d, IDFile(home.Root() / "Book.indd")));
    list.CloseDoc(d);
    ASSERT_NE(list.OpenDoc(IDFile(home.Root() / "Book.indd")), nullptr);
    const std::string path = (home.Root() / "Book.indd").string();
    EXPECT_EQ(session.GetTranscript().Texts("document"),
              (std::vector<std::string>{"saved " + path + " (432 x 648 pt, 24 pages)",
                                        "closed " + path + " (432 x 648 pt, 24 pages)",
                                        "opened " + path + " (432 x 648 pt, 24 pages)"}));
}

TEST(DocumentListTest, ALibraryCopyOfTheHostCodeUsesTheHostsList) {
    // What a plug-in library's copy does when the host attaches it: the slot offered under
    // "document-list" becomes its application list.
    DocumentList hostList;
    // The previous list is kept and restored at the end so that later tests, including
    // AppModelTest, see the original application list. Only non-fatal checks come in between, so
    // the restore always runs.
    DocumentList* previous = DocumentList::GetAppDocumentList();
    host::TakeLinkSlots({{"document-list", &hostList}});
    // Taking the slot replaces the application list, and offering slots hands the same list back
    // under the same key.
    EXPECT_EQ(DocumentList::GetAppDocumentList(), &hostList);
    EXPECT_EQ(host::OfferLinkSlots().at("document-list"), &hostList);
    DocumentList::SetAppDocumentList(previous);
}

TEST(CommandSequenceTest, SequencesAreCountedUntilEnded) {
    // The test counts from the current total, so sequences left open elsewhere do not affect it.
    const int32 before = CmdUtils::OpenSequenceCount();
    ICommandSequence* outer = CmdUtils::BeginCommandSequence();
    ICommandSequence* inner = CmdUtils::BeginCommandSequence();
    EXPECT_EQ(CmdUtils::OpenSequenceCount(), before + 2);
    // The sequences are ended innermost first, matching how they were opened.
    EXPECT_EQ(CmdUtils::EndCommandSequence(inner), kSuccess);
    EXPECT_EQ(CmdUtils::EndCommandSequence(outer), kSuccess);
    // Ending a sequence twice or ending null fails and leaves the count unchanged, so the total
    // returns to where it started.
    EXPECT_EQ(CmdUtils::EndCommandSequence(outer), kFailure);  // already ended
    EXPECT_EQ(CmdUtils::EndCommandSequence(nullptr), kFailure);
    EXPECT_EQ(CmdUtils::OpenSequenceCount(), before);
}

}  // namespace
