// Project records from arbitrary "Projects.xml" bytes: nothing may crash, a record written
// once reads back as the same record, and writing that again gives the same bytes.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "book/data/BookItem.h"
#include "book/data/PGXBookDataEnv.h"
#include "tests/fuzz/ProjectRecordsRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        PGXBookDataEnv::SetLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzkit::ProjectRecordsRoundTrip<BookItem>(text, [](BookItem& item, const BookItem& again,
                                                        const std::string& written) {
        item.GetTolvaBookIDComponent(3);
        item.GetOrderQuantity();
        TiXmlDocument back;
        if (!ParseProjectXML(written, back)) std::abort();
        BookItem third(back.RootElement());
        if (third.GetBookMap() != again.GetBookMap() || third.GetProjectMap() != again.GetProjectMap()) std::abort();
    });
    return 0;
}
