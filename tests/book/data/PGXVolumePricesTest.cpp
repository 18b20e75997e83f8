// Quantity discounts from the cached volume-price file or the defaults.
#include <gtest/gtest.h>

#include "BookDataTestKit.h"
#include "book/data/PGXVolumePrices.h"
#include "host/StringTables.h"

namespace {

// Separator that the labels put between the lowest and highest unit count of a range, as in "2",
// this, "9".
const std::string kEn = "\xE2\x80\x93";
// Separator between the unit part of a label and its discount text. The one-row default table also
// uses it alone as its label.
const std::string kEm = "\xE2\x80\x94";

// Each test runs BookDataTest's setup first, then registers the three English strings that the
// labels are built from. The third string ends the contact row's label, so label checks compare
// against known text.
class VolumePrices : public bookdatatest::BookDataTest {
protected:
    void SetUp() override {
        BookDataTest::SetUp();
        auto& t = host::StringTables::Instance();
        t.Add("enUS", "0x16f100kBooks", "Books");
        t.Add("enUS", "0x16f100kBasePrice", "Base price");
        t.Add("enUS", "0x16f100kTolvaURLNoWWWLowercase", "tolva.invalid");
    }
    // Writes the text where PGXVolumePrices looks for its cached file. Every test calls it before
    // constructing the object that reads the file.
    void Cache(const std::string& xml) { Write(Support() / "Last Volume Prices.xml", xml); }
    static std::string Label(const PGXVolumePrices& v, const char* cur, const char* kind, int32 i) {
        PGXVolumeDiscount row;
        if (v.GetDiscountInfoByIndex(cur, kind, i, row) != 0) return "<none>";
        return row.label.GetUTF8String();
    }
    // Three USD photo discounts and contactUnits 100. RowsFromTheFile shows that they become five
    // rows: a base row, the three discounts, and a contact row.
    const std::string kPhoto =
        "<VolumePrices><USD><PhotoPriceDiscounts contactUnits=\"100\">"
        "<Discount minUnits=\"2\" maxUnits=\"9\" percent=\"5\"/>"
        "<Discount minUnits=\"10\" maxUnits=\"24\" percent=\"10\"/>"
        "<Discount minUnits=\"25\" maxUnits=\"49\" percent=\"15\"/>"
        "</PhotoPriceDiscounts></USD></VolumePrices>";
};

// With no cached file, each of the five currencies and each of the four kinds gets one row from 1
// unit, with maxUnits -1, at factor 1.0.
TEST_F(VolumePrices, DefaultsWithoutAFile) {
    PGXVolumePrices v;
    EXPECT_TRUE(v.IsValid());
    EXPECT_TRUE(Logged("Could not find cached volume prices file. Using default data."));
    for (const char* cur : {"USD", "AUD", "CAD", "EUR", "GBP"}) {
        for (const char* kind : {"magazine", "photo", "trade", "layflat"}) {
            ASSERT_EQ(v.GetNumDiscounts(cur, kind), 1) << cur << kind;
            PGXVolumeDiscount row;
            ASSERT_EQ(v.GetDiscountInfoByIndex(cur, kind, 0, row), 0);
            EXPECT_EQ(row.label.GetUTF8String(), kEm);
            EXPECT_EQ(row.minUnits, 1);
            EXPECT_EQ(row.maxUnits, -1);
            EXPECT_EQ(row.priceFactor, 1.0);
        }
    }
    // An unknown currency and a kind spelled with a capital both give -1, so the currency and kind
    // lookup is case-sensitive.
    EXPECT_EQ(v.GetNumDiscounts("CHF", "photo"), -1);
    EXPECT_EQ(v.GetNumDiscounts("USD", "Photo"), -1);
    PMString price;
    // Factor 1.0 leaves 12.5 unchanged, and the price is printed with two decimals as "12.50".
    EXPECT_EQ(v.GetDiscountedPriceStringByIndex("USD", "trade", 0, 12.5, price), 0);
    EXPECT_EQ(price.GetUTF8String(), "12.50");
}

TEST_F(VolumePrices, RowsFromTheFile) {
    Cache(kPhoto);
    PGXVolumePrices v;
    // The base row is added because the first discount starts at 2, not 1. The contact row comes
    // from the contactUnits attribute.
    ASSERT_EQ(v.GetNumDiscounts("USD", "photo"), 5);
    const std::string tail = " Books " + kEm + " ";
    EXPECT_EQ(Label(v, "USD", "photo", 0), "1" + tail + "Base price");
    EXPECT_EQ(Label(v, "USD", "photo", 1), "2" + kEn + "9" + tail + "5%");
    EXPECT_EQ(Label(v, "USD", "photo", 2), "10" + kEn + "24" + tail + "10%");
    // The last discount's maxUnits of 49 shows as 99, one below contactUnits 100, so no quantity
    // falls between the last range and the contact row.
    EXPECT_EQ(Label(v, "USD", "photo", 3), "25" + kEn + "99" + tail + "15%");
    EXPECT_EQ(Label(v, "USD", "photo", 4), "100+" + tail + "tolva.invalid");
    // Each factor is 1 - percent/100, so 5% gives 0.95. The contact row repeats the previous row's
    // 0.85.
    const double factors[] = {1.0, 0.95, 0.90, 0.85, 0.85};
    const int32 quantities[] = {1, 2, 10, 25, 100};
    for (int32 i = 0; i < 5; ++i) {
        PGXVolumeDiscount row;
        // Asking for "layflat" returns the photo rows with bookKind "photo", so layflat reads the
        // photo table.
        ASSERT_EQ(v.GetDiscountInfoByIndex("USD", "layflat", i, row), 0);
        EXPECT_NEAR(row.priceFactor, factors[i], 1e-12);
        EXPECT_FALSE(row.isContactRow);
        EXPECT_EQ(row.bookKind.GetUTF8String(), "photo");
        // A row's quantity is the first unit count it covers. For the contact row this is
        // contactUnits, here 100.
        EXPECT_EQ(v.GetQuantityByIndex("USD", "photo", i), quantities[i]);
    }
    struct Q {
        int32 quantity, index;
    } map[] = {{0, 0}, {1, 0}, {2, 1}, {9, 1}, {10, 2}, {24, 2}, {25, 3}, {99, 3}, {100, 4}, {5000, 4}};
    for (const auto& q : map) EXPECT_EQ(v.GetIndexByQuantity("USD", "photo", q.quantity), q.index) << q.quantity;

    // The other kinds and currencies keep the defaults with a root.
    ASSERT_EQ(v.GetNumDiscounts("USD", "trade"), 2);
    // USD trade has no element in the file, so it keeps a two-row default of 1–99 at base price
    // plus a 100+ contact row. This differs from the one-row default used when there is no file at
    // all.
    EXPECT_EQ(Label(v, "USD", "trade", 0), "1" + kEn + "99" + tail + "Base price");
    EXPECT_EQ(Label(v, "EUR", "photo", 1), "100+" + tail + "tolva.invalid");
    PGXVolumeDiscount contact;
    // The status is ignored here because the label check above already showed that row 1 exists.
    v.GetDiscountInfoByIndex("EUR", "photo", 1, contact);
    EXPECT_TRUE(contact.isContactRow);

    // Index checks.
    PGXVolumeDiscount row;
    // Clearing the log lets the next check see only what this call logs.
    fLog.clear();
    // An index equal to the row count fails with 1 and logs. Index -1 fails with 1 as well.
    EXPECT_EQ(v.GetDiscountInfoByIndex("USD", "photo", 5, row), 1);
    EXPECT_TRUE(Logged("Index is out of range in PGXVolumePrices::GetDiscountInfoByIndex()."));
    EXPECT_EQ(v.GetDiscountInfoByIndex("USD", "photo", -1, row), 1);
    fLog.clear();
    // An empty currency also fails with 1, but nothing is logged.
    EXPECT_EQ(v.GetDiscountInfoByIndex("", "photo", 0, row), 1);
    EXPECT_TRUE(fLog.empty());
    // Out-of-range indexes give quantity 0, while an unknown kind gives -1, so the two failures
    // can be told apart.
    EXPECT_EQ(v.GetQuantityByIndex("USD", "photo", 5), 0);
    EXPECT_EQ(v.GetQuantityByIndex("USD", "photo", -1), 0);
    EXPECT_EQ(v.GetQuantityByIndex("USD", "Photo", 0), -1);
    // An unknown currency makes GetIndexByQuantity return -1 and log that the table is empty.
    EXPECT_EQ(v.GetIndexByQuantity("JPY", "photo", 3), -1);
    EXPECT_TRUE(Logged("LoadVolumePrices array is empty in PGXVolumePrices::GetIndexByQuantity()."));
}

TEST_F(VolumePrices, ElementShapes) {
    // Each case holds a name, the Discount elements, an optional contactUnits attribute with its
    // leading space, and the expected label starts.
    struct Case {
        const char* name;
        std::string discounts;
        std::string contact;
        std::vector<std::string> labels;  // of USD trade
    } cases[] = {
        {"first row from 1: no base row", "<Discount minUnits=\"1\" maxUnits=\"9\" percent=\"0\"/>", "",
         {"1" + kEn + "99", "100+"}},
        {"first row from 2: base row without a range", "<Discount minUnits=\"2\" maxUnits=\"4\" percent=\"5\"/>", "",
         {"1", "2" + kEn + "99", "100+"}},
        {"last row past the contact", "<Discount minUnits=\"50\" maxUnits=\"60\" percent=\"5\"/>", " contactUnits=\"20\"",
         {"1" + kEn + "49", "50+", "20+"}},
        {"a missing percent keeps the defaults",
         "<Discount minUnits=\"2\" maxUnits=\"4\" percent=\"5\"/><Discount minUnits=\"5\" maxUnits=\"9\"/>", "",
         {"1" + kEn + "99", "100+"}},
        {"no Discount element keeps the defaults", "", "", {"1" + kEn + "99", "100+"}},
        {"a percent outside 0-100 drops its row",
         "<Discount minUnits=\"1\" maxUnits=\"4\" percent=\"150\"/><Discount minUnits=\"5\" maxUnits=\"9\" percent=\"-1\"/>"
         "<Discount minUnits=\"10\" maxUnits=\"20\" percent=\"2,5\"/>",
         "", {"1" + kEn + "9", "10" + kEn + "99", "100+"}},
    };
    // In the first case, a first row from 1 is the base row itself. In the second, a first row
    // from 2 gets a base row labelled just "1". A row past contactUnits 20 shows as "50+". One
    // Discount without a percent discards the whole element, and so does having none. Percents of
    // 150 and -1 drop only their rows, while "2,5" is accepted.
    for (const auto& c : cases) {
        Cache("<VolumePrices><USD><TradePriceDiscounts" + c.contact + ">" + c.discounts +
              "</TradePriceDiscounts></USD></VolumePrices>");
        PGXVolumePrices v;
        ASSERT_EQ(v.GetNumDiscounts("USD", "trade"), static_cast<int32>(c.labels.size())) << c.name;
        for (size_t i = 0; i < c.labels.size(); ++i) {
            const std::string label = Label(v, "USD", "trade", static_cast<int32>(i));
            // Only the start of each label is compared, up to the expected text's length, so the
            // unit ranges are checked but not the discount text.
            EXPECT_EQ(label.substr(0, c.labels[i].size()), c.labels[i]) << c.name << " row " << i << ": " << label;
        }
    }
    // The log is not cleared between cases, so this message comes from the last case.
    EXPECT_TRUE(Logged("Discount percent \"150\" outside 0-100 dropped"));
}

TEST_F(VolumePrices, DecimalPercentAndPriceTexts) {
    Cache("<VolumePrices><GBP><MagazinePriceDiscounts>"
          "<Discount minUnits=\"1\" maxUnits=\"9\" percent=\"10\"/>"
          "<Discount minUnits=\"10\" maxUnits=\"20\" percent=\"12,5\"/>"
          "<Discount minUnits=\"21\" maxUnits=\"30\" percent=\"\"/>"
          "</MagazinePriceDiscounts></GBP></VolumePrices>");
    PGXVolumePrices v;
    PMString price;
    // 10% off 12.50 leaves 11.25.
    ASSERT_EQ(v.GetDiscountedPriceStringByIndex("GBP", "magazine", 0, 12.5, price), 0);
    EXPECT_EQ(price.GetUTF8String(), "11.25");
    // The percent "12,5" is read with a comma as its decimal point, so 100 × 0.875 gives 87.50.
    ASSERT_EQ(v.GetDiscountedPriceStringByIndex("GBP", "magazine", 1, 100.0, price), 0);
    EXPECT_EQ(price.GetUTF8String(), "87.50");
    // A row with an empty percent is still kept, unlike a row with no percent attribute, and its
    // price call still returns 0.
    ASSERT_EQ(v.GetDiscountedPriceStringByIndex("GBP", "magazine", 2, 100.0, price), 0);
    EXPECT_EQ(price.GetUTF8String(), "");  // an empty percent shows no price
    // Index 9 is past the three rows, so the call fails with 1.
    EXPECT_EQ(v.GetDiscountedPriceStringByIndex("GBP", "magazine", 9, 100.0, price), 1);

    // The monetary decimal mark decides the separator in the output. A comma gives "11,25", and an
    // empty mark falls back to a point.
    for (const auto& [mark, text] : std::vector<std::pair<std::string, std::string>>{
             {",", "11,25"}, {"", "11.25"}, {".", "11.25"}}) {
        // The source is set after v was built and still changes the result, so the mark is read
        // when the price is formatted.
        PGXBookDataEnv::SetMonetaryDecimalPointSource([m = mark] { return m; });
        ASSERT_EQ(v.GetDiscountedPriceStringByIndex("GBP", "magazine", 0, 12.5, price), 0);
        EXPECT_EQ(price.GetUTF8String(), text) << "mark '" << mark << "'";
    }
}

// A file that is not XML, and one whose root is not VolumePrices, both log and fall back to the
// one-row defaults.
TEST_F(VolumePrices, BrokenFilesFallBack) {
    Cache("not xml <");
    PGXVolumePrices a;
    EXPECT_TRUE(Logged("XML load error in PGXVolumePrices::LoadVolumePrices(), using default data. Error: \""));
    EXPECT_EQ(a.GetNumDiscounts("USD", "photo"), 1);
    Cache("<Other/>");
    PGXVolumePrices b;
    EXPECT_TRUE(Logged("Didn't find the first child node named <VolumePrices> in volume discounts XML file. "
                       "[PGXVolumePrices::LoadVolumePrices]"));
    EXPECT_EQ(b.GetNumDiscounts("USD", "photo"), 1);
}

}  // namespace
