// The project dialog's price helper. Stateless: callers make one on their stack.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/HostTypes.h"

struct PGXServiceEnv;

class PGXPriceGrabber {
public:
    using PriceMap = std::map<std::string, std::string>;

    // The three-letter international currency code of the C library's monetary locale
    // ("EUR"); "USD" (and a log line) when the locale has none.
    std::string GetCurrencyLocale() const;
    // The monetary decimal mark of the current locale, or its ordinary decimal mark when the
    // monetary one is empty.
    std::string GetMonetaryDecimalPoint() const;

    // Book plug-in only (book/foundation): the prices of one book configuration from the service, per currency code: the value
    // text in prices, the currency symbol in symbols. bookType is a size code ("trade%pocket"
    // asks for "pocket"). 0 when at least one price group of the wanted logo kind was read
    // whole; 1 when the request failed, the reply did not parse or held no such group (the
    // maps then hold what was read before the scan stopped).
    int32 GetPrices(const std::string& bookType, const std::string& paper, const std::string& cover,
                    const std::string& pages, const std::string& linen, const std::string& endsheet,
                    bool logoPageChosen, PriceMap& prices, PriceMap& symbols) const;
    // The same through the given service environment.
    int32 GetPrices(const PGXServiceEnv& env, const std::string& bookType, const std::string& paper,
                    const std::string& cover, const std::string& pages, const std::string& linen,
                    const std::string& endsheet, bool logoPageChosen, PriceMap& prices, PriceMap& symbols) const;

    // Reads a "book-prices" reply for a book type in the service's form. The groups whose
    // "custom-logo-upgrade" reads "false" are the ones for a chosen logo page and for
    // magazines; the others' read "true". Nodes that are no elements (comments, text) are
    // passed over. An "errors" reply is logged whole (to log, the plug-in's log without one).
    static int32 ParseBookPrices(const std::string& xml, const std::string& serverBookType, bool logoPageChosen,
                                 PriceMap& prices, PriceMap& symbols,
                                 const std::function<void(const std::string&)>& log = {});
};
