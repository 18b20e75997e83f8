// The stand-in's "book-prices" replies: a price that follows the configuration, two price
// groups, five currencies in code order, error documents for what it does not sell, and the
// misbehaviour switches.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Https.h"
#include "support/TempHome.h"

namespace {

using printservice::Misbehaviour;
using standintest::Got;
using standintest::Send;

// The prices of one group ("true" or "false") by currency, as written.
std::map<std::string, std::string> Group(const std::string& xml, const std::string& upgrade) {
    std::map<std::string, std::string> out;
    // The group starts at its custom-logo-upgrade element and runs up to the next closing
    // book-price tag, so the other group's prices are never read. If that closing tag is missing,
    // find gives npos and substr simply takes the rest of the document.
    const std::string head = "<custom-logo-upgrade>" + upgrade + "</custom-logo-upgrade>";
    const size_t at = xml.find(head);
    // A document without a group of that name gives an empty map, which callers catch through its
    // size or through count.
    if (at == std::string::npos) return out;
    const std::string group = xml.substr(at, xml.find("</book-price>", at) - at);
    // A price counts only with a three-capital code, a symbol and a value of digits, a dot or
    // comma, and exactly two decimals, so "12,50" matches but "12.5" is skipped. The pattern is
    // static, so it is compiled once for all calls.
    static const std::regex price(R"re(<price currency="([A-Z]{3})" symbol="[^"]+" value="([0-9]+[.,][0-9]{2})"/>)re");
    // Submatch 1 is the code and submatch 2 the value as written. A code that repeats keeps its
    // last value.
    for (std::sregex_iterator it(group.begin(), group.end(), price), end; it != end; ++it) out[(*it)[1]] = (*it)[2];
    return out;
}

// Commas become dots first, so the euro form "12,50" reads as 12.5. Text that stod cannot read
// throws, which fails the running test.
double Number(std::string text) {
    for (char& ch : text) {
        if (ch == ',') ch = '.';
    }
    return std::stod(text);
}

class BookPricesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fStandIn.Start()); }
    Got Prices(const std::string& query) {
        // The key is read from the service's settings on each call, so requests carry whatever key
        // is configured at that moment.
        const std::string key = printservice::GetBookServiceSettings(fStandIn.Service()).apiKey;
        // The query must begin with an ampersand, since it follows the api_key pair.
        return standintest::Perform(Send{"GET", fStandIn.Url() + "/api/v2/book_prices?api_key=" + key + query, {}, {}},
                                    fStandIn.CaFile());
    }
    double USD(const std::string& query) {
        const Got g = Prices(query);
        EXPECT_EQ(g.status, 200) << query << "\n" << g.body;
        const auto prices = Group(g.body, "false");
        // Only the group without the upgrade is read. A missing USD price gives -1 instead of an
        // exception from at().
        return prices.count("USD") ? Number(prices.at("USD")) : -1;
    }

    // Declared before fStandIn, so it is constructed before it and destroyed after it.
    testsupport::TempHome fHome;
    printservice::testing::StandIn fStandIn;
};

TEST_F(BookPricesTest, TwoGroupsOfFiveCurrenciesInCodeOrder) {
    const Got g = Prices("&book_type=square&cover_type=softcover&pages=20&paper_type=standard_paper");
    ASSERT_EQ(g.status, 200);
    // rfind from position 0 only tests for a prefix, so the body must open with the XML
    // declaration.
    EXPECT_EQ(g.body.rfind("<?xml", 0), 0u);
    EXPECT_NE(g.body.find("<book-prices>"), std::string::npos);
    for (const char* upgrade : {"true", "false"}) {
        const auto prices = Group(g.body, upgrade);
        ASSERT_EQ(prices.size(), 5u) << upgrade << "\n" << g.body;
        EXPECT_NE(prices.at("EUR").find(','), std::string::npos);  // the service writes a comma for euros
        EXPECT_GT(Number(prices.at("AUD")), Number(prices.at("USD")));
        EXPECT_LT(Number(prices.at("GBP")), Number(prices.at("USD")));
    }
    // Without the logo page (the upgrade) a book costs more.
    EXPECT_GT(Number(Group(g.body, "true").at("USD")), Number(Group(g.body, "false").at("USD")));
    // The codes come in the order of the currency list: AUD, CAD, EUR, GBP, USD.
    EXPECT_LT(g.body.find("\"AUD\""), g.body.find("\"CAD\""));
    // find returns the first occurrence, so both comparisons look only at the first group in the
    // body.
    EXPECT_LT(g.body.find("\"GBP\""), g.body.find("\"USD\""));
}

