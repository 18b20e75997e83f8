// Update-feed lookups: single values of the cached feed "Last Update Check.xml" in the
// language of the host's user interface, for either plug-in.
#include <tinyxml.h>

#include "host/Session.h"
#include "shared/PGXTextUtils.h"
#include "shared/XmlFiles.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"

namespace {

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string FeedLanguage() { return PGXSharedFileUtils::FeedLanguageCode(WLocaleSetting::GetLocale().GetUserInterfaceId()); }

bool HasSessionData() {
    const auto has = pgx::Foundation().hasSessionData;
    return has && has();
}

}  // namespace

std::string PGXSharedFileUtils::FeedLanguageCode(int32 uiLanguageId) { return pgx::UILanguageCode(uiLanguageId); }

std::string PGXSharedFileUtils::GetCachedFeedValue(const FeedLookup& l) {
    if (!HasSessionData()) {
        if (l.logMissingSessionData) LogMessage(std::string("bookData is nil in PGXFileUtils::") + l.name + "()");
        return {};
    }
    IDFile file;
    if (GetCachedUpdatesXMLFile(file) != 0 || !pgxfu::IsFile(file)) {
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
    if (!first || !first->ToText()) return {};
    return Trim(first->Value());
}

std::string PGXSharedFileUtils::HelpURLOverride() {
    const auto override = pgx::Foundation().helpURLOverride;
    return override ? override() : std::string();
}

std::string PGXSharedFileUtils::GetInfoMessageText() {
    return GetCachedFeedValue({"GetInfoMessageText", true, "InfoText", nullptr, true,
                               "Could not find the updates xml file in PGXFileUtils::GetInfoMessageText().", true});
}

std::string PGXSharedFileUtils::GetHelpURL() {
    if (!HasSessionData()) return {};
    if (std::string link = HelpURLOverride(); !link.empty()) return link;
    return GetCachedFeedValue({"GetHelpURL", true, "HelpUrls", nullptr, false, "Could not find the updates xml file.", false});
}
