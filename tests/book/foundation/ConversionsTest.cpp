// Text, number and date conversions.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "FoundationTestKit.h"
#include "book/foundation/PGXFileUtils.h"

namespace {

// Sets the time zone for one test and puts the old one back.
class ZoneScope {
public:
    // Saves whether TZ was set and its old text before overwriting it, so the destructor can
    // restore it or unset it; tzset makes the C library reread TZ, so local-time conversions see
    // the new zone at once.
    explicit ZoneScope(const char* tz) {
        const char* old = std::getenv("TZ");
        fHad = old != nullptr;
        if (fHad) fOld = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        if (fHad) {
            setenv("TZ", fOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Kept apart from fOld because an unset TZ and an empty TZ both leave fOld empty, and only the
    // first must be restored with unsetenv.
    bool fHad = false;
    std::string fOld;
};

// timegm reads the fields as UTC, so the result does not depend on the TZ a ZoneScope has set; the
// year and month are given in everyday form and shifted to tm's years since 1900 and zero-based
// months.
std::int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<std::int64_t>(timegm(&tm));
}

// From the table, everything through a '%' is cut first, then everything through the first '~' of
// what is left: "a%b~c" becomes "b~c" and then "c", while "x~y~z" has no '%' and becomes "y~z".
TEST(ConversionTest, ServerTypeCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"trad%trade", "trade"}, {"trad%pocket", "pocket"}, {"abc~def", "def"}, {"a~b%c", "c"},
        {"flat%", ""},           {"", ""},                  {"plain", "plain"}, {"a%b~c", "c"},
        {"x~y~z", "y~z"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PGXFileUtils::ConvertToServerTypeCode(in), out) << in;
}

// Either '.' or ',' can be the decimal mark: a mark that appears once is decimal ("1,234" is
// 1.234), a mark that repeats groups thousands ("1,,5" is 15), and when both appear the later one
// is decimal. Blanks are trimmed, and text with no number, including a lone "-", gives 0.
TEST(ConversionTest, DoubleFromStringTable) {
    // The digits after the decimal mark are a fraction of their own length ("12.5" is 12.5).
    const std::pair<const char*, double> cases[] = {
        {"12,50", 12.5},       {" 7.25 ", 7.25},     {"1.234,56", 1234.56}, {"1,234.56", 1234.56},
        {"1.234.567", 1234567}, {"12", 12},          {"", 0},               {"abc", 0},
        {"12.5", 12.5},        {"1,234", 1.234},     {",5", 0.5},           {"5,", 5},
        {"-12,50", -12.5},     {"-0,50", -0.5},      {"1,,5", 15},          {"1.234.567,891", 1234567.891},
        {"\t99,99\n", 99.99},  {"0.05", 0.05},       {"-", 0},
    };
    for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(PGXFileUtils::GetDoubleFromString(in), out) << in;
}

TEST(ConversionTest, EncodeURIComponent) {
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c", "a%20b%26c"}, {"", ""}, {"A-z_0.9~", "A-z_0.9~"}, {"ü/+", "%C3%BC%2F%2B"},
    };
    for (const auto& [in, out] : cases) {
        // The output starts as "old" so the test shows it is replaced, not appended to.
        std::string encoded = "old";
        // Letters, digits and - _ . ~ pass through unchanged; every other byte of the UTF-8 text
        // becomes '%' and two uppercase hex digits.
        EXPECT_TRUE(PGXFileUtils::EncodeURIComponent(in, encoded)) << in;
        EXPECT_EQ(encoded, out) << in;
    }
}

TEST(ConversionTest, ISO8601TimesInSeveralZones) {
    struct Case {
        const char* tz;
        std::int64_t instant;
        const char* text;
        const char* offsetNow;  // nullptr: depends on today's date
    };
    // TZ uses POSIX notation, where the sign is the reverse of the printed offset: "XXX-1" is one
    // hour east, so 13:05:09 UTC prints as 14:05:09+01:00, and "XXX5" is five hours west, so it
    // prints 08:05:09-05:00.
    const Case cases[] = {
        {"XXX-1", Utc(2024, 3, 1, 13, 5, 9), "2024-03-01T14:05:09+01:00", "+01:00"},
        {"XXX-5:30", Utc(2024, 3, 1, 13, 5, 9), "2024-03-01T18:35:09+05:30", "+05:30"},
        {"XXX5", Utc(2024, 3, 1, 13, 5, 9), "2024-03-01T08:05:09-05:00", "-05:00"},
        {"UTC0", Utc(2024, 3, 1, 13, 5, 9), "2024-03-01T13:05:09+00:00", "+00:00"},
        {"XXX3:30", Utc(2024, 3, 1, 13, 5, 9), "2024-03-01T09:35:09-03:30", "-03:30"},
        // Across a daylight-saving change the offset is the one in force at the instant itself.
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 1, 15, 12, 0, 0), "2024-01-15T13:00:00+01:00", nullptr},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 7, 15, 12, 0, 0), "2024-07-15T14:00:00+02:00", nullptr},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.tz);
        EXPECT_EQ(PGXFileUtils::GetISO8601TimeStr(c.instant), c.text) << c.tz;
        // GetUTCOffsetStr takes no instant, so it is compared only in zones without daylight
        // saving, where the current offset is fixed.
        if (c.offsetNow) {
            EXPECT_EQ(PGXFileUtils::GetUTCOffsetStr(), c.offsetNow) << c.tz;
        }
    }
}

TEST(ConversionTest, ISO8601FromDateTexts) {
    ZoneScope zone("XXX-1");
    // The RFC 1123 date is read as GMT and shown in the +01:00 zone, so 08:49:37 becomes 09:49:37.
    EXPECT_EQ(PGXFileUtils::GetISO8601StrFromDateStr("Sun, 06 Nov 1994 08:49:37 GMT"), "1994-11-06T09:49:37+01:00");
    std::string now = PGXFileUtils::GetISO8601StrFromDateStr("no date at all");
    // Text that cannot be read as a date gives the current time, so only its form and offset are
    // checked here.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\d\+01:00)"))) << now;
    std::string current = PGXFileUtils::GetISO8601TimeStr(-1);
    // -1 asks for the current time. Only the first ten characters, the date, are compared, because
    // the two calls run at slightly different moments.
    EXPECT_EQ(now.substr(0, 10), current.substr(0, 10)) << "an unreadable date gives the current time";
}

TEST(ConversionTest, HostStringsAndUTF8) {
    const std::string word = "M\xC3\xBC" "d\xC3\xA9" "r";  // five letters, seven bytes
    // With true the bytes are decoded as UTF-8, so the seven bytes give five characters and
    // convert back unchanged.
    PMString utf = PGXFileUtils::UTF8StrToPMString(word, true);
    EXPECT_EQ(utf.CharCount(), 5);
    EXPECT_EQ(PGXFileUtils::PMStringToUTF8Str(utf), word);
    // With false each byte becomes one character, so the count is the byte count and the second
    // character is the first byte of a two-byte sequence.
    PMString bytes = PGXFileUtils::UTF8StrToPMString(word, false);
    EXPECT_EQ(bytes.CharCount(), 7);
    EXPECT_EQ(bytes[1], u'\u00C3');
    // In byte mode the NUL at index 2 ends the text, so five bytes give two characters.
    EXPECT_EQ(PGXFileUtils::UTF8StrToPMString(std::string("ab\0cd", 5), false).CharCount(), 2);
    EXPECT_TRUE(PGXFileUtils::UTF8StrToPMString("", true).empty());
}

}  // namespace
