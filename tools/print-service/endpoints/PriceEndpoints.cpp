// Book prices: GET /api/v2/book_prices?api_key=..&book_type=..&cover_type=..&pages=..
// &paper_type=..[&linen_type=..][&endsheet_type=..] answers a "book-prices" document with two
// price groups (custom-logo-upgrade "true": no logo page, and "false": with the logo page), each
// with a price in the five currencies. The price follows the size, the paper, the cover, the
// page count and the extras; unknown codes get an "errors" document.
#include <httplib.h>

#include <cmath>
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

// The service's book types (the size codes without their "flat%"/"trade%" part): a price per
// book and a factor on the price per page (larger pages cost more).
struct BookType {
    const char* code;
    double base;
    double pageFactor;
};
const BookType kBookTypes[] = {
    {"square", 14.0, 1.0},          {"standard_portrait", 16.0, 1.1}, {"standard_landscape", 16.0, 1.1},
    {"large_landscape", 24.0, 1.5}, {"large_square", 26.0, 1.5},      {"pocket", 4.0, 0.6},
    {"trade", 5.0, 0.8},            {"letter", 6.0, 1.0},             {"magazine", 5.0, 0.9},
};

struct Paper {
    const char* code;
    double perPage;
};
const Paper kPapers[] = {
    {"standard_paper", 0.20},
    {"premium_lustre_paper", 0.28},
    {"premium_matte_paper", 0.28},
    {"pro_medium_gloss_paper", 0.35},
    {"pro_uncoated_paper", 0.33},
    {"premium_layflat_paper", 0.90},
    {"pro_layflat_paper", 1.10},
    {"standard_trade_bw_matte_paper", 0.02},
    {"standard_trade_bw_cream_paper", 0.025},
    {"standard_trade_color_paper", 0.09},
    {"velvet_paper", 0.06},
};

struct Cover {
    const char* code;
    double price;
};
const Cover kCovers[] = {{"softcover", 0.0}, {"imagewrap", 10.0}, {"dustjacket", 14.0}, {"saddle", 0.0}};

// The five currencies in code order (the order of the project dialog's list), with the
// decimal mark the service writes for each.
struct Currency {
    const char* code;
    const char* symbol;
    double rate;
    char decimalMark;
};
const Currency kCurrencies[] = {{"AUD", "A$", 1.5, '.'},
                                {"CAD", "C$", 1.35, '.'},
                                {"EUR", "\xE2\x82\xAC", 0.92, ','},
                                {"GBP", "\xC2\xA3", 0.79, '.'},
                                {"USD", "$", 1.0, '.'}};

// A book without the Tolva logo page costs this much more.
constexpr double kLogoFreeUpgrade = 5.99;

template <class T, size_t N>
const T* Find(const T (&table)[N], const std::string& code) {
    for (const T& row : table) {
        if (code == row.code) return &row;
    }
    return nullptr;
}

std::string PriceGroup(bool upgrade, double usd) {
    std::string x = "  <book-price>\n    <custom-logo-upgrade>";
    x += upgrade ? "true" : "false";
    x += "</custom-logo-upgrade>\n    <prices>\n";
    for (const Currency& cur : kCurrencies) {
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", std::round(usd * cur.rate * 100.0) / 100.0);
        std::string text = value;
        if (cur.decimalMark != '.') text[text.find('.')] = cur.decimalMark;
        x += std::string("      <price currency=\"") + cur.code + "\" symbol=\"" + cur.symbol + "\" value=\"" + text +
             "\"/>\n";
    }
    return x + "    </prices>\n  </book-price>\n";
}

}  // namespace

void RegisterPriceEndpoints(PrintService& service) {
    service.Add("GET", "/api/v2/book_prices", "book_prices", [](const Call& c) {
        const BookServiceSettings s = GetBookServiceSettings(c.service);
        if (!s.rawBookPrices.empty()) return Reply{200, s.rawBookPrices, "application/xml", {}};
        if (bookservice::Query(c.req, "api_key") != s.apiKey) return XmlError(401, "Unknown API key.");
        for (const char* key : {"book_type", "cover_type", "pages", "paper_type"}) {
            if (bookservice::Query(c.req, key).empty()) return XmlError(422, std::string("Missing ") + key + ".");
        }
        const BookType* type = Find(kBookTypes, bookservice::Query(c.req, "book_type"));
        if (!type) return XmlError(422, "Unknown book_type.");
        const Paper* paper = Find(kPapers, bookservice::Query(c.req, "paper_type"));
        if (!paper) return XmlError(422, "Unknown paper_type.");
        const Cover* cover = Find(kCovers, bookservice::Query(c.req, "cover_type"));
        if (!cover) return XmlError(422, "Unknown cover_type.");
        const std::string pagesText = bookservice::Query(c.req, "pages");
        if (pagesText.find_first_not_of("0123456789") != std::string::npos || pagesText.size() > 6) {
            return XmlError(422, "pages must be a number.");
        }
        const int pages = std::stoi(pagesText);
        if (pages <= 0) return XmlError(422, "pages must be a number above 0.");
        double usd = type->base + cover->price + paper->perPage * type->pageFactor * pages;
        if (!bookservice::Query(c.req, "linen_type").empty()) usd += 4.0;
        if (!bookservice::Query(c.req, "endsheet_type").empty()) usd += 2.0;
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book-prices>\n";
        x += PriceGroup(true, usd + kLogoFreeUpgrade);
        x += PriceGroup(false, usd);
        x += "</book-prices>\n";
        return Reply{200, x, "application/xml", {}};
    });
}

}  // namespace printservice
