// Parsing XML text held in memory with TinyXML.
#pragma once

#include <tinyxml.h>

#include <string>

namespace pgx {

// The parser steps over a UTF-8 lead byte by the length the byte announces, also at the very
// end of the text, and so reads past the terminating zero (a reply cut inside a character).
// A few zero bytes after the end keep it inside the buffer. Returns what TiXmlDocument::Parse
// returns.
inline const char* ParseXmlText(TiXmlDocument& doc, const std::string& text, TiXmlEncoding encoding) {
    std::string padded = text;
    padded.append(4, '\0');
    return doc.Parse(padded.c_str(), nullptr, encoding);
}

}  // namespace pgx
