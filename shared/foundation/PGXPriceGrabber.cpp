/*
 * Reads the C library's current monetary locale to get the project dialog's currency code and
 * decimal mark, falling back to "USD" and ".".
 */
#include "shared/foundation/PGXPriceGrabber.h"

#include <clocale>

#include "shared/foundation/PGXFoundation.h"

std::string PGXPriceGrabber::GetCurrencyLocale() const {
    std::setlocale(LC_MONETARY, nullptr);
    const std::lconv* lc = std::localeconv();
    std::string symbol = lc && lc->int_curr_symbol ? lc->int_curr_symbol : "";
    // The C library gives four characters, the code and a separator ("USD "): keep the code.
    std::string code;
    // At most three characters are kept, stopping at a space, so "USD " gives "USD"; an empty
    // symbol leaves the code empty and leads to the logged USD fallback.
    for (char c : symbol) {
        if (c == ' ' || code.size() == 3) break;
        code.push_back(c);
    }
    if (code.empty()) {
        LogMessage("GetCurrencyLocale() failed.");
        return "USD";
    }
    return code;
}

std::string PGXPriceGrabber::GetMonetaryDecimalPoint() const {
    const std::lconv* lc = std::localeconv();
    if (!lc) return ".";
    if (lc->mon_decimal_point && *lc->mon_decimal_point) return lc->mon_decimal_point;
    return lc->decimal_point ? lc->decimal_point : ".";
}
