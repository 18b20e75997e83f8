// Text, number and date conversions.
#include <curl/curl.h>

#include <cstdlib>

#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "shared/PGXTextUtils.h"
#include "shared/SharedFiles.h"

namespace {

// The digits at the start of a group read as a fraction of their own length: "5" is 0.5,
// "50" 0.5, "234" 0.234.
double Fraction(const std::string& group) {
    // Reads digits only up to the first non-digit: "25x" gives 0.25, and a group with no leading
    // digit gives 0.
    std::string digits;
    for (char c : group) {
        if (c < '0' || c > '9') break;
        digits.push_back(c);
    }
    if (digits.empty()) return 0.0;
    return std::strtod(("0." + digits).c_str(), nullptr);
}

}  // namespace

std::string PGXSharedFileUtils::ConvertToServerTypeCode(const std::string& code) {
    std::string result = code;
    // Keeps what follows the first '~', then what follows the first '%' in that: "x~y%z" becomes
    // "y%z" and then "z". A code with neither is returned unchanged.
    if (auto at = result.find('~'); at != std::string::npos) result = result.substr(at + 1);
    if (auto at = result.find('%'); at != std::string::npos) result = result.substr(at + 1);
    return result;
}

bool PGXSharedFileUtils::EncodeURIComponent(const std::string& text, std::string& encodedOut) {
    // A length of 0 makes libcurl measure the text with strlen. The escaped copy is libcurl's and
    // is freed with curl_free.
    char* escaped = curl_easy_escape(nullptr, text.c_str(), 0);
    if (!escaped) return false;
    encodedOut = escaped;
    curl_free(escaped);
    return true;
}

// The separators decide the reading. With none, the text is read whole. With one, it is a decimal
// point: "1,5" gives 1.5. When the first and last separators are the same character, they are all
// grouping: "1.234.567" gives 1234567. When they differ, the last is the decimal point: "1.234,56"
// gives 1234 + 0.56. The sign is put back after abs(), so "-0,5" (integer part -0) gives -0.5.
double PGXSharedFileUtils::GetDoubleFromString(std::string numberText) {
    std::string text = pgx::TrimWhiteSpace(numberText);
    bool negative = !text.empty() && text.front() == '-';
    std::size_t first = text.find_first_of(",.");
    std::size_t last = text.find_last_of(",.");
    double integer = 0.0, fraction = 0.0;
    if (first == std::string::npos) {
        integer = std::strtod(text.c_str(), nullptr);
    } else if (first == last) {
        integer = std::strtod(text.substr(0, first).c_str(), nullptr);
        fraction = Fraction(text.substr(first + 1));
    } else if (text[first] == text[last]) {
        std::string joined;
        for (char c : text) {
            if (c != ',' && c != '.') joined.push_back(c);
        }
        integer = std::strtod(joined.c_str(), nullptr);
    } else {
        std::string joined;
        for (std::size_t i = 0; i < last; ++i) {
            if (text[i] != ',' && text[i] != '.') joined.push_back(text[i]);
        }
        integer = std::strtod(joined.c_str(), nullptr);
        fraction = Fraction(text.substr(last + 1));
    }
    double result = std::abs(integer) + fraction;
    return negative ? -result : result;
}

std::string PGXSharedFileUtils::GetISO8601TimeStr(int64 instant) { return pgx::ISO8601TimeStr(pgx::FoundationEdition(), instant); }

std::string PGXSharedFileUtils::GetISO8601StrFromDateStr(std::string dateText) {
    std::time_t t = curl_getdate(dateText.c_str(), nullptr);
    // Every negative result of curl_getdate, failure included, is passed on as -1.
    return GetISO8601TimeStr(t < 0 ? -1 : static_cast<int64>(t));
}

std::string PGXSharedFileUtils::GetUTCOffsetStr() { return pgx::UTCOffsetStr(pgx::FoundationEdition()); }

std::string PGXSharedFileUtils::PMStringToUTF8Str(const PMString& text) { return text.GetUTF8String(); }

PMString PGXSharedFileUtils::UTF8StrToPMString(const std::string& text, bool isUTF8) {
    PMString result;
    if (isUTF8) {
        result.SetUTF8String(text);
    } else {
        // Text that is not UTF-8 is read in the default encoding.
        result.SetCString(text.c_str(), PMString::kEncodingDefault);
    }
    return result;
}
