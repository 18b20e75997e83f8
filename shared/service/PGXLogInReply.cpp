/*
 * Turns a log-in reply text into a PGXLogInReply: every field keeps its default (not well-formed,
 * no id, no error) unless the text parses as XML with a root element, and then the session id and
 * the first error's code and message are copied when they are present.
 */
#include "shared/service/PGXLogInReply.h"

#include <tinyxml.h>

#include "shared/XmlText.h"

PGXLogInReply PGXLogInReply::Parse(const std::string& xml) {
    PGXLogInReply r;
    // A reply with a zero byte inside would be cut there by the parser; refuse it instead.
    if (xml.find('\0') != std::string::npos) return r;
    TiXmlDocument doc;
    pgx::ParseXmlText(doc, xml, TIXML_ENCODING_UTF8);
    if (doc.Error() || !doc.RootElement()) return r;
    r.wellFormed = true;
    TiXmlHandle h(&doc);
    // TiXmlHandle yields null at any missing step, so a reply without api_session or id, or an id
    // without text, leaves sessionID empty.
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
