// The write-and-read-back check both plug-ins' fuzz targets make of "Projects.xml" records:
// nothing may crash, a record written once reads back as one that writes the same bytes.
#pragma once

#include <tinyxml.h>

#include <cstdlib>
#include <string>

#include "shared/ProjectItem.h"

namespace fuzzkit {

// For each "ProjectItem" of text (an Item read from it, written, read back as again): aborts
// when the written record does not read back or writes other bytes; then more(item, again,
// written) makes the plug-in's own further checks.
template <class Item, class More>
void ProjectRecordsRoundTrip(const std::string& text, More more) {
    if (text.find('\0') != std::string::npos) return;  // the parser stops at a zero byte
    TiXmlDocument doc;
    if (!ParseProjectXML(text, doc) || !doc.RootElement()) return;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("ProjectItem"); e;
         e = e->NextSiblingElement("ProjectItem")) {
        Item item(e);
        TiXmlDocument scratch;
        if (item.SaveToXML(scratch) != 0) std::abort();
        const std::string written = PrintProjectXML(scratch);
        TiXmlDocument back;
        if (!ParseProjectXML(written, back) || !back.RootElement()) std::abort();
        Item again(back.RootElement());
        TiXmlDocument scratch2;
        again.SaveToXML(scratch2);
        if (PrintProjectXML(scratch2) != written) std::abort();
        more(item, again, written);
    }
}

}  // namespace fuzzkit
