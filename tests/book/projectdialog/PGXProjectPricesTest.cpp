// The order group's prices: the currency list and its preference, the quantity list from the
// discount tables, the composed price texts with their caches, and the failures that show
// "--". The widgets are recorded stand-ins; the product data is the sample data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "book/data/PGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/dialog/PGXProjectPrices.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/StringTables.h"
#include "support/TempHome.h"

namespace {

using W = PGXPriceWidgets;
using PriceMap = PGXProjectPrices::PriceMap;

// kEm separates a quantity row's count from its percent or note and is also the lone placeholder
// entry. kEn joins the two ends of a range, and kEuro is the EUR symbol in fSymbols.
const std::string kEm = "\xE2\x80\x94";
const std::string kEn = "\xE2\x80\x93";
const std::string kEuro = "\xE2\x82\xAC";

// One list widget's state: its entries, which of them can be chosen, the selected index (-1 for
// none), and how many selections were made with notification on.
struct FakeList {
    std::vector<std::string> entries;
    std::vector<bool> available;
    int32 selected = -1;
    int notifiedSelections = 0;
};

// The order group's widgets as a user would see them, with every notified selection counted.
class FakeWidgets : public PGXPriceWidgets {
public:
    // A widget counts as present unless the test put it in missing.
    bool Has(Widget w) const override { return missing.count(w) == 0; }
    void Enable(Widget w, bool e) override { enabled[w] = e; }
    void Show(Widget w) override { shown[w] = true; }
    // Records the UTF-8 text and whether it was set as a translatable key, so tests can tell a
    // composed price from a string-table key.
    void SetPriceText(const PMString& t) override {
        price = t.GetUTF8String();
        priceTranslatable = t.IsTranslatable();
    }
    PMString GetPriceText() const override { return PMString(price.c_str()); }
    // Clearing empties entries and selection but keeps notifiedSelections, so the count adds up
    // across refills.
    void ClearList(Widget l, bool) override { List(l) = FakeList{{}, {}, -1, List(l).notifiedSelections}; }
    void AddEntry(Widget l, const PMString& t, bool) override {
        List(l).entries.push_back(t.GetUTF8String());
        List(l).available.push_back(true);
    }
    // at() throws for a widget that is not in lists; both list widgets are put there from the
    // start.
    int32 EntryCount(Widget l) const override { return static_cast<int32>(lists.at(l).entries.size()); }
    void Select(Widget l, int32 i, bool notify) override {
        List(l).selected = i;
        if (notify) ++List(l).notifiedSelections;
    }
    int32 Selected(Widget l) const override { return lists.at(l).selected; }
    // at() makes a bad entry index throw rather than grow the vector.
    void EnableEntry(Widget l, int32 i, bool e) override { List(l).available.at(static_cast<size_t>(i)) = e; }

    // operator[] adds an empty list for a widget not seen before.
    FakeList& List(Widget l) { return lists[l]; }
    // What the user picks: the host notifies the observer, which the tests play themselves.
    void Pick(Widget l, int32 i) { List(l).selected = i; }

