// Project records from arbitrary "Projects.xml" bytes: nothing may crash, and what a
// record writes must read back as the same record.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "book/data/BookItem.h"
#include "book/data/PGXBookDataEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        PGXBookDataEnv::SetLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return 0;  // the parser stops at a zero byte
    TiXmlDocument doc;
    if (!ParseProjectXML(text, doc) || !doc.RootElement()) return 0;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("ProjectItem"); e;
         e = e->NextSiblingElement("ProjectItem")) {
        BookItem item(e);
        item.GetTolvaBookIDComponent(3);
        item.GetOrderQuantity();
        TiXmlDocument scratch;
        if (item.SaveToXML(scratch) != 0) std::abort();
        const std::string written = PrintProjectXML(scratch);
        TiXmlDocument back;
        if (!ParseProjectXML(written, back) || !back.RootElement()) std::abort();
        BookItem again(back.RootElement());
        if (again.GetBookMap() != item.GetBookMap() || again.GetProjectMap() != item.GetProjectMap()) std::abort();
    }
    return 0;
}
