// Update-feed lookups: single values of the cached feed "Last Update Check.xml" in the
// language of the host's user interface, and the usage-event switch of a feed, for either
// plug-in.
#include <tinyxml.h>

#include "host/Session.h"
#include "shared/XmlFiles.h"
#include "shared/XmlText.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"

namespace {

// An empty or all-white-space string gives an empty result; otherwise the text runs from the first
// to the last non-white character, so "  de\n" becomes "de".
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The host's interface language id goes through FeedLanguageCode, and the code it gives is used as
// the name of the element that holds a value.
std::string FeedLanguage() { return PGXSharedFileUtils::FeedLanguageCode(WLocaleSetting::GetLocale().GetUserInterfaceId()); }

// The feed's "Win CC19" platform entry (its name compared with white space cut), or null.
const TiXmlElement* WindowsPlatform(const TiXmlElement* root) {
    // A null root gives null, so callers can pass an unchecked FirstChildElement result straight
    // in.
    const TiXmlElement* p = root ? root->FirstChildElement("Platform") : nullptr;
    for (; p; p = p->NextSiblingElement("Platform")) {
        const char* name = p->Attribute("name");
        if (name && Trim(name) == "Win CC19") return p;
    }
    return nullptr;
}

// Usage events stay on only when the Windows platform entry has no "DownloadUrlsAlt" child; with
// no such entry the flag is left untouched and false comes back.
bool ApplyUsageEventsSwitch(const TiXmlDocument& doc) {
    const TiXmlElement* platform = WindowsPlatform(doc.FirstChildElement("TolvaIndesign"));
    if (!platform) return false;
    PGXSharedFileUtils::SetDoAnalyticsFlag(platform->FirstChildElement("DownloadUrlsAlt") == nullptr);
    return true;
}

// An unset hasSessionData service counts as no session data.
bool HasSessionData() {
    const auto has = pgx::Foundation().hasSessionData;
    return has && has();
}

}  // namespace

// Any id not listed falls back to English: 3 gives "de", while 5 gives "en".
std::string PGXSharedFileUtils::FeedLanguageCode(int32 uiLanguageId) {
    switch (uiLanguageId) {
        case 3: return "de";
        case 4: return "fr";
        case 6: return "es";
        case 7: return "pt";
        case 10: return "nl";
        case 11: return "it";
        default: return "en";
    }
}

// Walks TolvaIndesign, then the "Win CC19" platform when inPlatform is set, then the section, the
// optional subsection and the language element, and returns its first child's text trimmed. Every
// failure returns an empty string. Only a missing session, a missing file or a load error is
// logged, each as the lookup's fields ask. A first child that is an element or a comment rather
// than text also gives an empty string.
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
    // A missing platform entry leaves parent null, and the next line turns that into an empty
    // result.
    if (l.inPlatform) parent = WindowsPlatform(parent);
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
    // Without session data neither the override nor the feed is consulted; a non-empty override
    // wins over the feed.
    if (std::string link = HelpURLOverride(); !link.empty()) return link;
    // The missing-session log is switched off here because the session was already checked above.
    return GetCachedFeedValue({"GetHelpURL", true, "HelpUrls", nullptr, false, "Could not find the updates xml file.", false});
}

bool PGXSharedFileUtils::ApplyFeedUsageEventsSwitch(const std::string& feedXml) {
    TiXmlDocument doc;
    // A parse failure shows up through doc.Error() and returns false before the analytics flag is
    // touched.
    pgx::ParseXmlText(doc, feedXml, TIXML_ENCODING_UTF8);
    return !doc.Error() && ApplyUsageEventsSwitch(doc);
}

bool PGXSharedFileUtils::ApplyCachedFeedUsageEventsSwitch() {
    IDFile file;
    if (GetCachedUpdatesXMLFile(file) != 0 || !pgxfu::IsFile(file)) return false;
    TiXmlDocument doc;
    return pgx::LoadXmlFile(doc, file.GetPath()) && ApplyUsageEventsSwitch(doc);
}
