// The "book-prices" reply parser and the price request through the stand-in.
#include "ServiceTestKit.h"
#include "shared/foundation/PGXPriceGrabber.h"

namespace servicetest {
namespace {

using PriceMap = PGXPriceGrabber::PriceMap;

// Builds one book-price group: the logo-upgrade flag text and the price elements, exactly as
// given.
std::string Group(const std::string& flag, const std::string& prices) {
    return "<book-price><custom-logo-upgrade>" + flag + "</custom-logo-upgrade><prices>" + prices + "</prices></book-price>";
}
std::string Price(const std::string& currency, const std::string& symbol, const std::string& value) {
    return "<price currency=\"" + currency + "\" symbol=\"" + symbol + "\" value=\"" + value + "\"/>";
}
// Wraps groups in the book-prices root after an XML declaration. Doc("") is a document with no
// groups.
std::string Doc(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><book-prices>" + body + "</book-prices>"; }

TEST(BookPricesParserTest, ReadsTheGroupOfTheWantedLogoKind) {
    // The multi-byte symbol and the comma decimal are expected back byte for byte, so the parser
    // copies attribute text without converting it.
    const std::string withLogo = Group("true", Price("USD", "$", "20.00") + Price("EUR", "\xE2\x82\xAC", "18,40"));
    const std::string logoFree = Group("false", Price("USD", "$", "17.50"));
    // For a square book without a logo page, only "true" groups are read. A logo page or a
    // magazine reads only "false" groups. result is 0 when a matching group was read completely
    // and 1 otherwise, and any earlier prices are kept even on 1.
    const struct {
        const char* name;
        std::string xml;
        std::string bookType;
        bool logoPage;
        int32 result;
        PriceMap prices;
        PriceMap symbols;
    } cases[] = {
        {"logo upgrade group without a logo page", Doc(withLogo + logoFree), "square", false, 0,
         {{"EUR", "18,40"}, {"USD", "20.00"}}, {{"EUR", "\xE2\x82\xAC"}, {"USD", "$"}}},
        {"a logo page takes the other group", Doc(withLogo + logoFree), "square", true, 0, {{"USD", "17.50"}}, {{"USD", "$"}}},
        {"magazines take the other group", Doc(withLogo + logoFree), "magazine", false, 0, {{"USD", "17.50"}}, {{"USD", "$"}}},
        {"no group of the wanted kind", Doc(withLogo), "square", true, 1, {}, {}},
        {"an empty flag skips its group", Doc(Group("", Price("USD", "$", "1")) + logoFree), "square", true, 0,
         {{"USD", "17.50"}}, {{"USD", "$"}}},
        {"the flag is compared exactly", Doc(Group("True", Price("USD", "$", "1"))), "square", false, 1, {}, {}},
        {"comments and text between prices are passed over",
         Doc("<!-- list --><book-price>\n  <custom-logo-upgrade>true</custom-logo-upgrade>\n  <prices>\n    <!-- usd -->"
             "\n    " + Price("USD", "$", "9.99") + "\n    text\n    " + Price("GBP", "\xC2\xA3", "7.89") +
             "\n  </prices>\n</book-price>"),
         "square", false, 0, {{"GBP", "7.89"}, {"USD", "9.99"}}, {{"GBP", "\xC2\xA3"}, {"USD", "$"}}},
        {"a later price of a currency replaces an earlier one",
         Doc(Group("true", Price("USD", "$", "1.00")) + Group("true", Price("USD", "US$", "2.00"))), "square", false, 0,
         {{"USD", "2.00"}}, {{"USD", "US$"}}},
        {"a price without symbol stops the scan",
         Doc(Group("true", Price("USD", "$", "1.00") + "<price currency=\"EUR\" value=\"2\"/>" + Price("GBP", "x", "3"))),
         "square", false, 1, {{"USD", "1.00"}}, {{"USD", "$"}}},
        {"a complete group before a broken one counts",
         Doc(Group("true", Price("USD", "$", "1.00")) + Group("true", "<price currency=\"EUR\" symbol=\"e\"/>")), "square",
         false, 0, {{"USD", "1.00"}}, {{"USD", "$"}}},
        {"empty document", Doc(""), "square", false, 1, {}, {}},
        {"empty text", "", "square", false, 1, {}, {}},
        {"malformed XML", "<book-prices><book-price><custom-logo-upgrade>true</custom", "square", false, 1, {}, {}},
        {"an HTML error page", "<html><body>404 Not Found</body></html>", "square", false, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both maps start with an extra entry. No expected map contains it, so every case, failing
        // ones included, checks that the parser clears its output first.
        PriceMap prices{{"stale", "1"}}, symbols{{"stale", "1"}};
        std::vector<std::string> log;
        EXPECT_EQ(PGXPriceGrabber::ParseBookPrices(c.xml, c.bookType, c.logoPage, prices, symbols,
                                                   [&](const std::string& l) { log.push_back(l); }),
                  c.result);
        EXPECT_EQ(prices, c.prices);
        EXPECT_EQ(symbols, c.symbols);
        // None of these replies is an error reply, so nothing is logged.
        EXPECT_TRUE(log.empty());
    }
}

// An error reply returns 1. It is logged in full only when an error carries message text.
TEST(BookPricesParserTest, AnErrorReplyIsLoggedWhole) {
    const std::string xml = "<errors><error><message>Unknown paper.</message></error></errors>";
    PriceMap prices, symbols;
    std::vector<std::string> log;
    EXPECT_EQ(PGXPriceGrabber::ParseBookPrices(xml, "square", false, prices, symbols,
                                               [&](const std::string& l) { log.push_back(l); }),
              1);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Server error getting the <book-prices> in PGXPriceGrabber::GetPrices. Error XML:\n" + xml + "\n"}));
    // Without a message text nothing is logged.
    log.clear();
    EXPECT_EQ(PGXPriceGrabber::ParseBookPrices("<errors><error/></errors>", "square", false, prices, symbols,
                                               [&](const std::string& l) { log.push_back(l); }),
              1);
    EXPECT_TRUE(log.empty());
}

class PriceGrabberTest : public ServiceTest {};

TEST_F(PriceGrabberTest, FetchesAndReadsTheServicesPrices) {
    PGXPriceGrabber grabber;
    PriceMap prices, symbols;
    // The dump of everything logged is shown only if the request fails.
    ASSERT_EQ(grabber.GetPrices(fEnv, "trade%pocket", "standard_trade_color_paper", "softcover", "40", "", "", false,
                                prices, symbols),
              0)
        << AllLog();
    for (const char* c : {"AUD", "CAD", "EUR", "GBP", "USD"}) {
        EXPECT_FALSE(prices[c].empty()) << c;
        EXPECT_FALSE(symbols[c].empty()) << c;
    }
    // The size code's prefix is not sent.
    const auto reqs = fStandIn.Service().Requests("book_prices");
    ASSERT_FALSE(reqs.empty());
    // "trade%pocket" goes out as book_type=pocket, so everything up to and including the % is
    // dropped.
    EXPECT_NE(reqs.back().target.find("&book_type=pocket&"), std::string::npos) << reqs.back().target;
}

// Each failure, from error statuses to a stopped service, returns 1 and leaves both maps empty.
// The last case stops the service.
TEST_F(PriceGrabberTest, AFailingEndpointGivesNoPrices) {
    const struct {
        const char* name;
        printservice::Misbehaviour m;
        bool stop;
    } cases[] = {
        {"refused with an empty error reply", {.status = 503, .emptyBody = true}, false},
        {"not found with an empty reply", {.status = 404, .emptyBody = true}, false},
        {"empty reply", {.emptyBody = true}, false},
        {"malformed reply", {.malformedBody = true}, false},
        {"connection closed early", {.closeAfter = 20}, false},
        {"service gone", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own misbehaviour on the same endpoint, replacing the previous case's.
        fStandIn.Service().SetMisbehaviour("book_prices", c.m);
        if (c.stop) fStandIn.Stop();
        PGXPriceGrabber grabber;
        PriceMap prices{{"stale", "1"}}, symbols{{"stale", "1"}};
        EXPECT_EQ(grabber.GetPrices(fEnv, "square", "standard_paper", "softcover", "20", "", "", false, prices, symbols), 1);
        EXPECT_TRUE(prices.empty());
        EXPECT_TRUE(symbols.empty());
    }
}

}  // namespace
}  // namespace servicetest
