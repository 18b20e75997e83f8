// The debug URL override file both plug-ins read from the Desktop (root "url_overrides", one
// child element per setting), and the rule for which addresses a setting may hold.
#pragma once

#include <map>
#include <string>

class TiXmlDocument;

namespace pgx {

// The override values by element name (a later element of one name replaces an earlier one;
// an element without text gives the empty text). False when the document has no
// "url_overrides" root or the root has no child element.
bool ReadURLOverrideValues(const TiXmlDocument& doc, std::map<std::string, std::string>& valuesOut);

// Every service address must be https; the two account pages, opened in the browser only,
// may also be http; "validate_https" is a flag, not an address.
bool IsAllowedServiceURL(const std::string& key, const std::string& value);

}  // namespace pgx
