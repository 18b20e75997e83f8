// The book plug-in's own links of the cached update feed.
#include "book/foundation/PGXFileUtils.h"

// Passes the same seven fields, in the same order, as the cached update feed's own GetISBNHelpURL
// lookup; the three methods below mirror their feed lookups in the same way.
std::string PGXFileUtils::GetISBNHelpURL() {
    return GetCachedFeedValue({"GetISBNHelpURL", true, "HelpUrlsISBN", nullptr, false, nullptr, false});
}

std::string PGXFileUtils::GetISBNTermsURL() {
    return GetCachedFeedValue({"GetISBNTermsURL", false, "ISBNAddition", "Terms", false, nullptr, false});
}

std::string PGXFileUtils::GetUseOwnISBNURL() {
    return GetCachedFeedValue({"GetUseOwnISBNURL", false, "ISBNAddition", "UseOwn", false, nullptr, false});
}

std::string PGXFileUtils::GetLargeOrderServicesURL() {
    return GetCachedFeedValue({"GetLargeOrderServicesURL", false, "LargeOrderServicesUrls", nullptr, false, nullptr, false});
}
