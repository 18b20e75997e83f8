// A strict check that a text is a well-formed XML 1.0 document, as a strict reader on the
// service's side would take it: UTF-8, every character and every character reference an XML
// character (so no control character but tab, line feed and carriage return, not even as
// "&#x01;"), only the five predefined entities, names and quotes where they belong, one root
// element and every element closed in order. Documents with a DOCTYPE are refused (neither of
// our files has one). The test library's XML reader forgives all of this, so it cannot say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

namespace strictxml {

// The XML 1.0 Char production: tab, LF, CR, and the ranges without other C0 controls, surrogates,
// U+FFFE and U+FFFF.
inline bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes text as UTF-8 into code points; false on a malformed sequence.
inline bool Decode(const std::string& text, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte fixes the count of continuation bytes: 0xxxxxxx needs none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three; anything else, such as a lone continuation byte or 0xF8,
        // is malformed.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Refuses a sequence that runs past the end of the text.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
        // The lead byte's payload bits, extended by six bits per continuation byte: C3 A9 gives
        // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) return false;
            c = (c << 6) | (n & 0x3Fu);
        }
        // Smallest code point for each length, so an overlong form such as C0 80 (which decodes to
        // 0) fails. Surrogates and values above U+10FFFF fail too.
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

class Reader {
public:
    explicit Reader(std::vector<uint32_t> text) : s(std::move(text)) {}

