// The book project record: its values, its XML element and the migration of older records.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "BookDataTestKit.h"
#include "book/data/BookItem.h"
#include "book/data/PGXBookData.h"

namespace {

// A "ProjectItem" element parsed from text (the document keeps it alive).
struct Element {
    // ParseProjectXML fills doc and get() returns doc's root, so the element is only valid while
    // this Element lives.
    explicit Element(const std::string& xml) { ParseProjectXML(xml, doc); }
    const TiXmlElement* get() const { return doc.RootElement(); }
    TiXmlDocument doc;
};

// Record wraps the book data, and by default project data with a name, an ID and a creation date,
// inside one ProjectItem element.
std::string Record(const std::string& bookData, const std::string& projectData = "<ProjectName>n</ProjectName>"
                                                                                 "<ProjectID>pid</ProjectID>"
                                                                                 "<CreationDate>Mon, 04 Mar 2019 05:06:07 GMT</CreationDate>") {
    return "<ProjectItem><ProjectData>" + projectData + "</ProjectData><BookData>" + bookData +
           "</BookData></ProjectItem>";
}

// Render saves the item into a fresh document and prints that document as text.
std::string Render(const BookItem& item) {
    TiXmlDocument doc;
    item.SaveToXML(doc);
    return PrintProjectXML(doc);
}

TEST(BookItemTest, NewRecord) {
    BookItem item;
    const auto& p = item.GetProjectMap();
    EXPECT_EQ(p.at("ProjectName"), "");
    // A new record generates both a project ID and an LKFID of 36 characters, and the two differ.
    EXPECT_EQ(item.GetProjectID().size(), 36u);
    EXPECT_FALSE(item.GetCreationDate().empty());
    EXPECT_EQ(item.GetLKFID().size(), 36u);
    EXPECT_NE(item.GetLKFID(), item.GetProjectID());
    const auto& b = item.GetBookMap();
    EXPECT_EQ(b.at("version"), "8");
    EXPECT_EQ(b.at("HasBeenOrdered"), "false");
    EXPECT_EQ(b.at("CreateAsBookType"), "printed");
    EXPECT_EQ(b.at("LogoPageType"), "none");
    EXPECT_EQ(b.at("AddISBN"), "none");
    // A new record holds no OrderQuantity key; the OrderQuantity test shows an absent key reads as
    // 1.
    EXPECT_EQ(b.count("OrderQuantity"), 0u);
    EXPECT_TRUE(item.IsValid());
    EXPECT_FALSE(item.GetNeedsResave());
}

TEST(BookItemTest, StoredRecordWithoutPartsOrKeys) {
    Element noProject("<ProjectItem><BookData><Title>t</Title><version>8</version></BookData></ProjectItem>");
    BookItem a(noProject.get());
    EXPECT_EQ(a.GetProjectID().size(), 36u);
    // Peek reads a key without adding it, unlike GetLKFID below.
    EXPECT_EQ(a.Peek("LKFID"), "");
    EXPECT_EQ(a.GetBookMap().count("LKFID"), 0u);
    EXPECT_EQ(a.GetLKFID(), "");
    EXPECT_EQ(a.GetBookMap().count("LKFID"), 1u);  // the lookup adds it, so it is saved empty
    EXPECT_NE(Render(a).find("<LKFID></LKFID>"), std::string::npos);

    // A record without BookData still gets the version 8 defaults, is valid and needs no resave.
    Element noBook("<ProjectItem><ProjectData><ProjectID>x</ProjectID></ProjectData></ProjectItem>");
    BookItem b(noBook.get());
    EXPECT_EQ(b.GetProjectID(), "x");
    EXPECT_EQ(b.GetBookMap().at("version"), "8");
    EXPECT_TRUE(b.IsValid());
    EXPECT_FALSE(b.GetNeedsResave());
}

TEST(BookItemTest, RoundTripKeepsUnknownKeysAndWritesInByteOrder) {
    Element e(Record("<version>8</version><zeta>last</zeta><Title>T</Title><Alpha>a</Alpha>",
                     "<ProjectID>p</ProjectID><Custom>c</Custom>"));
    BookItem item(e.get());
    const std::string out = Render(item);
    EXPECT_NE(out.find("<Custom>c</Custom>"), std::string::npos);
    EXPECT_NE(out.find("<zeta>last</zeta>"), std::string::npos);
    // Keys are written in byte order, so upper-case names come before lower-case ones: Alpha,
    // Title, version, zeta.
    EXPECT_LT(out.find("<Alpha>"), out.find("<Title>"));
    EXPECT_LT(out.find("<Title>"), out.find("<version>"));
    EXPECT_LT(out.find("<version>"), out.find("<zeta>"));
    EXPECT_LT(out.find("<ProjectData>"), out.find("<BookData>"));
    // INDDPagesChecksum is written, empty, although the stored record did not hold it.
    EXPECT_NE(out.find("<INDDPagesChecksum></INDDPagesChecksum>"), std::string::npos);
}

TEST(BookItemTest, ValuesSurviveExactly) {
    // The values cover control characters, line ends, leading, trailing and doubled blanks, markup
    // characters, text shaped like a character reference, UTF-8 and the empty string. Each is set
    // both as a title and inside a path.
    const std::string values[] = {"\t", "\r\n", " \x0b", "  leading and trailing  ", "doubled  blanks", "tab\there", "bell\x07" "x",
                                  "   ", " ", "line\nbreak\r\n", "<&>\"'", "&#x41;", "caf\xC3\xA9", ""};
    for (const std::string& v : values) {
        BookItem item;
        item.SetTitle(v);
        item.SetINDDCoverFilePath("/p/" + v);
        // The printed text is cut at "<ProjectItem>" so that only the element is parsed back.
        // Render runs twice, and the offset found in the second call's text only fits the first if
        // both are identical.
        Element back(Render(item).substr(Render(item).find("<ProjectItem>")));
        BookItem again(back.get());
        EXPECT_EQ(again.GetTitle(), v);
        EXPECT_EQ(again.GetINDDCoverFilePath(), "/p/" + v);
    }
}

TEST(BookItemTest, BytesThatAreNotUTF8BecomeReplacementCharacters) {
    // Each byte that cannot form valid UTF-8 becomes EF BF BD. The overlong C0 AF gives two of
    // these, the surrogate ED A0 80 three and the cut-off E2 82 two, while the four-byte and
    // three-byte sequences in the last case pass unchanged.
    struct Case {
        std::string value, back;
    } cases[] = {
        {"a\xCB>b", "a\xEF\xBF\xBD>b"},          // a lead byte must not swallow the escaped '>'
        {"x\xC0\xAFy", "x\xEF\xBF\xBD\xEF\xBF\xBDy"},  // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
        {"\xF0\x9F\x93\x96 ok \xE2\x80\x94", "\xF0\x9F\x93\x96 ok \xE2\x80\x94"},
    };
    for (const auto& c : cases) {
        BookItem item;
        item.SetTitle(c.value);
        const std::string written = Render(item);
        Element back(written.substr(written.find("<ProjectItem>")));
        BookItem again(back.get());
        EXPECT_EQ(again.GetTitle(), c.back) << c.value;
    }
}

TEST(BookItemTest, OlderFilesWithCharacterReferencesLoad) {
    // The character references &#x07; and &#x09; decode to the bell and tab bytes, and part 3 of
    // the decoded ID is "d".
    Element e(Record("<version>8</version><TolvaBookID>a&#x07;b&#x07;c&#x07;d&#x09;x</TolvaBookID>"));
    BookItem item(e.get());
    EXPECT_EQ(item.GetTolvaBookID(), "a\x07" "b\x07" "c\x07" "d\tx");
    EXPECT_EQ(item.GetProjectIDComponent(), "d");
}

TEST(BookItemTest, TolvaBookIDComponents) {
    // The ID reads as four parts split by bell bytes and ending at the first tab, and an empty
    // part reads "". In these cases an ID with no tab, three parts or five parts reads "" at index
    // 0, while text after the tab is ignored.
    struct Case {
        std::string id;
        int index;
        const char* part;
    } cases[] = {
        {"a\x07" "b\x07\x07" "d\tx", 3, "d"}, {"a\x07" "b\x07\x07" "d\tx", 2, ""},  {"a\x07" "b\x07\x07" "d\tx", 0, "a"},
        {"", 0, ""},                          {"a\x07" "b\x07" "c\x07" "d", 0, ""}, {"a\x07" "b\x07" "c\tx", 0, ""},
        {"a\x07" "b\x07" "c\x07" "d\x07" "e\tx", 0, ""}, {"a\x07" "b\x07" "c\x07" "d\tx\x07y", 3, "d"},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        // Set through a stored record so that the value is exactly the bytes.
        TiXmlElement* root = new TiXmlElement("ProjectItem");
        doc.LinkEndChild(root);
        auto* data = new TiXmlElement("BookData");
        root->LinkEndChild(data);
        auto* id = new TiXmlElement("TolvaBookID");
        id->LinkEndChild(new TiXmlText(c.id));
        data->LinkEndChild(id);
        // The BookItem is built from root itself rather than from parsed text.
        BookItem withID(root);
        EXPECT_EQ(withID.GetTolvaBookIDComponent(c.index), c.part) << c.index;
    }
}

TEST(BookItemTest, OrderQuantity) {
    struct Case {
        const char* stored;  // nullptr: key absent
        int result;
        const char* after;   // value afterwards (nullptr: absent)
    } cases[] = {{nullptr, 1, "1"}, {"", 1, "1"}, {"12abc", 12, "12abc"}, {"abc", 0, "abc"}, {"7", 7, "7"}};
    // An absent or empty value reads as 1 and writes "1" back. "12abc" reads its leading digits,
    // 12, and "abc" reads 0, and both are left as stored.
    for (const auto& c : cases) {
        std::string body = "<version>8</version>";
        if (c.stored) body += std::string("<OrderQuantity>") + c.stored + "</OrderQuantity>";
        Element e(Record(body));
        BookItem item(e.get());
        EXPECT_EQ(item.GetOrderQuantity(), c.result) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(item.Peek("OrderQuantity"), c.after);
    }
    BookItem item;
    // Zero and negative quantities are stored as "1".
    for (int n : {0, -5}) {
        item.SetOrderQuantity(n);
        EXPECT_EQ(item.Peek("OrderQuantity"), "1");
    }
    item.SetOrderQuantity(250);
    EXPECT_EQ(item.GetOrderQuantity(), 250);
}

// --- Migration ------------------------------------------------------------------------

class Migration : public bookdatatest::BookDataTest {
protected:
    void SetUp() override {
        BookDataTest::SetUp();
        // Migration needs a session. The lookup hands out the fixture's own PGXBookData after
        // AddRef, so each lookup takes a reference on it.
        PGXBookDataEnv::SetSessionLookup([this]() -> IPGXBookData* {
            fSession.AddRef();
            return &fSession;
        });
    }
    PGXBookData fSession;
};

TEST_F(Migration, VersionOneGoesAllTheWay) {
    Element e(Record("<version>1</version><SizeCode>8.5X11</SizeCode><CoverCode>DJ</CoverCode>"
                     "<PaperCode>premmatte</PaperCode><AddISBN>true</AddISBN><LKFID>old</LKFID>"
                     "<INDDCoverCreateDate>x</INDDCoverCreateDate><UploadDates>y</UploadDates>"
                     "<CreateAsBookType>ebook</CreateAsBookType>"));
    BookItem item(e.get());
    EXPECT_EQ(item.GetSizeCode(), "letter");
    EXPECT_EQ(item.GetCoverCode(), "dustjacket");
    EXPECT_EQ(item.GetPaperCode(), "premium_matte_paper");
    EXPECT_EQ(item.GetAddISBN(), "own");
    EXPECT_EQ(item.GetLKFID().size(), 36u);
    EXPECT_EQ(item.Peek("INDDCoverCreateDate"), "");
    EXPECT_EQ(item.Peek("UploadDates"), "");
    EXPECT_EQ(item.Peek("CreateAsBookType"), "printed");
    EXPECT_EQ(item.Peek("version"), "8");
    // The stored date is in GMT and is converted to local time, so the day can shift. Only the
    // prefix up to the day's first digit and the "T" at index 10 are checked.
    const std::string created = item.GetCreationDate();  // ISO-8601 in local time
    EXPECT_EQ(created.rfind("2019-03-0", 0), 0u) << created;
    EXPECT_EQ(created.substr(10, 1), "T") << created;
    EXPECT_TRUE(item.GetNeedsResave());
    EXPECT_TRUE(item.IsValid());
}

TEST_F(Migration, VersionOneWithoutSessionStays) {
    // Without a session lookup no step runs: the values and version stay as stored and no resave
    // is asked for.
    PGXBookDataEnv::SetSessionLookup(nullptr);
    Element e(Record("<version>1</version><SizeCode>12x12</SizeCode>"));
    BookItem item(e.get());
    EXPECT_EQ(item.GetSizeCode(), "12x12");
    EXPECT_EQ(item.Peek("version"), "1");
    EXPECT_FALSE(item.GetNeedsResave());
}

TEST_F(Migration, StepTable) {
    struct Case {
        const char* version;
        std::string body;
        const char* key;
        const char* expected;
        bool resave;
    } cases[] = {
        {"1", "<CoverCode>hardcover</CoverCode>", "CoverCode", "hardcover", true},
        {"1", "<SizeCode></SizeCode>", "SizeCode", "", true},
        {"2", "<AddISBN>false</AddISBN>", "AddISBN", "none", true},
        {"2", "<AddISBN></AddISBN>", "AddISBN", "none", true},
        {"2", "<AddISBN>true</AddISBN>", "AddISBN", "own", true},
        {"2", "", "AddISBN", "none", true},  // absent stays without an ISBN
        {"2", "<AddISBN>yes</AddISBN>", "AddISBN", "none", true},
        {"4", "<PaperCode>Premium_LayFlat_Paper</PaperCode><SizeCode>large_square</SizeCode>", "SizeCode",
         "flat%large_square", true},
        {"4", "<PaperCode>layflat</PaperCode><SizeCode>flat%large_square</SizeCode>", "SizeCode",
         "flat%large_square", true},
        {"4", "<PaperCode>layflat</PaperCode><SizeCode>x_flat%y</SizeCode>", "SizeCode", "flat%x_flat%y", true},
        {"4", "<PaperCode>layflat</PaperCode>", "SizeCode", "flat%", true},
        {"4", "<PaperCode>premium</PaperCode><SizeCode>large_square</SizeCode>", "SizeCode", "large_square", true},
        {"5", "<SizeCode>EBook_Small</SizeCode><CreateAsBookType>ebook</CreateAsBookType>", "CreateAsBookType",
         "ebook", true},
        {"5", "<SizeCode>trade</SizeCode><CreateAsBookType>ebook</CreateAsBookType>", "CreateAsBookType", "printed",
         true},
        {"6", "<PaperCode>Economy_Trade_BW_Cream_Matte_Paper</PaperCode>", "PaperCode",
         "standard_trade_bw_matte_paper", true},
        {"6", "<PaperCode>x_economy_trade_bw_matte_paper_y</PaperCode>", "PaperCode", "standard_trade_bw_matte_paper",
         true},
        {"7", "<PaperCode>Glossy_Magazine_Paper</PaperCode>", "PaperCode", "velvet_paper", true},
        {"7", "<PaperCode>premium</PaperCode>", "PaperCode", "premium", true},
        {"", "<PaperCode>Glossy_Magazine_Paper</PaperCode>", "PaperCode", "Glossy_Magazine_Paper", false},
        {"8", "<PaperCode>magazine_paper</PaperCode>", "PaperCode", "magazine_paper", false},
        {"9", "<PaperCode>magazine_paper</PaperCode>", "PaperCode", "magazine_paper", false},
        {"10", "<PaperCode>magazine_paper</PaperCode>", "PaperCode", "magazine_paper", false},
        {"0", "<PaperCode>magazine_paper</PaperCode>", "PaperCode", "magazine_paper", false},
        {"7a", "<PaperCode>magazine_paper</PaperCode>", "PaperCode", "magazine_paper", false},
    };
    // Each stored version from 1 to 7 is migrated to version 8 and marked for resave. In version
    // 2, AddISBN "true" becomes "own" and anything else, absent included, becomes "none". Version
    // 4 prefixes "flat%" to sizes with layflat paper unless the size already starts with it, so
    // "x_flat%y" becomes "flat%x_flat%y" and a missing size becomes "flat%". Version 5 keeps
    // "ebook" only with an ebook size. Versions 8, 9, 10, 0, "7a" and an empty version are left
    // untouched.
    for (const auto& c : cases) {
        Element e(Record(std::string("<version>") + c.version + "</version>" + c.body));
        BookItem item(e.get());
        EXPECT_EQ(item.Peek(c.key), c.expected) << "version " << c.version << " " << c.body;
        EXPECT_EQ(item.GetNeedsResave(), c.resave) << "version " << c.version << " " << c.body;
        // Only a migrated record has its version rewritten to 8; the others keep the text they
        // had.
        EXPECT_EQ(item.Peek("version"), c.resave ? "8" : c.version) << c.body;
    }
}

}  // namespace