    std::map<Widget, FakeList> lists{{kCurrencyList, {}}, {kQuantityList, {}}};
    std::map<Widget, bool> enabled, shown;
    std::set<Widget> missing;
    std::string price;
    bool priceTranslatable = false;
};

// The sample product data in the source tree; SetUp copies it into the support folder for each
// test.
const std::filesystem::path kSample = std::filesystem::path(PGX_SOURCE_DIR) / "data" / "book";

// Discount tables the tests price against: USD photo rows 2 to 9 at 5% and 10 to 99 at 10%, with
// 100 as the large-order threshold. USD also has a trade table, and EUR has one photo row, 5 to 99
// at 25%. No other currency has a table.
const char kVolumePrices[] =
    "<VolumePrices>"
    "<USD><PhotoPriceDiscounts contactUnits=\"100\">"
    "<Discount minUnits=\"2\" maxUnits=\"9\" percent=\"5\"/>"
    "<Discount minUnits=\"10\" maxUnits=\"99\" percent=\"10\"/>"
    "</PhotoPriceDiscounts>"
    "<TradePriceDiscounts contactUnits=\"50\"><Discount minUnits=\"1\" maxUnits=\"49\" percent=\"20\"/></TradePriceDiscounts>"
    "</USD>"
    "<EUR><PhotoPriceDiscounts contactUnits=\"100\">"
    "<Discount minUnits=\"5\" maxUnits=\"99\" percent=\"25\"/>"
    "</PhotoPriceDiscounts></EUR>"
    "</VolumePrices>";

// Each test gets a temporary home holding the sample data, the volume prices file and the
// string-table entries. The decimal mark comes from fMark, and the currency preference starts at
// USD.
class ProjectPricesTest : public ::testing::Test {
protected:
    void SetUp() override {
        IDFile support;
        ASSERT_EQ(PGXFileUtils::GetPGXSupportFolder(&support, nullptr), 0);
        fSupport = support.GetPath();
        std::filesystem::create_directories(fSupport);
        std::filesystem::copy(kSample, fSupport / "Tolva Data", std::filesystem::copy_options::recursive);
        testsupport::WriteFile(fSupport / "Last Volume Prices.xml", kVolumePrices);
        auto& t = host::StringTables::Instance();
        // The installer is replaced by one that returns 0 and does nothing else.
        PGXBookDataEnv::SetPresetInstaller([] { return 0; });
        // The book data wants its service addresses.
        t.Add("enUS", "0x16f100kCreateAccountURL", "https://www.tolva.invalid/join");
        t.Add("enUS", "0x16f100kForgotPasswordURL", "https://www.tolva.invalid/password");
        t.Add("enUS", "0x16f100kVolumePricingURL", "https://www.tolva.invalid/pricing");
        // Loading comes after the three service addresses are added; on failure, the log is
        // printed with the message.
        fBookData.LoadBookData();
        ASSERT_TRUE(fBookData.GetIsBookDataValid()) << Log();
        t.Add("enUS", "0x16f100kPriceEachSuffix", "each");
        t.Add("enUS", "0x16f100kPriceExcludingVAT", "excl. VAT");
        t.Add("enUS", "0x16f100kBooks", "books");
        t.Add("enUS", "0x16f100kBasePrice", "base price");
        t.Add("enUS", "0x16f100kTolvaURLNoWWWLowercase", "tolva.invalid");
        // The source reads fMark at every call, so a test can change the mark before it composes a
        // price.
        PGXBookDataEnv::SetMonetaryDecimalPointSource([this] { return fMark; });
        SetPref("USD");
    }
    void TearDown() override {
        // Both hooks capture this fixture or stand in for its setup, so they are reset before the
        // fixture goes away.
        PGXBookDataEnv::SetMonetaryDecimalPointSource(nullptr);
        PGXBookDataEnv::SetPresetInstaller(nullptr);
    }

    // A price list of the service: every currency once, in the reply's symbols.
    PriceMap fReply{{"AUD", "15.00"}, {"CAD", "13.50"}, {"EUR", "9,20"}, {"GBP", "7.9"}, {"USD", "10.00"}};
    PriceMap fSymbols{{"AUD", "A$"}, {"CAD", "C$"}, {"EUR", kEuro}, {"GBP", "\xC2\xA3"}, {"USD", "$"}};

