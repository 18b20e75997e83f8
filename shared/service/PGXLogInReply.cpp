#include "shared/service/PGXLogInReply.h"

#include <tinyxml.h>

PGXLogInReply PGXLogInReply::Parse(const std::string& xml) {
    PGXLogInReply r;
    TiXmlDocument doc;
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // A reply with a zero byte inside is cut there by the parser; refuse it instead.
    if (doc.Error() || !doc.RootElement() || xml.find('\0') != std::string::npos) return r;
    r.wellFormed = true;
    TiXmlHandle h(&doc);
    if (const TiXmlElement* id = h.FirstChildElement("api_session").FirstChildElement("id").ToElement()) {
        if (const char* t = id->GetText()) r.sessionID = t;
    }
    if (const TiXmlElement* err = h.FirstChildElement("errors").FirstChildElement("error").ToElement()) {
        r.hasError = true;
        if (const char* c = err->Attribute("code")) {
            r.hasCode = true;
            r.code = c;
        }
        if (const TiXmlElement* m = err->FirstChildElement("message")) {
            if (const char* t = m->GetText()) {
                r.hasMessage = true;
                r.message = t;
            }
        }
    }
    return r;
}
