// The project dialog's price helper. Stateless: callers make one on their stack.
#pragma once

#include <string>

class PGXPriceGrabber {
public:
    // The three-letter international currency code of the C library's monetary locale
    // ("EUR"); "USD" (and a log line) when the locale has none.
    std::string GetCurrencyLocale() const;
    // The monetary decimal mark of the current locale, or its ordinary decimal mark when the
    // monetary one is empty.
    std::string GetMonetaryDecimalPoint() const;
};