    // Each instance reads the fixture's book data and uses a fetcher that records every request.
    // The fetcher answers with fReply and fSymbols, or returns 1 without touching them while fFail
    // is set.
    std::unique_ptr<PGXProjectPrices> MakePrices() {
        auto p = std::make_unique<PGXProjectPrices>();
        p->SetBookDataSource([this]() -> IPGXBookData* { return &fBookData; });
        p->SetFetcher([this](const std::string& type, const std::string& paper, const std::string& cover,
                             const std::string& pages, const std::string& linen, const std::string& endsheet,
                             bool logo, PriceMap& prices, PriceMap& symbols) -> int32 {
            // A recorded request looks like "square|standard_paper|softcover|20|||nologo" for a
            // photo book with no linen, endsheet or logo page.
            fRequests.push_back(type + "|" + paper + "|" + cover + "|" + pages + "|" + linen + "|" + endsheet + "|" +
                                (logo ? "logo" : "nologo"));
            if (fFail) return 1;
            prices = fReply;
            symbols = fSymbols;
            return 0;
        });
        return p;
    }

    // Turns codes into selection indices by adding one to the index GetIndexOfCode gives, which
    // leaves 0 free for an unset choice as the incomplete-settings test uses it. The middle
    // argument picks the table: 1 for size, 2 for paper, 0 for cover.
    PGXPriceSelections Sel(const std::string& size, const std::string& paper, const std::string& cover, int32 pages,
                           const std::string& logo = "none") {
        PGXPriceSelections s;
        uint64 i = 0;
        EXPECT_EQ(fBookData.GetIndexOfCode(WideString(size.c_str()), 1, i), 0) << size;
        s.sizeIndex = static_cast<int32>(i) + 1;
        EXPECT_EQ(fBookData.GetIndexOfCode(WideString(paper.c_str()), 2, i), 0) << paper;
        s.paperIndex = static_cast<int32>(i) + 1;
        EXPECT_EQ(fBookData.GetIndexOfCode(WideString(cover.c_str()), 0, i), 0) << cover;
        s.coverIndex = static_cast<int32>(i) + 1;
        s.pageCount = pages;
        s.logoPageType = logo;
        fBookData.GetLocalizedNameFromCode(WideString(size.c_str()), 1, s.sizeName);
        return s;
    }

    void SetPref(const std::string& code) { ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("CurrencyLocale", code), 0); }
    // A failed read leaves the result empty.
    std::string Pref() {
        std::string v;
        PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", v);
        return v;
    }
    std::string Log() const { return testsupport::ReadFile(fSupport / "Leafcraft_2024.log"); }
    bool Logged(const std::string& part) const { return Log().find(part) != std::string::npos; }

    // The observer's order for a settings change: quantity list, then the price.
    void Update(PGXProjectPrices& p, const PGXPriceSelections& s, const std::string& kind, int32 stored = -1) {
        // The currency is read back from the list's current selection, so a Pick before Update
        // acts like a user's choice.
        const std::string currency = p.GetCurrencyLocaleByIndex(w.Selected(W::kCurrencyList));
        // A stored quantity of -1 means no project quantity to keep.
        p.SetPriceQuantityDiscountsDropDown(w, currency, kind, stored);
        p.SetPriceText(w, s, currency, kind);
    }

    // Built before the other members and destroyed after them, so SetUp and the book data work
    // inside the temporary home.
    testsupport::TempHome fHome;
    std::filesystem::path fSupport;
    PGXBookData fBookData;
    FakeWidgets w;
    std::vector<std::string> fRequests;
    bool fFail = false;
    std::string fMark = ".";
};

