// The update feeds of both plug-ins and the book's volume prices.
#include <string>

#include "../PrintService.h"
#include "Endpoints.h"

namespace printservice {

namespace {

// Each PerLanguage block writes one child element per code here, in this order.
const char* const kLanguages[] = {"en", "fr", "de", "es", "it", "nl", "pt"};

// Replaces every occurrence of from, left to right; the search resumes after the inserted text, so
// a to that itself contains from is not replaced again. Example: "{BASE}/help" with base "B" gives
// "B/help".
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
        s.replace(pos, from.size(), to);
    }
    return s;
}

// One element per language: <en>prefix/en suffix</en> ...
std::string PerLanguage(const std::string& name, const std::string& prefix, const std::string& suffix,
                        const std::string& indent) {
    // Worked example: name "HelpUrls", prefix "P/" and suffix "" give a HelpUrls element holding
    // <en>P/en</en>, then <fr>P/fr</fr>, and so on.
    std::string out = indent + "<" + name + ">\n";
    for (const char* lang : kLanguages) {
        out += indent + "  <" + lang + ">" + prefix + lang + suffix + "</" + lang + ">\n";
    }
    return out + indent + "</" + name + ">\n";
}

// One plug-in's feed: its settings, its running version and its name for the end-of-life text.
std::string FeedXML(const PrintService& service, const FeedSettings& f, const std::string& current,
                    const std::string& product) {
    const std::string base = service.BaseUrl();
    // A non-empty raw feed replaces the whole generated document; only its {BASE} markers are
    // filled in with the service's base URL.
    if (!f.rawFeed.empty()) return ReplaceAll(f.rawFeed, "{BASE}", base);
    // Empty settings fall back to the running version, so by default the feed offers the version
    // already running and asks for no newer minimum.
    const std::string available = f.pluginVersion.empty() ? current : f.pluginVersion;
    const std::string minimum = f.minimumVersion.empty() ? current : f.minimumVersion;
    const std::string dl = base + "/downloads/";

    // The entry for the other platform has fixed versions and one help URL; it never changes with
    // the settings.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TolvaIndesign>\n";
    // Another platform first: readers must pick the entry by name.
    x += "  <Platform name=\"Mac CC19\">\n    <PluginVersion>9.9.9.9d99</PluginVersion>\n"
         "    <MinimumPluginVersion>9.9.9.9d99</MinimumPluginVersion>\n"
         "    <HelpUrls><en>" + base + "/help/mac/en</en></HelpUrls>\n  </Platform>\n";
    // The name is written with a blank on each side; a reader that compares names exactly, without
    // trimming, will not match this entry.
    x += "  <Platform name=\" Win CC19 \">\n";
    x += "    <PluginVersion>" + available + "</PluginVersion>\n";
    x += "    <MinimumPluginVersion>" + minimum + "</MinimumPluginVersion>\n";
    // Each download URL is dl, the language, "/" and the installer name, for example
    // base/downloads/fr/<installer>.
    x += PerLanguage("DownloadUrlsR1", dl, "/" + f.installerName, "    ");
    // The alternate download list is written only when withAlt is set, under
    // downloads/alt/<language>/.
    if (f.withAlt) x += PerLanguage("DownloadUrlsAlt", dl + "alt/", "/" + f.installerName, "    ");
    x += "    <DownloadTolvaDataUrl>\n      <en>" + dl + f.dataArchiveName + "</en>\n    </DownloadTolvaDataUrl>\n";
    x += PerLanguage("InfoText", "Tolva stand-in information (", ")", "    ");
    x += PerLanguage("HelpUrls", base + "/help/", "", "    ");
    x += PerLanguage("HelpUrlsISBN", base + "/help/isbn/", "", "    ");
    // Without endOfLife there is no EOLText at all; endOfLifeSharedOnly writes an empty EOLText,
    // leaving only the EOLTextShared text at the end of the document.
    if (f.endOfLife) {
        x += f.endOfLifeSharedOnly ? "    <EOLText/>\n"
                                   : PerLanguage("EOLText", product + " has reached its end of life (", ").", "    ");
    }
    x += "  </Platform>\n";
    x += "  <ISBNAddition>\n";
    x += PerLanguage("Terms", base + "/isbn/terms/", "", "    ");
    x += PerLanguage("UseOwn", base + "/isbn/own/", "", "    ");
    x += "  </ISBNAddition>\n";
    x += PerLanguage("LargeOrderServicesUrls", base + "/large-orders/", "", "  ");
    // EOLTextShared is written on every feed, whether or not endOfLife is set.
    x += PerLanguage("EOLTextShared", "Tolva plug-ins have reached their end of life (", ").", "  ");
    x += "</TolvaIndesign>\n";
    return x;
}

// The volume prices take their raw override from the book plug-in's FeedSettings (service.Feed()),
// never from the wall-art feed.
std::string VolumePricesXML(const PrintService& service) {
    const FeedSettings f = service.Feed();
    if (!f.rawVolumePrices.empty()) return ReplaceAll(f.rawVolumePrices, "{BASE}", service.BaseUrl());
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VolumePrices>\n";
    // Every currency gets the same three discount groups with identical tiers; the percentages do
    // not vary by currency.
    for (const char* currency : {"USD", "AUD", "CAD", "EUR", "GBP"}) {
        x += std::string("  <") + currency + ">\n";
        for (const char* kind : {"TradePriceDiscounts", "PhotoPriceDiscounts", "MagazinePriceDiscounts"}) {
            // Each group has contactUnits 100 and three tiers: 10 to 24 units get 5%, 25 to 49 get
            // 10%, and 50 to 99 get 12.5%.
            x += std::string("    <") + kind + " contactUnits=\"100\">\n";
            x += "      <Discount minUnits=\"10\" maxUnits=\"24\" percent=\"5\"/>\n";
            x += "      <Discount minUnits=\"25\" maxUnits=\"49\" percent=\"10\"/>\n";
            x += "      <Discount minUnits=\"50\" maxUnits=\"99\" percent=\"12.5\"/>\n";
            x += std::string("    </") + kind + ">\n";
        }
        x += std::string("  </") + currency + ">\n";
    }
    return x + "</VolumePrices>\n";
}

}  // namespace

void RegisterUpdateEndpoints(PrintService& service) {
    service.Add("GET", "/downloads/indesign/prod-updates-lkf-2.9.0.14.xml", "feed", [](const Call& c) {
        return Reply{200, FeedXML(c.service, c.service.Feed(), "2.10.7.0d" + c.service.DataVersion(), "Leafcraft"),
                     "application/xml", {}};
    });
    // Same feed shape for the wall-art plug-in, built from its own FeedSettings and data version
    // with its own version prefix.
    service.Add("GET", "/downloads/indesign/prod-updates-kvrn-1.0.0.0.xml", "wallart_feed", [](const Call& c) {
        return Reply{200,
                     FeedXML(c.service, c.service.WallArtFeed(), "1.0.5.0d" + c.service.WallArtDataVersion(),
                             "Panelcraft"),
                     "application/xml", {}};
    });
    service.Add("GET", "/api/v4/volume_prices", "volume_prices", [](const Call& c) {
        return Reply{200, VolumePricesXML(c.service), "application/xml", {}};
    });
}

}  // namespace printservice