    bool Document(std::string& why) {
        // Every code point is checked once up front, so the parse below need not look at
        // characters again; p is then reset for parsing.
        for (; p < s.size(); ++p)
            if (!IsXmlChar(s[p])) return Fail(why, "a character that XML does not allow: U+" + Hex(s[p]));
        p = 0;
        // At the very start, "<?xml" is read as the declaration; only its target and closing "?>"
        // are checked.
        if (Starts("<?xml") && !Pi(why)) return false;
        if (!Misc(why)) return false;
        // Misc has already taken comments and processing instructions and failed on a DOCTYPE.
        // Text or any other "<!" here, such as CDATA, means there is no root.
        if (!Starts("<") || Starts("<!")) return Fail(why, "no root element");
        if (!Element(why)) return false;
        if (!Misc(why)) return false;
        // Only blanks, comments and processing instructions may follow the root.
        if (p != s.size()) return Fail(why, "text after the root element");
        return true;
    }

private:
    // Upper-case hex, padded to at least four digits: 0x1 gives "0001", while 0x1F600 stays
    // "1F600".
    static std::string Hex(uint32_t c) {
        const char* d = "0123456789ABCDEF";
        std::string h;
        do {
            h.insert(h.begin(), d[c & 0xF]);
            c >>= 4;
        } while (c);
        while (h.size() < 4) h.insert(h.begin(), '0');
        return h;
    }
    bool Fail(std::string& why, const std::string& what) {
        // The position counts code points, not bytes.
        why = what + " at character " + std::to_string(p);
        return false;
    }
    bool Starts(const char* lit) const {
        size_t q = p;
        for (; *lit; ++lit, ++q)
            if (q >= s.size() || s[q] != static_cast<unsigned char>(*lit)) return false;
        return true;
    }
    // Moves p past lit only when all of it matches; otherwise p stays put.
    bool Skip(const char* lit) {
        if (!Starts(lit)) return false;
        while (*lit++) ++p;
        return true;
    }
    static bool Blank(uint32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }
    void Blanks() {
        while (p < s.size() && Blank(s[p])) ++p;
    }
    // The NameStartChar ranges of XML 1.0 fifth edition; NameChar adds digits, '-', '.', U+00B7
    // and the combining ranges.
    static bool NameStart(uint32_t c) {
        return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
               (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
               (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
               (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    }
    static bool NameChar(uint32_t c) {
        return NameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
               (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    }
    bool Name(std::vector<uint32_t>& name) {
        name.clear();
        // Leaves p unmoved when no name starts here, so callers can fail at the right position.
        if (p >= s.size() || !NameStart(s[p])) return false;
        while (p < s.size() && NameChar(s[p])) name.push_back(s[p++]);
        return true;
    }
    // "&...;" at p: a predefined entity or a reference to an XML character.
    bool Reference(std::string& why) {
        // Steps past the '&'.
        ++p;
        if (Skip("#x")) {
            uint32_t c = 0;
            size_t digits = 0;
            for (; p < s.size() && s[p] != ';'; ++p, ++digits) {
                const uint32_t d = s[p];
                const int v = d >= '0' && d <= '9'   ? int(d - '0')
                              : d >= 'a' && d <= 'f' ? int(d - 'a' + 10)
                              : d >= 'A' && d <= 'F' ? int(d - 'A' + 10)
                                                     : -1;
                // Stops before c could overflow: any value above 0x10FFFF is already invalid, and
                // 0x10FFFF * 16 + 15 still fits in 32 bits.
                if (v < 0 || c > 0x10FFFF) return Fail(why, "a malformed character reference");
                c = c * 16 + static_cast<uint32_t>(v);
            }
            // Needs at least one digit and the closing ';': "&#x;" and "&#x41" both fail. "&#x41;"
            // gives 0x41.
            if (!digits || !Skip(";")) return Fail(why, "a malformed character reference");
            if (!IsXmlChar(c))
                return Fail(why, "a reference to a character that XML does not allow: U+" + Hex(c));
            return true;
        }
        if (Skip("#")) {
            uint32_t c = 0;
            size_t digits = 0;
            // Decimal form, such as "&#65;". A stray character stops the digits and then fails the
            // ';' check.
            for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p, ++digits) {
                if (c > 0x10FFFF) return Fail(why, "a malformed character reference");
                c = c * 10 + (s[p] - '0');
            }
            if (!digits || !Skip(";")) return Fail(why, "a malformed character reference");
            // "&#1;" is well formed as text but names U+0001, so it fails here.
            if (!IsXmlChar(c))
                return Fail(why, "a reference to a character that XML does not allow: U+" + Hex(c));
            return true;
        }
        for (const char* e : {"amp;", "lt;", "gt;", "quot;", "apos;"})
            if (Skip(e)) return true;
        // Any other name, even one a DOCTYPE could declare, is refused.
        return Fail(why, "an undeclared entity or a lone '&'");
    }
    bool Comment(std::string& why) {
        // Steps past "<!--".
        p += 4;
        for (; p < s.size(); ++p) {
            // XML forbids "--" inside a comment except as part of the closing "-->".
            if (Starts("--")) {
                if (Skip("-->")) return true;
                return Fail(why, "\"--\" inside a comment");
            }
        }
        return Fail(why, "an unclosed comment");
    }
    bool Pi(std::string& why) {
        // Steps past "<?"; the target name must follow at once, and the body runs to the first
        // "?>".
        p += 2;
        std::vector<uint32_t> target;
        if (!Name(target)) return Fail(why, "a processing instruction without a target");
        for (; p < s.size(); ++p)
            if (Skip("?>")) return true;
        return Fail(why, "an unclosed processing instruction");
    }
    bool Misc(std::string& why) {
        for (;;) {
            Blanks();
            if (Starts("<!--")) {
                if (!Comment(why)) return false;
            } else if (Starts("<?")) {
                // "<?xml-stylesheet" is an ordinary processing instruction; only "<?xml" followed
                // by a blank or '?' is a declaration, and that is allowed only at the very start.
                if (Starts("<?xml") && (p + 5 < s.size() && (Blank(s[p + 5]) || s[p + 5] == '?')))
                    return Fail(why, "an XML declaration that is not at the start");
                if (!Pi(why)) return false;
            } else if (Starts("<!DOCTYPE")) {
                return Fail(why, "a DOCTYPE (not expected here)");
            } else {
                return true;
            }
        }
    }
    bool Element(std::string& why) {
        // A stack of open element names replaces recursion, so deep nesting cannot exhaust the
        // call stack.
        std::vector<std::vector<uint32_t>> open;
        for (;;) {
            // At '<' of a start tag.
            ++p;
            std::vector<uint32_t> name;
            if (!Name(name)) return Fail(why, "a tag without a name");
            std::vector<std::vector<uint32_t>> attrs;
            for (;;) {
                // Records p so that an attribute straight after a quote or the tag name is caught:
                // "<a b='1'c='2'>" fails here.
                const size_t before = p;
                Blanks();
                if (Skip("/>")) break;
                if (Skip(">")) {
                    // Only a start tag with '>' opens an element; "/>" closes it at once, so a
                    // root "<r/>" ends the parse at the empty-stack check.
                    open.push_back(name);
                    break;
                }
                if (p == before) return Fail(why, "no blank before an attribute");
                std::vector<uint32_t> attr;
                if (!Name(attr)) return Fail(why, "a malformed attribute");
                // Names are compared by exact code points, so "x" and "X" count as different
                // attributes.
                for (const auto& a : attrs)
                    if (a == attr) return Fail(why, "an attribute given twice");
                attrs.push_back(attr);
                Blanks();
                if (!Skip("=")) return Fail(why, "an attribute without '='");
                Blanks();
                if (p >= s.size() || (s[p] != '"' && s[p] != '\''))
                    return Fail(why, "an attribute value without quotes");
                // The value ends at the same kind of quote that opened it, so "a='say \"hi\"'" is
                // fine.
                const uint32_t quote = s[p++];
                while (p < s.size() && s[p] != quote) {
                    if (s[p] == '<') return Fail(why, "'<' in an attribute value");
                    if (s[p] == '&') {
                        if (!Reference(why)) return false;
                    } else {
                        ++p;
                    }
                }
                if (p >= s.size()) return Fail(why, "an unclosed attribute value");
                ++p;
            }
            // Content until the next start tag, or until every open element is closed.
            for (;;) {
                // Reached when the last open element closes, or at once after a self-closing root.
                if (open.empty()) return true;
                if (p >= s.size()) return Fail(why, "an element that is never closed");
                if (Starts("</")) {
                    p += 2;
                    std::vector<uint32_t> end;
                    // An end tag must close the innermost open element: in "<a><b></a>", "</a>"
                    // fails because b is still open.
                    if (!Name(end) || end != open.back()) return Fail(why, "an end tag that does not match");
                    Blanks();
                    if (!Skip(">")) return Fail(why, "a malformed end tag");
                    open.pop_back();
                } else if (Starts("<!--")) {
                    if (!Comment(why)) return false;
                } else if (Starts("<![CDATA[")) {
                    // Skips CDATA content up to and including "]]>"; an unclosed section runs to
                    // the end and then fails as an element never closed.
                    p += 9;
                    while (p < s.size() && !Skip("]]>")) ++p;
                } else if (Starts("<?")) {
                    if (!Pi(why)) return false;
                } else if (Starts("<")) {
                    // Leaves p on the '<' for the outer loop, which reads the child's start tag.
                    break;  // a child element
                } else if (s[p] == '&') {
                    if (!Reference(why)) return false;
                } else if (Starts("]]>")) {
                    // Outside a CDATA section, character data may not contain "]]>".
                    return Fail(why, "\"]]>\" in text");
                } else {
                    ++p;
                }
            }
        }
    }

    std::vector<uint32_t> s;
    // Index into s of the next code point to read.
    size_t p = 0;
};

}  // namespace strictxml

// True when bytes are a well-formed XML 1.0 document; otherwise false, with why it is not.
inline bool StrictWellFormedXml(const std::string& bytes, std::string* why = nullptr) {
    std::vector<uint32_t> text;
    std::string reason;
    bool ok = strictxml::Decode(bytes, text);
    if (!ok) {
        reason = "not UTF-8";
    } else {
        // A byte order mark decodes to U+FEFF and is not part of the document, so it is dropped
        // before parsing.
        if (!text.empty() && text.front() == 0xFEFF) text.erase(text.begin());
        ok = strictxml::Reader(std::move(text)).Document(reason);
    }
    // On success reason is still empty, so *why is cleared.
    if (why) *why = reason;
    return ok;
}

}  // namespace testsupport
