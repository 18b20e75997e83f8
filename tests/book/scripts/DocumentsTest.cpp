// The template id in a document's XMP subject, and finding open documents.
#include "ScriptsTestKit.h"

namespace {

using scriptstest::ScriptsTest;

// A 36-character id; the cases try shorter and longer ids against this length.
const std::string kId36 = "0f8e2c1a-3b4d-4e5f-8a9b-0c1d2e3f4a5b";

std::unique_ptr<host::Document> DocWithSubject(std::vector<std::string> items) {
    auto doc = std::make_unique<host::Document>();
    doc->SetKeywords(std::move(items));
    return doc;
}

// The id comes from the first subject item that starts with "lkfTID:" once the blanks around it
// are dropped. Ids under 36 characters are skipped, and longer ones are returned whole.
TEST(TemplateIDTest, FindsThePlugInsItem) {
    const struct {
        const char* name;
        std::vector<std::string> items;
        std::string id;
    } cases[] = {
        {"among other items", {"photo", "lkfTID:" + kId36, "2.10.7.0d3"}, kId36},
        {"blanks around the item", {"  lkfTID:" + kId36 + " "}, kId36},
        {"prefix not at the start", {"xlkfTID:" + kId36}, ""},
        {"too short", {"lkfTID:" + std::string(30, 'a')}, ""},
        {"longer id taken as it is", {"lkfTID:" + std::string(40, 'b')}, std::string(40, 'b')},
        {"first of two wins", {"lkfTID:" + std::string(36, 'c'), "lkfTID:" + kId36}, std::string(36, 'c')},
        {"no items", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = DocWithSubject(c.items);
        // With false the call only reads and never adds an item.
        EXPECT_EQ(PGXFileUtils::GetDocTemplateID(doc.get(), false), c.id);
        EXPECT_EQ(doc->GetKeywords(), c.items) << "reading changes nothing";
    }
    // A null document gives an empty id even when creating is asked for.
    EXPECT_EQ(PGXFileUtils::GetDocTemplateID(nullptr, true), "");
}

TEST_F(ScriptsTest, TemplateIDIsCreatedOnRequest) {
    auto doc = DocWithSubject({"photo"});
    // Creating appends one "lkfTID:" item after the existing items and returns its 36-character
    // id.
    const std::string id = PGXFileUtils::GetDocTemplateID(doc.get(), true);
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(doc->GetKeywords(), (std::vector<std::string>{"photo", "lkfTID:" + id}));
    EXPECT_EQ(PGXFileUtils::GetDocTemplateID(doc.get(), false), id);
    // A second request with creating on finds the existing item instead of adding another one.
    EXPECT_EQ(PGXFileUtils::GetDocTemplateID(doc.get(), true), id) << "no second item";
    EXPECT_EQ(doc->GetKeywords().size(), 2u);

    std::string out = "unchanged";
    auto bare = std::make_unique<host::Document>();
    // Without metadata nothing can be added: AddDocTemplateID returns 1 and leaves out as it was,
    // and a request with creating on gives "".
    bare->RemoveMetaData();
    EXPECT_EQ(PGXFileUtils::AddDocTemplateID(bare.get(), out), 1);
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(PGXFileUtils::GetDocTemplateID(bare.get(), true), "");
    EXPECT_EQ(PGXFileUtils::AddDocTemplateID(nullptr, out), 1);
}

TEST_F(ScriptsTest, OpenDocumentsByFileAndConvertedName) {
    auto* docs = host::DocumentList::GetAppDocumentList();
    host::Document plain;
    ASSERT_TRUE(plain.SaveAs(IDFile(fHome.Root() / "Book.indd")));
    host::Document converted;
    converted.SetConverted(true);
    ASSERT_TRUE(converted.SaveAs(IDFile(fHome.Root() / "Old.indd")));
    host::Document* book = docs->OpenDoc(IDFile(fHome.Root() / "Book.indd"));
    host::Document* old = docs->OpenDoc(IDFile(fHome.Root() / "Old.indd"));
    ASSERT_TRUE(book && old);

    EXPECT_EQ(PGXFileUtils::GetDocFromIDFile(IDFile(fHome.Root() / "Book.indd")), book);
    EXPECT_EQ(PGXFileUtils::GetDocFromIDFile(IDFile(fHome.Root() / "Other.indd")), nullptr);
    EXPECT_TRUE(PGXFileUtils::IsNamedDocOpenedAsConverted(PMString("Old.indd")));
    EXPECT_FALSE(PGXFileUtils::IsNamedDocOpenedAsConverted(PMString("Book.indd")));
    // Names are compared with case, so "old.indd" does not match the converted "Old.indd".
    EXPECT_FALSE(PGXFileUtils::IsNamedDocOpenedAsConverted(PMString("old.indd")));

    // SetAppDocumentList returns the list it replaces; that list is put back at the end so later
    // tests still have one.
    host::DocumentList* previous = host::DocumentList::SetAppDocumentList(nullptr);
    const size_t before = Log().size();
    EXPECT_EQ(PGXFileUtils::GetDocFromIDFile(IDFile(fHome.Root() / "Book.indd")), nullptr);
    EXPECT_FALSE(PGXFileUtils::IsNamedDocOpenedAsConverted(PMString("Old.indd")));
    // With no list, each function logs one line naming itself and returns null or false.
    EXPECT_EQ(LogSince(before), (std::vector<std::string>{"docList is nil. [PGXFileUtils::GetDocFromIDFile()]",
                                                          "docList is nil. [PGXFileUtils::IsNamedDocOpenedAsConverted()]"}));
    host::DocumentList::SetAppDocumentList(previous);
}

}  // namespace
