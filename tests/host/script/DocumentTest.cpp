/*
 * Tests that a host document keeps all its parts through a save and a load, that Load refuses
 * files that are not documents, and how a document list opens, finds, activates and closes
 * documents. The first test saves a document with pages, swatches, the converted flag, keywords
 * and metadata, then loads it and compares each part. The second writes malformed files and
 * expects a failure with an error text for each. The third saves one empty document under two
 * names and opens both through a DocumentList.
 */
#include <gtest/gtest.h>

#include "host/Document.h"
#include "support/TempHome.h"

namespace {

using host::Document;
using host::DocumentList;

TEST(DocumentTest, SaveAndLoadKeepEverything) {
    testsupport::TempHome home;
    const IDFile file(home.Root() / "Book.indd");
    Document doc;
    doc.Pages() = {{612.0, 792.0}, {612.5, 792.25}};
    doc.Swatches() = {"Black", "Paper"};
    doc.SetConverted(true);
    // The second keyword holds a quote, a backslash and a tab, so the save must escape them and
    // the load must give back the exact same bytes.
    doc.SetKeywords({"lkfTID:0123", "quote \" backslash \\ tab \t"});
    doc.GetMetaData()->All()["urn:other"]["title"] = std::string("A title");
    ASSERT_TRUE(doc.SaveAs(file));
    // A successful SaveAs leaves no ".saving" file beside the target.
    EXPECT_FALSE(std::filesystem::exists(file.GetPath().string() + ".saving"));

    std::string err;
    auto loaded = Document::Load(file, &err);
    ASSERT_TRUE(loaded) << err;
    EXPECT_EQ(loaded->Pages(), doc.Pages());
    EXPECT_EQ(loaded->Swatches(), doc.Swatches());
    EXPECT_TRUE(loaded->IsConverted());
    EXPECT_EQ(loaded->GetKeywords(), doc.GetKeywords());
    EXPECT_EQ(loaded->GetMetaData()->All(), doc.GetMetaData()->All());
    // The document was never named, so the loaded name can only come from the file it was read
    // from.
    EXPECT_EQ(loaded->GetNameUTF8(), "Book.indd");
}

TEST(DocumentTest, RefusesFilesThatAreNotDocuments) {
    testsupport::TempHome home;
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"not JSON", "hello"},
        {"other JSON", "{\"a\": 1}"},
        {"wrong format", "{\"format\": \"x\"}"},
        {"page without size", "{\"format\": \"pgx-host-document\", \"pages\": [{}]}"},
        {"swatches not texts", "{\"format\": \"pgx-host-document\", \"swatches\": [1]}"},
    };
    // Each case overwrites the same "x.indd", so one case's bytes cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = home.Root() / "x.indd";
        testsupport::WriteFile(p, c.bytes);
        std::string err;
        EXPECT_FALSE(Document::Load(IDFile(p), &err));
        EXPECT_FALSE(err.empty());
    }
    // No error string is passed here, so only the failure of a missing file is checked.
    EXPECT_FALSE(Document::Load(IDFile(home.Root() / "missing.indd")));
}

TEST(DocumentTest, ListOpensOnceFindsByFileAndTracksTheActiveDocument) {
    testsupport::TempHome home;
    DocumentList list;
    const IDFile a(home.Root() / "A.indd");
    const IDFile b(home.Root() / "B.indd");
    Document d;
    ASSERT_TRUE(d.SaveAs(a));
    ASSERT_TRUE(d.SaveAs(b));

    Document* da = list.OpenDoc(a);
    Document* db = list.OpenDoc(b);
    ASSERT_TRUE(da && db);
    EXPECT_EQ(list.GetActiveDocument(), db);
    // The "." path names the same file as a, so OpenDoc hands back the document already open
    // instead of a second one, and makes it active again.
    EXPECT_EQ(list.OpenDoc(IDFile(home.Root() / "." / "A.indd")), da);  // same file, opened once
    EXPECT_EQ(list.GetDocCount(), 2);
    EXPECT_EQ(list.GetActiveDocument(), da);
    EXPECT_EQ(list.FindDoc(b), db);
    EXPECT_EQ(list.FindDoc(IDFile(home.Root() / "C.indd")), nullptr);
    EXPECT_EQ(list.FindDocByID(db->GetID()), db);

    // Closing the active document makes the one left active, and a second close of the same
    // pointer returns false.
    EXPECT_TRUE(list.CloseDoc(da));
    EXPECT_EQ(list.GetActiveDocument(), db);
    EXPECT_FALSE(list.CloseDoc(da));
    list.CloseAll();
    EXPECT_EQ(list.GetActiveDocument(), nullptr);
    EXPECT_EQ(list.GetNthDoc(0), nullptr);
}

}  // namespace
