/*
 * Reads the debug URL override settings from a parsed document into a map of element names to
 * texts, and decides which addresses a setting may hold.
 */
#include "shared/PGXURLOverrides.h"

#include <tinyxml.h>

namespace pgx {

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return s.size() > i;
}

}  // namespace

bool ReadURLOverrideValues(const TiXmlDocument& doc, std::map<std::string, std::string>& valuesOut) {
    valuesOut.clear();
    const TiXmlElement* root = doc.FirstChildElement("url_overrides");
    if (!root || !root->FirstChildElement()) return false;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* text = e->GetText();
        valuesOut[e->Value()] = text ? text : "";
    }
    return true;
}

bool IsAllowedServiceURL(const std::string& key, const std::string& value) {
    if (key == "validate_https") return true;
    if (StartsWithNoCase(value, "https://")) return true;
    if (key == "join_today_url" || key == "forgot_password_url") return StartsWithNoCase(value, "http://");
    return false;
}

}  // namespace pgx
