// The product-table readers over arbitrary file text.
#include <cstdint>
#include <string>
#include <vector>

#include "book/data/PGXBookDataEnv.h"
#include "book/data/PGXProductTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer runs only on the first input, so the log sink is silenced once per
    // process.
    static const bool quiet = [] {
        PGXBookDataEnv::SetLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PGXCodeTextPair> names, values;
    std::vector<PGXPaperData> papers;
    // The same text goes to every reader; their results are not checked, so only crashes count
    // here.
    PGXTableText::ReadNameTable(text, names);
    PGXTableText::ReadCodeValueTable(text, values);
    PGXTableText::ReadPaperThicknessTable(text, papers);
    PGXCoverInfo info;
    // The cover info is loaded under the code "size", the same code that GetRowsForSizeCode looks
    // up below.
    info.LoadCoverInfoText("size", text, "fuzz");
    PGXCoverInfoRows rows;
    if (info.GetRowsForSizeCode(WideString("size"), rows) == 0) {
        for (const auto& r : rows) {
            // Each row read back must have a page range that is not inverted and nonzero
            // page-count modulus values.
            if (r.GetMinPages() > r.GetMaxPages() || r.GetUserPageCountModVal() == 0 || r.GetMfgPageCountModVal() == 0)
                __builtin_trap();
            // This exercises the check at the top end of the range.
            r.IsPageCountAllowed(r.GetMaxPages());
        }
    }
    return 0;
}
