// Book prices: GET /api/v2/book_prices?api_key=..&book_type=..&cover_type=..&pages=..
// &paper_type=..[&linen_type=..][&endsheet_type=..] answers a "book-prices" document with one
// price group and a price in each of five currencies.
#include <httplib.h>

#include <cstdio>
#include <string>

#include "../PrintService.h"
#include "endpoints/BookService.h"
#include "Endpoints.h"

namespace printservice {

namespace {

Reply XmlError(int status, const std::string& message) {
    return Reply{status,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<errors><error><message>" + message +
                     "</message></error></errors>\n",
                 "application/xml",
                 {}};
}

}  // namespace

void RegisterPriceEndpoints(PrintService& service) {
    service.Add("GET", "/api/v2/book_prices", "book_prices", [](const Call& c) {
        const BookServiceSettings s = GetBookServiceSettings(c.service);
        if (bookservice::Query(c.req, "api_key") != s.apiKey) return XmlError(401, "Unknown API key.");
        for (const char* key : {"book_type", "cover_type", "pages", "paper_type"}) {
            if (bookservice::Query(c.req, key).empty()) return XmlError(422, std::string("Missing ") + key + ".");
        }
        const std::string pagesText = bookservice::Query(c.req, "pages");
        if (pagesText.find_first_not_of("0123456789") != std::string::npos || pagesText.size() > 6) {
            return XmlError(422, "pages must be a number.");
        }
        const int pages = std::stoi(pagesText);
        // A base price from the page count; the extras add a fixed amount each.
        double usd = 9.99 + 0.05 * pages;
        if (!bookservice::Query(c.req, "linen_type").empty()) usd += 4.0;
        if (!bookservice::Query(c.req, "endsheet_type").empty()) usd += 2.0;
        struct Currency {
            const char* code;
            const char* symbol;
            double rate;
        };
        const Currency currencies[] = {
            {"USD", "$", 1.0}, {"AUD", "A$", 1.5}, {"CAD", "C$", 1.35}, {"EUR", "\xE2\x82\xAC", 0.92}, {"GBP", "\xC2\xA3", 0.79}};
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book-prices>\n  <book-price>\n";
        x += "    <custom-logo-upgrade>true</custom-logo-upgrade>\n    <prices>\n";
        for (const auto& cur : currencies) {
            char value[32];
            std::snprintf(value, sizeof value, "%.2f", usd * cur.rate);
            x += std::string("      <price currency=\"") + cur.code + "\" symbol=\"" + cur.symbol + "\" value=\"" + value +
                 "\"/>\n";
        }
        x += "    </prices>\n  </book-price>\n</book-prices>\n";
        return Reply{200, x, "application/xml", {}};
    });
}

}  // namespace printservice
