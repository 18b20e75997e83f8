/*
 * Converts between UTF-8 and UTF-16 and builds the string types on top of it: WideString and
 * PMString both hold UTF-16 code units and convert at their edges. Malformed UTF-8 decodes to
 * U+FFFD one byte at a time. A surrogateHalves flag lets lone surrogates pass through in both
 * directions. PMString adds searching, editing, ASCII-only case mapping and comparison, number
 * parsing, translation through the shared string tables, and ^1 to ^9 parameter substitution, with
 * all positions and counts in code units.
 */
#include "host/PMString.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/StringTables.h"

namespace StringUtils {

std::u16string Utf8ToUtf16(std::string_view s, bool surrogateHalves) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    // cont tests that index k is in range and holds a continuation byte of the form 10xxxxxx.
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        // Each step starts from U+FFFD and a length of one byte, and only a fully valid sequence
        // replaces them. A bad lead byte or a missing continuation byte therefore costs one
        // replacement character, and decoding resumes at the next byte.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            char32_t c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            // Overlong forms are not characters, nor are UTF-16 surrogates unless asked for.
            if (c >= 0x800 && (surrogateHalves || c < 0xD800 || c > 0xDFFF)) {
                cp = c;
                len = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            char32_t c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                         ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            // Example: F0 9F 98 80 decodes to 0x1F600. F4 90 80 80 gives 0x110000, which exceeds
            // 0x10FFFF and becomes U+FFFD.
            if (c >= 0x10000 && c <= 0x10FFFF) {
                cp = c;
                len = 4;
            }
        }
        // Example: 0x1F600 minus 0x10000 is 0xF600, which gives the high unit 0xD83D and the low
        // unit 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view u, bool surrogateHalves) {
    std::string out;
    // Reserves one byte per unit as a lower bound; the string grows past it for non-ASCII text.
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t cp = u[i];
        if (surrogateHalves) {
            // each code unit on its own, as the script engine keeps text
        } else if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written
            // as four bytes.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // With surrogateHalves set, a surrogate unit lands here and is written as its own
            // three-byte sequence. Utf8ToUtf16 reads that sequence back only when its own flag is
            // set too.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

WideString ConvertUTF8RangeToWideString(std::string_view utf8) { return WideString(Utf8ToUtf16(utf8)); }
std::string ConvertWideStringToUTF8(const WideString& w) { return Utf16ToUtf8(w.u16()); }

}  // namespace StringUtils

// --- WideString -----------------------------------------------------------------------------

WideString::WideString(std::string_view utf8) : fText(StringUtils::Utf8ToUtf16(utf8)) {}
std::string WideString::GetUTF8String() const { return StringUtils::Utf16ToUtf8(fText); }

// --- PMString -------------------------------------------------------------------------------

PMString::PMString(const char* s, TranslateDuringCall t)
    : fText(StringUtils::Utf8ToUtf16(s ? s : "")), fTranslatable(t == kTranslateDuringCall) {
    // Translate clears the translatable flag set just above, so a string translated during
    // construction no longer reports itself translatable.
    if (t == kTranslateDuringCall) Translate();
}

PMString::PMString(std::string_view s) : fText(StringUtils::Utf8ToUtf16(s)) {}

std::string PMString::GetUTF8String() const { return StringUtils::Utf16ToUtf8(fText); }
void PMString::SetUTF8String(std::string_view utf8) { fText = StringUtils::Utf8ToUtf16(utf8); }

// Each byte becomes one code unit of the same value, so bytes are read as Latin-1. The encoding
// argument is ignored, and a null pointer leaves the string empty.
void PMString::SetCString(const char* s, StringEncoding) {
    fText.clear();
    if (!s) return;
    for (const char* p = s; *p; ++p) fText.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
}

void PMString::Append(std::string_view utf8) { fText += StringUtils::Utf8ToUtf16(utf8); }
void PMString::AppendNumber(int32 n) { Append(std::to_string(n)); }

int32 PMString::IndexOfString(const PMString& s, int32 from) const {
    // from may equal the length, where only an empty needle is found.
    if (from < 0 || static_cast<size_t>(from) > fText.size()) return -1;
    const size_t pos = fText.find(s.fText, static_cast<size_t>(from));
    return pos == std::u16string::npos ? -1 : static_cast<int32>(pos);
}

int32 PMString::IndexOfCharacter(char16_t c, int32 from) const {
    if (from < 0 || static_cast<size_t>(from) > fText.size()) return -1;
    const size_t pos = fText.find(c, static_cast<size_t>(from));
    return pos == std::u16string::npos ? -1 : static_cast<int32>(pos);
}