// Each row composes once to fill the quantity list, then picks a row and composes again. For
// example, USD 10.00 less 5% gives 9.50, and less 10% gives 9.00. EUR arrives as "9,20" and reads
// as 9.20, and 25% off gives 6.90.
TEST_F(ProjectPricesTest, PriceTextIsComposedPerCurrencyMarkAndDiscountRow) {
    const struct {
        const char* name;
        std::string currency;  // chosen in the drop-down
        std::string mark;      // monetary decimal mark of the locale
        int32 quantityRow;
        std::string text;
    } cases[] = {
        {"base price", "USD", ".", 0, "$10.00 each excl. VAT"},
        {"first discount row", "USD", ".", 1, "$9.50 each excl. VAT"},
        {"second discount row", "USD", ".", 2, "$9.00 each excl. VAT"},
        {"large-order row keeps the last factor", "USD", ".", 3, "$9.00 each excl. VAT"},
        {"comma as the reply's decimal mark", "EUR", ".", 0, kEuro + "9.20 each excl. VAT"},
        {"the currency's own discount table", "EUR", ".", 1, kEuro + "6.90 each excl. VAT"},
        {"comma as the locale's mark", "GBP", ",", 0, "\xC2\xA3" "7,90 each excl. VAT"},
        {"a row the tables lack", "AUD", ".", 5, "A$Error! each excl. VAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before composing so the mark source returns this row's mark.
        fMark = c.mark;
        SetPref(c.currency);
        auto p = MakePrices();
        p->InitializeDialogFields(w);
        const auto s = Sel("square", "standard_paper", "softcover", 20);
        // The first Update fills the quantity list, so the later Pick has entries to point at.
        Update(*p, s, "photo");
        w.Pick(W::kQuantityList, c.quantityRow);
        Update(*p, s, "photo");
        EXPECT_EQ(w.price, c.text);
        // A composed price is plain text, not a string-table key.
        EXPECT_FALSE(w.priceTranslatable);
        EXPECT_TRUE(w.shown[W::kPriceText]);
        for (W::Widget x : {W::kPriceText, W::kPriceLabel, W::kCurrencyList, W::kQuantityLabel, W::kQuantityList})
            EXPECT_TRUE(w.enabled[x]) << x;
    }
    // Written by the AUD row, since AUD has no discount table at all.
    EXPECT_TRUE(Logged("GetDiscountedPriceStringByIndex() failed in PGXProjectDialogController::SetPriceText()."));
}

// After one request, changes of currency or quantity reuse the prices at hand, while any change to
// the product sends a new request.
TEST_F(ProjectPricesTest, CurrencyOrQuantityAloneIsAnsweredWithoutARequest) {
    auto p = MakePrices();
    p->InitializeDialogFields(w);
    const auto s = Sel("square", "standard_paper", "softcover", 20);
    Update(*p, s, "photo");
    ASSERT_EQ(fRequests.size(), 1u);
    EXPECT_EQ(fRequests[0], "square|standard_paper|softcover|20|||nologo");
    EXPECT_EQ(w.price, "$10.00 each excl. VAT");

    // A new currency: its own text, the preference follows, no request.
    w.Pick(W::kCurrencyList, p->GetCurrencyIndex("EUR"));
    Update(*p, s, "photo");
    EXPECT_EQ(fRequests.size(), 1u);
    EXPECT_EQ(w.price, kEuro + "9.20 each excl. VAT");
    // The preference follows the picked currency even though no request was made.
    EXPECT_EQ(Pref(), "EUR");

    // A new quantity: recomposed from the prices at hand.
    w.Pick(W::kQuantityList, 1);
    Update(*p, s, "photo");
    EXPECT_EQ(fRequests.size(), 1u);
    EXPECT_EQ(w.price, kEuro + "6.90 each excl. VAT");

    // Back to USD: the list is refilled with the USD rows and shows the project's quantity,
    // and the price follows that row, not the EUR row the texts were made with.
    w.Pick(W::kCurrencyList, p->GetCurrencyIndex("USD"));
    // A stored quantity of 12 falls in the USD 10 to 99 row, entry 2, so the price is 10.00 less
    // 10%.
    Update(*p, s, "photo", /*stored quantity*/ 12);
    EXPECT_EQ(fRequests.size(), 1u);
    EXPECT_EQ(w.List(W::kQuantityList).selected, 2);
    EXPECT_EQ(w.price, "$9.00 each excl. VAT");

    // Any product change asks again: page count, paper, cover, size, logo page.
    const PGXPriceSelections changes[] = {
        Sel("square", "standard_paper", "softcover", 22),
        Sel("square", "premium_matte_paper", "softcover", 22),
        Sel("square", "premium_matte_paper", "imagewrap", 22),
        Sel("large_square", "premium_matte_paper", "imagewrap", 22),
        Sel("large_square", "premium_matte_paper", "imagewrap", 22, "white"),
    };
    size_t n = fRequests.size();
    for (const auto& c : changes) {
        Update(*p, c, "photo");
        EXPECT_EQ(fRequests.size(), ++n);
    }
    // Any logo page type other than "none" is sent as "logo".
    EXPECT_EQ(fRequests.back(), "large_square|premium_matte_paper|imagewrap|22|||logo");
}

// The currency the user picks is kept when it is picked, also while no price is shown; the
// next price comes in it, and a later pick is still answered without a request.
TEST_F(ProjectPricesTest, ACurrencyPickedWhileNoPriceIsShownIsKept) {
    auto p = MakePrices();
    p->InitializeDialogFields(w);
    auto pick = [&](const char* code) {
        w.Pick(W::kCurrencyList, p->GetCurrencyIndex(code));
        p->StoreChosenCurrency(w);  // the observer's currency handler, then the price
    };
    // With the fetcher failing, the first composition shows "--".
    fFail = true;
    Update(*p, Sel("square", "standard_paper", "softcover", 20), "photo");
    ASSERT_EQ(w.price, "--");
    pick("EUR");
    Update(*p, Sel("square", "standard_paper", "softcover", 20), "photo");
    // The pick is written to the preference although no price is shown.
    EXPECT_EQ(Pref(), "EUR");

    fFail = false;
    // The page count changes from 20 to 24, so this is a new product and a new request, which now
    // succeeds in EUR.
    Update(*p, Sel("square", "standard_paper", "softcover", 24), "photo");
    EXPECT_EQ(p->GetCurrencyLocaleByIndex(w.Selected(W::kCurrencyList)), "EUR");
    EXPECT_EQ(w.price, kEuro + "9.20 each excl. VAT");

    const size_t requests = fRequests.size();
    pick("USD");
    Update(*p, Sel("square", "standard_paper", "softcover", 24), "photo");
    // The switch back to USD reuses the reply just received.
    EXPECT_EQ(fRequests.size(), requests);
    EXPECT_EQ(w.price, "$10.00 each excl. VAT");
    EXPECT_EQ(Pref(), "USD");
}

// For trade books the size code "trade%pocket" is sent as "pocket". Softcover sends empty linen
// and endsheet, while imagewrap sends an empty linen and "standard_white_endsheet".
TEST_F(ProjectPricesTest, TradeCoversAskForLinenAndEndsheets) {
    const struct {
        const char* cover;
        const char* tail;
    } cases[] = {
        {"softcover", "||"},
        {"imagewrap", "||standard_white_endsheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cover);
        auto p = MakePrices();
        p->InitializeDialogFields(w);
        // fRequests is shared by both rows, so the earlier row's request is dropped.
        fRequests.clear();
        Update(*p, Sel("trade%pocket", "standard_trade_color_paper", c.cover, 24), "trade");
        ASSERT_EQ(fRequests.size(), 1u);
        EXPECT_EQ(fRequests[0], std::string("pocket|standard_trade_color_paper|") + c.cover + "|24" + c.tail + "|nologo");
    }
}

TEST_F(ProjectPricesTest, FailuresShowTwoDashesAndNoStalePrice) {
    auto p = MakePrices();
    p->InitializeDialogFields(w);
    const auto good = Sel("square", "standard_paper", "softcover", 20);
    Update(*p, good, "photo");
    ASSERT_EQ(w.price, "$10.00 each excl. VAT");

    // The service fails for the next product: "--", and the cache is gone.
    fFail = true;
    Update(*p, Sel("square", "standard_paper", "softcover", 24), "photo");
    EXPECT_EQ(w.price, "--");
    // After a failed fetch nothing is cached, in any currency.
    EXPECT_FALSE(p->PricesValid());
    EXPECT_EQ(p->CachedPriceText("USD").GetUTF8String(), "");
    // A currency change now asks again rather than showing the old product's price.
    const size_t before = fRequests.size();
    w.Pick(W::kCurrencyList, p->GetCurrencyIndex("EUR"));
    Update(*p, Sel("square", "standard_paper", "softcover", 24), "photo");
    // With nothing cached, the currency change sends a request, which fails again.
    EXPECT_EQ(fRequests.size(), before + 1);
    EXPECT_EQ(w.price, "--");

    // A page count off the manufacturing multiple: "--" without a request.
    fFail = false;
    const size_t n = fRequests.size();
    Update(*p, Sel("square", "standard_paper", "softcover", 21), "photo");
    // 20, 22, 24 and 26 pages are priced in these tests; 21 is turned away before any request.
    EXPECT_EQ(fRequests.size(), n);
    EXPECT_EQ(w.price, "--");

    // A value that is no number makes the whole reply unusable.
    fReply["USD"] = "abc";
    // The earlier cache was cleared by the failure, so this sends a request, and its unparsable
    // USD value spoils the whole reply.
    Update(*p, good, "photo");
    EXPECT_EQ(w.price, "--");
    fReply["USD"] = "10.00";

    // An empty reply: no price, one log line.
    fReply.clear();
    Update(*p, Sel("square", "standard_paper", "softcover", 26), "photo");
    // An empty reply leaves the text empty rather than showing "--".
    EXPECT_EQ(w.price, "");
    EXPECT_TRUE(Logged("No prices found for: square, standard_paper, softcover, 26 [PGXProjectDialogController::SetPriceText]"));
}

TEST_F(ProjectPricesTest, AProductWithoutModuliIsStillPriced) {
    // No CoverInfo row for this combination: the moduli stay 0, which means no multiple rule.
    auto p = MakePrices();
    p->InitializeDialogFields(w);
    // 21 pages, turned away for standard paper, passes here because no multiple applies.
    Update(*p, Sel("square", "standard_trade_color_paper", "softcover", 21), "photo");
    EXPECT_EQ(fRequests.size(), 1u);
    EXPECT_EQ(w.price, "$10.00 each excl. VAT");
}

// An unset size, paper or cover, or the page count 0x7FFFFFFF, counts as incomplete. The price
// widget then shows a translatable key, all five widgets are disabled, and no request is sent.
TEST_F(ProjectPricesTest, IncompleteSettingsDisableTheOrderGroup) {
    auto p = MakePrices();
    p->InitializeDialogFields(w);
    auto s = Sel("square", "standard_paper", "softcover", 20);
    const auto complete = s;
    PGXPriceSelections cases[4] = {s, s, s, s};
    cases[0].sizeIndex = 0;
    cases[1].paperIndex = 0;
    cases[2].coverIndex = 0;
    cases[3].pageCount = 0x7FFFFFFF;
    for (const auto& c : cases) {
        Update(*p, c, "photo");
        EXPECT_EQ(w.price, "0x16f100kBookSettingsIncomplete");
        EXPECT_TRUE(w.priceTranslatable);
        for (W::Widget x : {W::kPriceText, W::kPriceLabel, W::kCurrencyList, W::kQuantityLabel, W::kQuantityList})
            EXPECT_FALSE(w.enabled[x]) << x;
    }
    EXPECT_TRUE(fRequests.empty());
    // Once the settings are complete again, the widgets are enabled and a normal price is shown.
    Update(*p, complete, "photo");
    EXPECT_EQ(w.price, "$10.00 each excl. VAT");
}

// With any one of these three widgets missing, SetPriceText writes no text and sends no request,
// even without InitializeDialogFields.
TEST_F(ProjectPricesTest, MissingWidgetsChangeNothing) {
    for (W::Widget gone : {W::kCurrencyList, W::kQuantityList, W::kPriceText}) {
        FakeWidgets f;
        f.missing.insert(gone);
        auto p = MakePrices();
        p->SetPriceText(f, Sel("square", "standard_paper", "softcover", 20), "USD", "photo");
        EXPECT_EQ(f.price, "") << gone;
    }
    EXPECT_TRUE(fRequests.empty());
}

TEST_F(ProjectPricesTest, QuantityRowsComeFromTheDiscountTables) {
    auto p = MakePrices();
    p->InitializeDialogFields(w);
    // The dialog opens with the placeholder.
    EXPECT_EQ(w.List(W::kQuantityList).entries, std::vector<std::string>{kEm});
    EXPECT_FALSE(w.List(W::kQuantityList).available[0]);

    // Returns 0 and selects the first row. For USD photo, row 0 is one book at base price, rows 1
    // and 2 are the two ranges with their percents, and row 3 is the 100 threshold followed by the
    // site text.
    ASSERT_EQ(p->SetPriceQuantityDiscountsDropDown(w, "USD", "photo"), 0);
    const auto& rows = w.List(W::kQuantityList).entries;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "1 books " + kEm + " base price");
    EXPECT_EQ(rows[1], "2" + kEn + "9 books " + kEm + " 5%");
    EXPECT_EQ(rows[2], "10" + kEn + "99 books " + kEm + " 10%");
    EXPECT_EQ(rows[3], "100+ books " + kEm + " tolva.invalid");
    EXPECT_EQ(w.List(W::kQuantityList).selected, 0);

    // Layflat books share the photo rows: nothing is refilled.
    w.Pick(W::kQuantityList, 2);
    EXPECT_EQ(p->SetPriceQuantityDiscountsDropDown(w, "USD", "layflat"), 0);
    EXPECT_EQ(w.List(W::kQuantityList).selected, 2);
    // A row's quantity is its lower bound, so entry 2 gives 10; going the other way, 12 finds
    // entry 2.
    EXPECT_EQ(p->GetVolumePriceQuantityByIndex("USD", "layflat", 2), 10);
    EXPECT_EQ(p->GetVolumePriceIndexByQuantity("USD", "layflat", 12), 2);

    // No table for the currency and kind: the unavailable placeholder and a log line.
    EXPECT_EQ(p->SetPriceQuantityDiscountsDropDown(w, "CHF", "magazine"), 1);
    EXPECT_EQ(w.List(W::kQuantityList).entries, std::vector<std::string>{kEm});
    EXPECT_FALSE(w.List(W::kQuantityList).available[0]);
    EXPECT_TRUE(Logged("Volume pricing is not availble for [CHF][magazine] in "
                       "PGXProjectDialogController::SetPriceQuantityDiscountsDropDown()."));
    // Nothing the refills did was told to the observer.
    EXPECT_EQ(w.List(W::kQuantityList).notifiedSelections, 0);
}

// Stored quantities -1 and 1 both select entry 0, and 12 selects entry 2. 150 is above the 100
// threshold, yet the large-order row is never selected, so it falls back to entry 0.
TEST_F(ProjectPricesTest, RefillsKeepTheStoredQuantity) {
    const struct {
        const char* name;
        int32 stored;
        int32 entry;
    } cases[] = {
        {"no project", -1, 0},
        {"one book", 1, 0},
        {"a discount row", 12, 2},
        {"the large-order row is not selected", 150, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = MakePrices();
        p->InitializeDialogFields(w);
        ASSERT_EQ(p->SetPriceQuantityDiscountsDropDown(w, "USD", "photo", c.stored), 0);
        EXPECT_EQ(w.List(W::kQuantityList).selected, c.entry);
        EXPECT_EQ(w.List(W::kQuantityList).notifiedSelections, 0);
        // A loaded project shows its quantity the same way.
        p->SetQuantityDropDown(w, "USD", "photo", c.stored < 0 ? 1u : static_cast<uint32>(c.stored));
        EXPECT_EQ(w.List(W::kQuantityList).selected, c.entry);
    }
    // A project without a book kind gets the placeholder.
    auto p = MakePrices();
    // An empty book kind gives the placeholder without looking up any table.
    p->SetQuantityDropDown(w, "USD", "", 5);
    EXPECT_EQ(w.List(W::kQuantityList).entries, std::vector<std::string>{kEm});
    EXPECT_FALSE(w.List(W::kQuantityList).available[0]);
}

// The list always holds the five string-table keys in AUD, CAD, EUR, GBP, USD order, whatever the
// preference. A supported preference is selected, while an unsupported or empty one selects USD
// and logs a line. Selecting never notifies.
TEST_F(ProjectPricesTest, CurrencyPreferenceRoundTripAndFallbacks) {
    const struct {
        const char* name;
        std::string pref;
        std::string selected;
        const char* logged;
    } cases[] = {
        {"a supported currency", "GBP", "GBP", nullptr},
        {"an unsupported currency", "JPY", "USD",
         "Unsupported currency locale found: JPY [PGXProjectDialogController::SetPriceLocalesDropDownToLocaleNames]"},
        // An empty preference is filled from the C library's locale, which has none here.
        {"an empty preference", "", "USD", "GetCurrencyLocale() failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPref(c.pref);
        auto p = MakePrices();
        p->InitializeDialogFields(w);
        const auto& list = w.List(W::kCurrencyList);
        EXPECT_EQ(list.entries, (std::vector<std::string>{"0x16f100kProjectDialogAUDollarKey", "0x16f100kProjectDialogCanDollarKey",
                                                          "0x16f100kProjectDialogEuroKey", "0x16f100kProjectDialogBritPoundKey",
                                                          "0x16f100kProjectDialogUSDollarKey"}));
        EXPECT_EQ(p->GetCurrencyLocaleByIndex(list.selected), c.selected);
        EXPECT_EQ(list.notifiedSelections, 0);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
        // The first composition writes the currency shown into the preference.
        Update(*p, Sel("square", "standard_paper", "softcover", 20), "photo");
        EXPECT_EQ(Pref(), c.selected);
    }
    // Indices outside 0 to 4 give an empty code.
    auto p = MakePrices();
    EXPECT_EQ(p->GetCurrencyLocaleByIndex(-1), "");
    EXPECT_EQ(p->GetCurrencyLocaleByIndex(5), "");
}

// The preference is EUR, but the reply has no EUR price. The text is shown in USD, and both the
// list selection and the preference move to USD with a log line.
TEST_F(ProjectPricesTest, ACurrencyMissingFromTheReplyFallsBackToUSDInListAndPreference) {
    SetPref("EUR");
    fReply = {{"USD", "10.00"}, {"GBP", "8.00"}};
    auto p = MakePrices();
    p->InitializeDialogFields(w);
    ASSERT_EQ(p->GetCurrencyLocaleByIndex(w.Selected(W::kCurrencyList)), "EUR");
    Update(*p, Sel("square", "standard_paper", "softcover", 20), "photo");
    EXPECT_EQ(w.price, "$10.00 each excl. VAT");
    EXPECT_EQ(p->GetCurrencyLocaleByIndex(w.Selected(W::kCurrencyList)), "USD");
    EXPECT_EQ(Pref(), "USD");
    EXPECT_TRUE(Logged("Unsupported currency locale found: EUR [PGXProjectDialogController::SetPriceText]"));
    // Choosing a currency the reply lacks: the list goes back to the currency whose price is shown.
    w.Pick(W::kCurrencyList, p->GetCurrencyIndex("CAD"));
    // CAD is missing from the reply too, so the selection returns to USD and the USD price stays.
    Update(*p, Sel("square", "standard_paper", "softcover", 20), "photo");
    EXPECT_EQ(w.price, "$10.00 each excl. VAT");
    EXPECT_EQ(p->GetCurrencyLocaleByIndex(w.Selected(W::kCurrencyList)), "USD");
    EXPECT_EQ(Pref(), "USD");
}

}  // namespace