TEST_F(BookPricesTest, PriceFollowsSizePaperCoverPagesAndExtras) {
    const std::string base = "&book_type=square&cover_type=softcover&pages=20&paper_type=standard_paper";
    const double b = USD(base);
    struct Row {
        const char* name;
        std::string query;
    };
    // Each row changes exactly one thing from base: the size, the paper, the cover, two more
    // pages, or one extra appended to base.
    const std::vector<Row> dearer = {
        {"larger size", "&book_type=large_square&cover_type=softcover&pages=20&paper_type=standard_paper"},
        {"better paper", "&book_type=square&cover_type=softcover&pages=20&paper_type=pro_medium_gloss_paper"},
        {"hard cover", "&book_type=square&cover_type=imagewrap&pages=20&paper_type=standard_paper"},
        {"more pages", "&book_type=square&cover_type=softcover&pages=22&paper_type=standard_paper"},
        {"linen", base + "&linen_type=standard_grey_linen_covering"},
        {"endsheet", base + "&endsheet_type=standard_white_endsheet"},
    };
    for (const Row& r : dearer) EXPECT_GT(USD(r.query), b) << r.name;
    // The extras add to each other; the dust jacket costs more than the image wrap.
    const std::string trade = "&book_type=trade&pages=100&paper_type=standard_trade_bw_cream_paper";
    // On the same trade book, the left side has the dust jacket plus linen and endsheet, and the
    // right side has the image wrap with only the endsheet.
    EXPECT_GT(USD(trade + "&cover_type=dustjacket&linen_type=standard_grey_linen_covering&endsheet_type=standard_white_endsheet"),
              USD(trade + "&cover_type=imagewrap&endsheet_type=standard_white_endsheet"));
}

TEST_F(BookPricesTest, WhatTheServiceDoesNotSellGetsAnErrorDocument) {
    struct Row {
        const char* name;
        std::string query;
        long status;
    };
    const std::string paper = "&paper_type=standard_paper";
    // Every row is an otherwise complete square request that breaks one field and expects 422.
    const std::vector<Row> rows = {
        {"unknown size", "&book_type=huge&cover_type=softcover&pages=20" + paper, 422},
        {"unknown paper", "&book_type=square&cover_type=softcover&pages=20&paper_type=matte", 422},
        {"unknown cover", "&book_type=square&cover_type=hard&pages=20" + paper, 422},
        {"no pages", "&book_type=square&cover_type=softcover" + paper, 422},
        {"pages not a number", "&book_type=square&cover_type=softcover&pages=2x" + paper, 422},
        {"zero pages", "&book_type=square&cover_type=softcover&pages=0" + paper, 422},
    };
    for (const Row& r : rows) {
        const Got g = Prices(r.query);
        EXPECT_EQ(g.status, r.status) << r.name;
        // The error document is matched by its opening tags, and no book-prices element may appear
        // beside it.
        EXPECT_NE(g.body.find("<errors><error><message>"), std::string::npos) << r.name;
        EXPECT_EQ(g.body.find("<book-prices>"), std::string::npos) << r.name;
    }
    // A wrong key is answered with 401 instead of the 422 above, and its body is not checked.
    const Got noKey = standintest::Perform(
        Send{"GET", fStandIn.Url() + "/api/v2/book_prices?api_key=wrong&book_type=square&cover_type=softcover&pages=20" + paper, {}, {}},
        fStandIn.CaFile());
    EXPECT_EQ(noKey.status, 401);
}

TEST_F(BookPricesTest, SwitchesMakeItSlowRefusedOrMalformed) {
    const std::string q = "&book_type=square&cover_type=softcover&pages=20&paper_type=standard_paper";
    const std::string good = Prices(q).body;
    struct Row {
        const char* name;
        Misbehaviour m;
        long status;
        // whole says whether the body must equal the unswitched reply byte for byte. A delay or a
        // status keeps the body, while the malformed and empty switches change it.
        bool whole;
    };
    const std::vector<Row> rows = {
        {"slow", {.delayMs = 50}, 200, true},
        {"refused", {.status = 503}, 503, true},
        {"malformed", {.malformedBody = true}, 200, false},
        {"empty", {.emptyBody = true}, 200, false},
    };
    for (const Row& r : rows) {
        // Rows run in order without a clear between them, and each row sets the book_prices switch
        // before its request.
        fStandIn.Service().SetMisbehaviour("book_prices", r.m);
        const Got g = Prices(q);
        EXPECT_EQ(g.status, r.status) << r.name;
        EXPECT_EQ(g.body == good, r.whole) << r.name;
    }
    // Every switch is cleared first, so the raw reply below is served without the last row's empty
    // body.
    fStandIn.Service().ClearMisbehaviour();
    auto s = printservice::GetBookServiceSettings(fStandIn.Service());
    // The settings are read, changed and written back, so the API key and the other fields stay as
    // they were. The raw document then replaces the generated reply as it stands, with no XML
    // declaration.
    s.rawBookPrices = "<book-prices><!-- c --></book-prices>";
    printservice::SetBookServiceSettings(fStandIn.Service(), s);
    EXPECT_EQ(Prices(q).body, "<book-prices><!-- c --></book-prices>");
}

}  // namespace
