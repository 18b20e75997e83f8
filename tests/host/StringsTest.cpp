/*
 * Checks the host string type and its translation: UTF-8 and UTF-16 conversion with replacement of
 * invalid input, the data mark set by SetTranslatable(false), clamped number parsing, caret
 * parameter substitution, searching and comparing, and lookup through the shared string tables.
 * Most tests build PMString values directly and compare their UTF-8 form. The translation tests
 * share one singleton table. Their fixture refills it before each test, and afterwards empties it
 * and restores the enUS UI language, so one test's language cannot leak into the next.
 */
#include <gtest/gtest.h>

#include "host/PMString.h"
#include "host/StringTables.h"

namespace {

TEST(PMStringTest, Utf8AndUtf16RoundTrip) {
    // The units column counts UTF-16 code units, not bytes or characters. For example, the euro
    // sign is one unit plus three for " 12", giving 4. The surrogate pair is two units plus five
    // for " book", giving 7.
    const struct {
        const char* utf8;
        size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"Gr\xC3\xBC\xC3\x9F" "e", 5},              // two-byte characters
        {"\xE2\x82\xAC 12", 4},                      // euro sign, three bytes
        {"\xF0\x9F\x93\x96 book", 7},                // outside the BMP: a surrogate pair
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},
    };
    for (const auto& c : cases) {
        const PMString s(c.utf8);
        EXPECT_EQ(static_cast<size_t>(s.CharCount()), c.units) << c.utf8;
        EXPECT_EQ(s.GetUTF8String(), c.utf8);
        // WideString must produce the same UTF-8 as PMString, so both conversion paths are held to
        // one table.
        EXPECT_EQ(WideString(c.utf8).GetUTF8String(), c.utf8);
    }
}

// Only the mark set on the object itself counts. A copy carries it, but clearing and refilling
// drops it even when the text ends up identical. SetTranslatable(true) leaves the string not data.
TEST(PMStringTest, TheDataMarkFollowsTheTextItWasSetOn) {
    PMString typed("0x16f100kOK");
    typed.SetTranslatable(false);
    const PMString copy = typed;
    PMString reused = typed;
    reused.clear();  // a string emptied and filled again is no longer the typed text
    reused.Append("0x16f100kOK");
    PMString key("0x16f100kOK");
    key.SetTranslatable(true);
    const struct {
        const char* what;
        // The cases hold references, so the strings above must outlive the array.
        const PMString& s;
        bool data;
    } cases[] = {
        {"typed", typed, true}, {"copy", copy, true}, {"reused", reused, false}, {"key", key, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.s.IsData(), c.data) << c.what;
}

TEST(PMStringTest, InvalidUtf8BecomesReplacementCharacters) {
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},                 // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
    };
    // Each byte of an overlong or surrogate encoding becomes its own replacement character, which
    // is why those cases expect two and three U+FFFD.
    for (const auto& c : cases) EXPECT_EQ(StringUtils::Utf8ToUtf16(c.in), c.out);
    // An unpaired high surrogate is written as the three-byte UTF-8 form of U+FFFD.
    EXPECT_EQ(StringUtils::Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");  // lone surrogate
}

TEST(PMStringTest, SetCStringReadsBytesAsLatin1) {
    PMString s;
    // The byte 0xE9 is taken as one Latin-1 character and re-encoded as two UTF-8 bytes.
    s.SetCString("caf\xE9");
    EXPECT_EQ(s.GetUTF8String(), "caf\xC3\xA9");
}