PMString PMString::Substring(int32 pos, int32 count) const {
    PMString r;
    // A negative count takes the rest of the string, and a count past the end is cut short by
    // substr. A pos at or past the length returns an empty string.
    if (pos < 0 || static_cast<size_t>(pos) >= fText.size()) return r;
    r.fText = fText.substr(static_cast<size_t>(pos), count < 0 ? std::u16string::npos : static_cast<size_t>(count));
    return r;
}

void PMString::Remove(int32 pos, int32 count) {
    // A count past the end removes through the end, because erase clamps it.
    if (pos < 0 || count <= 0 || static_cast<size_t>(pos) >= fText.size()) return;
    fText.erase(static_cast<size_t>(pos), static_cast<size_t>(count));
}

// pos is clamped into the range 0 to length, so an out-of-range insert goes at the start or the
// end.
void PMString::Insert(const PMString& s, int32 pos) {
    if (pos < 0) pos = 0;
    if (static_cast<size_t>(pos) > fText.size()) pos = static_cast<int32>(fText.size());
    fText.insert(static_cast<size_t>(pos), s.fText);
}

namespace {
// Only ASCII letters change case; every other character, accented ones included, is left as it is.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
}  // namespace

void PMString::ToLower() {
    for (auto& c : fText) c = Lower(c);
}
void PMString::ToUpper() {
    for (auto& c : fText) c = Upper(c);
}

bool PMString::IsEqual(const PMString& s, bool caseSensitive) const { return Compare(caseSensitive, s) == 0; }

// Compares code unit by code unit, so ordering follows UTF-16 values, not the locale. When one
// string is a prefix of the other, the shorter one sorts first.
int32 PMString::Compare(bool caseSensitive, const PMString& s) const {
    const size_t n = std::min(fText.size(), s.fText.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t a = fText[i], b = s.fText[i];
        if (!caseSensitive) {
            a = Lower(a);
            b = Lower(b);
        }
        if (a != b) return a < b ? -1 : 1;
    }
    if (fText.size() == s.fText.size()) return 0;
    return fText.size() < s.fText.size() ? -1 : 1;
}

// Skips leading spaces, tabs and line breaks, takes one optional sign, then reads digits up to the
// first non-digit and ignores any trailing text. With no digits it returns 0 and sets *ok to
// false.
int32 PMString::GetAsNumber(bool* ok) const {
    size_t i = 0;
    while (i < fText.size() && (fText[i] == u' ' || fText[i] == u'\t' || fText[i] == u'\n' || fText[i] == u'\r'))
        ++i;
    bool neg = false;
    if (i < fText.size() && (fText[i] == u'-' || fText[i] == u'+')) neg = fText[i++] == u'-';
    int64 v = 0;
    bool any = false;
    while (i < fText.size() && fText[i] >= u'0' && fText[i] <= u'9') {
        any = true;
        v = v * 10 + (fText[i++] - u'0');
        // The cap stops v at 2^31, which is enough for the most negative int32. Example:
        // "-9999999999" gives -2147483648 and "9999999999" gives 2147483647.
        if (v > 0x80000000LL) v = 0x80000000LL;  // saturate; clamped below
    }
    if (ok) *ok = any;
    if (!any) return 0;
    if (neg) return static_cast<int32>(-v);
    return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<int32>(v);
}

double PMString::GetAsDouble(bool* ok) const {
    const std::string s = GetUTF8String();
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtod skips leading whitespace and follows the current C locale's decimal point. ok is true
    // when at least one character was consumed.
    const double d = std::strtod(begin, &end);
    if (ok) *ok = end != begin;
    return end != begin ? d : 0.0;
}

void PMString::Translate() {
    // Text with no table entry stays unchanged, and either way the string is no longer marked
    // translatable.
    if (auto t = host::StringTables::Instance().Translate(GetUTF8String())) SetUTF8String(*t);
    fTranslatable = false;
}

void PMString::ReplaceStringParameters(const std::vector<PMString>& params) {
    std::u16string out;
    out.reserve(fText.size());
    for (size_t i = 0; i < fText.size(); ++i) {
        // ^ followed by a digit from 1 to 9 picks params[0] to params[8]. A marker with no
        // matching parameter, or ^0, is copied as written. Example: "^1 of ^2" with {"3","7"}
        // gives "3 of 7". Inserted text is not scanned again.
        if (fText[i] == u'^' && i + 1 < fText.size() && fText[i + 1] >= u'1' && fText[i + 1] <= u'9') {
            const size_t k = static_cast<size_t>(fText[i + 1] - u'1');
            if (k < params.size()) {
                out += params[k].fText;
                ++i;
                continue;
            }
        }
        out.push_back(fText[i]);
    }
    fText = std::move(out);
}
