// Update-feed lookups: single values of the cached feed "Last Update Check.xml" in the
// language of the host's user interface.
#include <tinyxml.h>

#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "book/service/PGXUpdateHandler.h"
#include "host/Session.h"
#include "shared/XmlFiles.h"

namespace {

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Two letters of the host's user-interface language, as the update handler picks them.
std::string FeedLanguage() { return PGXUpdateHandler::LanguageCode(WLocaleSetting::GetLocale().GetUserInterfaceId()); }

// Describes one feed lookup: where its value sits and which failures are logged.
struct Lookup {
    const char* name;           // the operation, for its log lines
    bool inPlatform;            // the section lies in the "Win CC19" platform entry
    // Element name of the section below the root or below the platform entry.
    const char* section;
    const char* subsection;     // nullptr: none
    bool logMissingBookData;
    const char* missingFileLine;  // nullptr: silent
    bool logLoadError;
};

// Walks from TolvaIndesign to the "Win CC19" Platform entry when inPlatform is set, then to
// section, the optional subsection and the element named by the interface language. Returns that
// element's first text, trimmed. Each missing step gives an empty string, and only the failures up
// to loading the file can be logged.
std::string Run(const Lookup& l) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPGXBookData> bookData(session, IPGXBookData::kDefaultIID);
    // The book data is only required to exist; none of its values are read.
    if (!bookData) {
        if (l.logMissingBookData) LogMessage(std::string("bookData is nil in PGXFileUtils::") + l.name + "()");
        return {};
    }
    IDFile file;
    if (PGXFileUtils::GetCachedUpdatesXMLFile(file) != 0 || !pgxfu::IsFile(file)) {
        if (l.missingFileLine) LogMessage(l.missingFileLine);
        return {};
    }
    TiXmlDocument doc;
    if (!pgx::LoadXmlFile(doc, file.GetPath())) {
        if (l.logLoadError) LogMessage(std::string("XML load error in PGXFileUtils::") + l.name + "().");
        return {};
    }
    const TiXmlElement* parent = doc.FirstChildElement("TolvaIndesign");
    if (!parent) return {};
    if (l.inPlatform) {
        const TiXmlElement* p = parent->FirstChildElement("Platform");
        // The first Platform whose trimmed name attribute matches is used. With none, parent
        // becomes null and the lookup ends empty.
        for (; p; p = p->NextSiblingElement("Platform")) {
            const char* name = p->Attribute("name");
            if (name && Trim(name) == "Win CC19") break;
        }
        parent = p;
    }
    const TiXmlElement* section = parent ? parent->FirstChildElement(l.section) : nullptr;
    if (section && l.subsection) section = section->FirstChildElement(l.subsection);
    if (!section) return {};
    const TiXmlElement* lang = section->FirstChildElement(FeedLanguage().c_str());
    if (!lang) return {};
    const TiXmlNode* first = lang->FirstChild();
    // A language element that is empty, or that starts with a child element, gives an empty
    // string.
    if (!first || !first->ToText()) return {};
    return Trim(first->Value());
}

}  // namespace

std::string PGXFileUtils::GetInfoMessageText() {
    // The only lookup that logs all three failures.
    return Run({"GetInfoMessageText", true, "InfoText", nullptr, true,
                "Could not find the updates xml file in PGXFileUtils::GetInfoMessageText().", true});
}

std::string PGXFileUtils::GetHelpURL() {
    // Logs only a missing feed file.
    return Run({"GetHelpURL", true, "HelpUrls", nullptr, false, "Could not find the updates xml file.", false});
}

std::string PGXFileUtils::GetISBNHelpURL() {
    return Run({"GetISBNHelpURL", true, "HelpUrlsISBN", nullptr, false, nullptr, false});
}

// The ISBN addition entries sit directly under the root, not inside the platform entry.
std::string PGXFileUtils::GetISBNTermsURL() {
    return Run({"GetISBNTermsURL", false, "ISBNAddition", "Terms", false, nullptr, false});
}

std::string PGXFileUtils::GetUseOwnISBNURL() {
    return Run({"GetUseOwnISBNURL", false, "ISBNAddition", "UseOwn", false, nullptr, false});
}

std::string PGXFileUtils::GetLargeOrderServicesURL() {
    return Run({"GetLargeOrderServicesURL", false, "LargeOrderServicesUrls", nullptr, false, nullptr, false});
}
