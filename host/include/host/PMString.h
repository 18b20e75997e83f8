// The host's string types. Both hold UTF-16 code units; the platform encoding on this
// host is UTF-8, so "platform form" and UTF-8 are the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/HostTypes.h"

class WideString {
public:
    WideString() = default;
    explicit WideString(std::u16string s) : fText(std::move(s)) {}
    explicit WideString(std::string_view utf8);
    explicit WideString(const char* utf8) : WideString(std::string_view(utf8 ? utf8 : "")) {}

    const std::u16string& u16() const { return fText; }
    std::u16string& u16() { return fText; }
    std::string GetUTF8String() const;
    int32 CharCount() const { return static_cast<int32>(fText.size()); }
    int32 Length() const { return CharCount(); }
    bool empty() const { return fText.empty(); }
    bool IsEmpty() const { return fText.empty(); }
    void clear() { fText.clear(); }
    void Append(const WideString& w) { fText += w.fText; }
    void Append(char16_t c) { fText.push_back(c); }
    char16_t operator[](int32 i) const { return fText[static_cast<size_t>(i)]; }

    friend bool operator==(const WideString&, const WideString&) = default;
    friend auto operator<=>(const WideString& a, const WideString& b) { return a.fText <=> b.fText; }

private:
    std::u16string fText;
};

class PMString {
public:
    enum TranslateDuringCall { kTranslateDuringCall, kDontTranslateDuringCall };
    enum StringEncoding { kEncodingDefault = 0 };

    PMString() = default;
    // Narrow text in the platform encoding (UTF-8 here).
    PMString(const char* s, TranslateDuringCall t = kDontTranslateDuringCall);  // NOLINT
    explicit PMString(std::string_view s);
    explicit PMString(const WideString& w) : fText(w.u16()) {}

    // Content
    std::string GetUTF8String() const;
    void SetUTF8String(std::string_view utf8);
    // Sets from a narrow text up to its first zero byte in the given encoding. Encoding 0
    // (the host's default) reads each byte as one character (Latin-1).
    void SetCString(const char* s, StringEncoding enc = kEncodingDefault);
    // The platform form (UTF-8 on this host).
    std::string GetPlatformString() const { return GetUTF8String(); }
    std::string GrabCString() const { return GetUTF8String(); }
    WideString GetWideString() const { return WideString(fText); }
    void SetWideString(const WideString& w) { fText = w.u16(); }
    const std::u16string& u16() const { return fText; }

    int32 CharCount() const { return static_cast<int32>(fText.size()); }
    int32 NumUTF16TextChars() const { return CharCount(); }
    bool empty() const { return fText.empty(); }
    bool IsEmpty() const { return fText.empty(); }
    void clear() {
        fText.clear();
        fTranslatable = false;
        fData = false;
    }
    void Clear() { clear(); }
    char16_t operator[](int32 i) const { return fText[static_cast<size_t>(i)]; }

    void Append(const PMString& s) { fText += s.fText; }
    void Append(std::string_view utf8);
    void Append(const char* utf8) { Append(std::string_view(utf8 ? utf8 : "")); }
    void AppendNumber(int32 n);
    PMString& operator+=(const PMString& s) { Append(s); return *this; }
    PMString& operator+=(const char* s) { Append(s); return *this; }
    friend PMString operator+(PMString a, const PMString& b) { a.Append(b); return a; }

    int32 IndexOfString(const PMString& s, int32 from = 0) const;
    int32 IndexOfCharacter(char16_t c, int32 from = 0) const;
    PMString Substring(int32 pos, int32 count = -1) const;  // -1: to the end
    void Remove(int32 pos, int32 count);
    void Insert(const PMString& s, int32 pos);
    void ToLower();
    void ToUpper();
    bool Contains(const PMString& s) const { return IndexOfString(s) >= 0; }

    // Case-sensitive unless caseSensitive is false. The two option flags of the host's
    // comparison, both off, mean an exact comparison.
    bool IsEqual(const PMString& s, bool caseSensitive = true) const;
    int32 Compare(bool caseSensitive, const PMString& s) const;

    // Number parsing as the host does it: leading white space skipped, optional sign,
    // digits; anything else ends the number. *ok (when given) tells whether a number was read.
    int32 GetAsNumber(bool* ok = nullptr) const;
    double GetAsDouble(bool* ok = nullptr) const;

    // Translation from the plug-ins' string tables by the session's UI language.
    // SetTranslatable(false) also marks the text as data (a title, a name, a number): widgets
    // show it as it is even when it happens to spell a translation key.
    void SetTranslatable(bool t) {
        fTranslatable = t;
        fData = !t;
    }
    bool IsTranslatable() const { return fTranslatable; }
    bool IsData() const { return fData; }
    // Replaces the text with its translation when it is a known key; a text without an
    // entry stays as it is. Afterwards the string is no longer translatable.
    void Translate();
    // Replaces ^1 ... ^9 by the given texts (as the host's string parameter replacement).
    void ReplaceStringParameters(const std::vector<PMString>& params);

    friend bool operator==(const PMString& a, const PMString& b) { return a.fText == b.fText; }
    friend auto operator<=>(const PMString& a, const PMString& b) { return a.fText <=> b.fText; }

private:
    std::u16string fText;
    bool fTranslatable = false;
    bool fData = false;
};

namespace StringUtils {
// UTF-8 bytes to wide text; invalid sequences become U+FFFD.
WideString ConvertUTF8RangeToWideString(std::string_view utf8);
std::string ConvertWideStringToUTF8(const WideString& w);
// The one conversion between the host's UTF-16 text and UTF-8: a surrogate pair becomes one
// 4-byte character, a lone surrogate U+FFFD. With surrogateHalves both ways keep every code
// unit on its own in the UTF-8 form, surrogates included: the script engine's form of text.
std::u16string Utf8ToUtf16(std::string_view utf8, bool surrogateHalves = false);
std::string Utf16ToUtf8(std::u16string_view u16, bool surrogateHalves = false);
}  // namespace StringUtils
