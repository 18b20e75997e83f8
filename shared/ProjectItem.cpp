/*
 * Holds a project's data as a map from element names to texts and moves it to and from XML.
 * ReadProjectMap and WriteProjectMap copy the map from and to the children of a ProjectData
 * element, and PrintProjectXML and ParseProjectXML turn the document into text and back. A new
 * item gets an empty name and an ID and creation date from the services' callbacks; a loaded
 * element's data then overrides these key by key. The printer writes each value so that the
 * parser, with white space kept, reads it back unchanged.
 */
#include "shared/ProjectItem.h"

#include <tinyxml.h>

#include "shared/XmlText.h"

// Only a pointer to services is stored, so the services object must outlive the item.
ProjectItem::ProjectItem(const TiXmlElement* element, const ProjectItemServices& services)
    : fServices(&services) {
    Init(element);
}

void ProjectItem::Init(const TiXmlElement* element) {
    fInitialized = false;
    fProjectMap["ProjectName"] = "";
    fProjectMap["ProjectID"] = fServices->createUUID ? fServices->createUUID() : std::string();
    fProjectMap["CreationDate"] = fServices->nowISO8601 ? fServices->nowISO8601() : std::string();
    if (element) {
        // Keys absent from the loaded data keep the defaults above, so a file without a ProjectID
        // still gets a fresh one.
        LoadFromXML(element);
    } else {
        fInitialized = true;
    }
}

int ProjectItem::LoadFromXML(const TiXmlElement* element) {
    fInitialized = false;
    if (element) ReadProjectMap(element->FirstChildElement("ProjectData"), fProjectMap);
    fInitialized = true;
    return 0;
}

int ProjectItem::SaveToXML(TiXmlDocument& doc) const {
    // Clear drops whatever the document held, so the output is only the declaration and this item.
    doc.Clear();
    // Nodes made with new are owned by the node LinkEndChild links them to and are deleted with
    // the document.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* item = new TiXmlElement("ProjectItem");
    doc.LinkEndChild(item);
    auto* data = new TiXmlElement("ProjectData");
    item->LinkEndChild(data);
    WriteProjectMap(fProjectMap, *data);
    return 0;
}

std::string ProjectItem::GetProjectID() const {
    auto it = fProjectMap.find("ProjectID");
    return it == fProjectMap.end() ? std::string() : it->second;
}

std::string ProjectItem::GetCreationDate() const {
    auto it = fProjectMap.find("CreationDate");
    return it == fProjectMap.end() ? std::string() : it->second;
}

void ProjectItem::SetCreationDate(const std::string& date) { fProjectMap["CreationDate"] = date; }

void ReadProjectMap(const TiXmlElement* parent, ProjectItemMap& map) {
    if (!parent) return;
    for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* text = e->GetText();
        // A repeated element name keeps the last text; an element without text, or whose first
        // child is not text, maps to the empty text.
        map[e->ValueStr()] = text ? text : "";
    }
}

void WriteProjectMap(const ProjectItemMap& map, TiXmlElement& parent) {
    for (const auto& [key, value] : map) {
        auto* e = new TiXmlElement(key);
        // Each value gets a text node even when empty, which PrintNode writes as an empty pair of
        // tags rather than "/>".
        e->LinkEndChild(new TiXmlText(value));
        parent.LinkEndChild(e);
    }
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t UTF8SequenceLength(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    // The second byte's range narrows for E0, ED, F0 and F4 so that overlong forms, surrogates and
    // code points above U+10FFFF give 0; e.g. ED A0 80 fails because A0 is above 9F.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        // Only the first continuation byte has the narrowed range; the later ones may be any of 80
        // to BF.
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

// Text as the XML library writes it, with two differences that make every value read back
// as written: control characters go as character references (older files wrote TAB the
// same way), and bytes that are not UTF-8 become U+FFFD instead of swallowing the markup
// after them when the file is read.
void EncodeText(const std::string& s, std::string& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t n = UTF8SequenceLength(s, i);
            if (n == 0) {
                // A bad lead or continuation byte becomes U+FFFD and only that one byte is
                // consumed, so the next byte starts a fresh check.
                out += "\xEF\xBF\xBD";
            } else {
                out.append(s, i, n);
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Example: a tab (9) becomes "&#x09;" and a newline (10) "&#x0A;".
                if (c < 32) {
                    out += "&#x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                    out += ';';
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

void PrintNode(const TiXmlNode* node, int depth, std::string& out) {
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    if (const TiXmlDeclaration* d = node->ToDeclaration()) {
        out += "<?xml ";
        if (*d->Version()) out += std::string("version=\"") + d->Version() + "\" ";
        if (*d->Encoding()) out += std::string("encoding=\"") + d->Encoding() + "\" ";
        if (*d->Standalone()) out += std::string("standalone=\"") + d->Standalone() + "\" ";
        out += "?>";
        return;
    }
    if (const TiXmlText* t = node->ToText()) {
        EncodeText(t->ValueStr(), out);
        return;
    }
    const TiXmlElement* e = node->ToElement();
    if (!e) return;  // comments and the like are not written
    out += indent;
    out += '<';
    out += e->ValueStr();
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        out += ' ';
        out += a->NameTStr();
        out += "=\"";
        EncodeText(a->ValueStr(), out);
        out += '"';
    }
    const TiXmlNode* first = e->FirstChild();
    if (!first) {
        out += " />";
    } else if (first == e->LastChild() && first->ToText()) {
        out += '>';
        const std::string& value = first->ValueStr();
        // The parser drops a text of white space only; such a value goes as CDATA.
        if (!value.empty() && value.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
            out += "<![CDATA[";
            out += value;
            out += "]]>";
        } else {
            EncodeText(value, out);
        }
        out += "</";
        out += e->ValueStr();
        out += '>';
    } else {
        out += '>';
        for (const TiXmlNode* c = first; c; c = c->NextSibling()) {
            // Other nodes are skipped before the newline, so they leave no empty line.
            if (!c->ToElement() && !c->ToText()) continue;
            out += '\n';
            PrintNode(c, depth + 1, out);
        }
        out += '\n';
        out += indent;
        out += "</";
        out += e->ValueStr();
        out += '>';
    }
}

}  // namespace

std::string PrintProjectXML(const TiXmlDocument& doc) {
    std::string out;
    for (const TiXmlNode* n = doc.FirstChild(); n; n = n->NextSibling()) {
        if (!n->ToElement() && !n->ToDeclaration()) continue;
        PrintNode(n, 0, out);
        out += '\n';
    }
    return out;
}

bool ParseProjectXML(const std::string& text, TiXmlDocument& doc) {
    const bool old = TiXmlBase::IsWhiteSpaceCondensed();
    // The condense setting is global to the library, so it is switched off for this parse only and
    // restored after; with it on, runs of white space inside values would shrink to one space.
    TiXmlBase::SetCondenseWhiteSpace(false);
    pgx::ParseXmlText(doc, text, TIXML_ENCODING_UTF8);
    TiXmlBase::SetCondenseWhiteSpace(old);
    return !doc.Error();
}
