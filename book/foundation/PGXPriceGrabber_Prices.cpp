// The price request and its reply. Apart from the locale helpers, so that code asking only
// for those does not take the service client in.
#include <tinyxml.h>

#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/foundation/PGXPriceGrabber.h"
#include "shared/service/PGXServiceEnv.h"
#include "book/service/PGXUploader.h"
#include "shared/XmlText.h"

namespace {

// The text of an element's first child when that child is a text node; nullptr otherwise.
const char* FirstChildText(const TiXmlElement* e) {
    const TiXmlNode* first = e ? e->FirstChild() : nullptr;
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? text->Value() : nullptr;
}

}  // namespace

// Builds the book service environment and defers to the overload below.
int32 PGXPriceGrabber::GetPrices(const std::string& bookType, const std::string& paper, const std::string& cover,
                                 const std::string& pages, const std::string& linen, const std::string& endsheet,
                                 bool logoPageChosen, PriceMap& prices, PriceMap& symbols) const {
    const PGXServiceEnv env = PGXMakeBookServiceEnv();
    return GetPrices(env, bookType, paper, cover, pages, linen, endsheet, logoPageChosen, prices, symbols);
}

int32 PGXPriceGrabber::GetPrices(const PGXServiceEnv& env, const std::string& bookType, const std::string& paper,
                                 const std::string& cover, const std::string& pages, const std::string& linen,
                                 const std::string& endsheet, bool logoPageChosen, PriceMap& prices,
                                 PriceMap& symbols) const {
    // Both maps are emptied first, so they are empty when the request fails.
    prices.clear();
    symbols.clear();
    // The request and the parse use the server's type code, not bookType.
    const std::string serverType = PGXFileUtils::ConvertToServerTypeCode(bookType);
    std::string xml;
    PGXUploader uploader(env);
    // A failed request gives 1 without a log line here.
    if (uploader.GetPriceXMLStrFromServer(serverType, paper, cover, pages, linen, endsheet, &xml) != 0) return 1;
    return ParseBookPrices(xml, serverType, logoPageChosen, prices, symbols, env.log);
}

int32 PGXPriceGrabber::ParseBookPrices(const std::string& xml, const std::string& serverBookType,
                                       bool logoPageChosen, PriceMap& prices, PriceMap& symbols,
                                       const std::function<void(const std::string&)>& log) {
    prices.clear();
    symbols.clear();
    TiXmlDocument doc;
    pgx::ParseXmlText(doc, xml, TIXML_ENCODING_UTF8);
    // Unparsable text gives 1 without logging.
    if (doc.Error()) return 1;

    const TiXmlElement* root = doc.FirstChildElement("book-prices");
    // Without <book-prices>, the reply is an error or something unknown. The whole reply is
    // logged, through log when given, only when it holds errors/error/message text, and 1 comes
    // back either way.
    if (!root) {
        const TiXmlElement* errors = doc.FirstChildElement("errors");
        const TiXmlElement* error = errors ? errors->FirstChildElement("error") : nullptr;
        const TiXmlElement* message = error ? error->FirstChildElement("message") : nullptr;
        if (FirstChildText(message)) {
            const std::string line =
                "Server error getting the <book-prices> in PGXPriceGrabber::GetPrices. Error XML:\n" + xml + "\n";
            if (log) {
                log(line);
            } else {
                LogMessage(line);
            }
        }
        return 1;
    }

    // A chosen logo page, or a server type starting with "magazine", selects the groups whose
    // custom-logo-upgrade is "false"; otherwise those marked "true" are used. For example,
    // "magazine-a4" with logoPageChosen false still wants "false".
    const bool logoFree = logoPageChosen || serverBookType.rfind("magazine", 0) == 0;
    const std::string wanted = logoFree ? "false" : "true";
    bool anyGroup = false;
    // Every child of the root is a group. Groups of the wanted kind are merged in order, and a
    // later group's entry for a currency replaces an earlier one.
    for (const TiXmlElement* g = root->FirstChildElement(); g; g = g->NextSiblingElement()) {
        const char* flag = FirstChildText(g->FirstChildElement("custom-logo-upgrade"));
        if (!flag || wanted != flag) continue;
        const TiXmlElement* list = g->FirstChildElement("prices");
        // A wanted group without <prices> stops the scan; groups already merged still count.
        if (!list) break;
        bool whole = true;
        for (const TiXmlElement* p = list->FirstChildElement(); p; p = p->NextSiblingElement()) {
            const char* value = p->Attribute("value");
            const char* symbol = p->Attribute("symbol");
            const char* currency = p->Attribute("currency");
            // An entry missing value, symbol or currency stops the scan. Entries before it stay in
            // the maps, so the maps can be partly filled even when 1 comes back.
            if (!value || !symbol || !currency) {
                whole = false;
                break;
            }
            prices[currency] = value;
            symbols[currency] = symbol;
        }
        if (!whole) break;
        anyGroup = true;
    }
    // 0 means at least one wanted group was read whole.
    return anyGroup ? 0 : 1;
}