TEST(PMStringTest, GetAsNumber) {
    const struct {
        const char* text;
        int32 value;
        bool ok;
    } cases[] = {
        {"42", 42, true},        {"  -17abc", -17, true}, {"+8", 8, true},
        {"", 0, false},          {"abc", 0, false},       {"-", 0, false},
        {"2147483647", 2147483647, true},
        {"99999999999", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
    };
    for (const auto& c : cases) {
        // ok starts as the opposite of the expected flag, so a GetAsNumber that never writes it
        // fails the check.
        bool ok = !c.ok;
        EXPECT_EQ(PMString(c.text).GetAsNumber(&ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(PMStringTest, ReplaceStringParameters) {
    const struct {
        const char* text;
        std::vector<PMString> params;
        const char* out;
    } cases[] = {
        {"Version ^1 (c) ^2", {PMString("2.10.7.0d0"), PMString("Tolva")}, "Version 2.10.7.0d0 (c) Tolva"},
        {"^2 before ^1", {PMString("a"), PMString("b")}, "b before a"},
        {"^3 has no value", {PMString("a")}, "^3 has no value"},
        {"^1 inserted ^1 twice", {PMString("^1")}, "^1 inserted ^1 twice"},  // no re-scan
        {"price ^", {PMString("x")}, "price ^"},
    };
    for (const auto& c : cases) {
        PMString s(c.text);
        s.ReplaceStringParameters(c.params);
        EXPECT_EQ(s.GetUTF8String(), c.out) << c.text;
    }
}

TEST(PMStringTest, SearchAndCompare) {
    PMString s("Hello World");
    EXPECT_EQ(s.IndexOfString(PMString("World")), 6);
    EXPECT_EQ(s.IndexOfString(PMString("x")), -1);
    // The search starts at index 5, past the o at 4, so it finds the one in World at 7.
    EXPECT_EQ(s.IndexOfString(PMString("o"), 5), 7);
    EXPECT_EQ(s.Substring(6).GetUTF8String(), "World");
    // A start beyond the end yields an empty string rather than failing.
    EXPECT_EQ(s.Substring(40).GetUTF8String(), "");
    // Passing false compares without case; the default comparison is case-sensitive.
    EXPECT_TRUE(s.IsEqual(PMString("hello world"), false));
    EXPECT_FALSE(s.IsEqual(PMString("hello world")));
    // A count running past the end is cut at the end, leaving the first five characters.
    s.Remove(5, 100);
    EXPECT_EQ(s.GetUTF8String(), "Hello");
}

class TranslateTest : public ::testing::Test {
protected:
    // The tables are a process-wide singleton, so each test starts from a cleared table holding
    // only these three entries.
    void SetUp() override {
        auto& t = host::StringTables::Instance();
        t.Clear();
        t.Add("enUS", "0x16f100kOK", "OK");
        t.Add("enUS", "0x16f100kOnlyEnglish", "Only English");
        t.Add("deDE", "0x16f100kOK", "Ja");
    }
    void TearDown() override {
        host::StringTables::Instance().Clear();
        host::StringTables::Instance().SetUILanguage("enUS");
    }
};

TEST_F(TranslateTest, FallsBackToEnglishAndKeepsUnknownKeys) {
    const struct {
        const char* language;
        const char* key;
        const char* out;
    } cases[] = {
        {"deDE", "0x16f100kOK", "Ja"},
        {"deDE", "0x16f100kOnlyEnglish", "Only English"},
        {"jaJP", "0x16f100kOK", "OK"},
        {"enUS", "not a key", "not a key"},
    };
    for (const auto& c : cases) {
        host::StringTables::Instance().SetUILanguage(c.language);
        PMString s(c.key);
        s.SetTranslatable(true);
        s.Translate();
        EXPECT_EQ(s.GetUTF8String(), c.out) << c.language << " " << c.key;
        // Translate clears the translatable flag even when nothing was found, so a second call
        // cannot look the text up again.
        EXPECT_FALSE(s.IsTranslatable());
    }
}

TEST_F(TranslateTest, TranslateDuringConstruction) {
    host::StringTables::Instance().SetUILanguage("deDE");
    // Only kTranslateDuringCall translates in the constructor; the plain constructor keeps the key
    // text.
    EXPECT_EQ(PMString("0x16f100kOK", PMString::kTranslateDuringCall).GetUTF8String(), "Ja");
    EXPECT_EQ(PMString("0x16f100kOK").GetUTF8String(), "0x16f100kOK");
}

}  // namespace
