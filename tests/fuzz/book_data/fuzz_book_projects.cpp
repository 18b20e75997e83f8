// Project records from arbitrary "Projects.xml" bytes: nothing may crash, a record written
// once reads back as the same record, and writing that again gives the same bytes.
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
        TiXmlDocument scratch2;
        again.SaveToXML(scratch2);
        if (PrintProjectXML(scratch2) != written) std::abort();
        TiXmlDocument back2;
        if (!ParseProjectXML(written, back2)) std::abort();
        BookItem third(back2.RootElement());
        if (third.GetBookMap() != again.GetBookMap() || third.GetProjectMap() != again.GetProjectMap()) std::abort();
    }
    return 0;
}
