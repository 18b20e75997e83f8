// Input byte 0 chooses: even, the rest is an update feed the handler reads from its cache
// (platform entry, versions, URLs, end-of-life texts); odd, the rest is a data archive that
// is unpacked into a staging folder, which nothing may leave.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "book/service/PGXUpdateHandler.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

// Made once and never destroyed, so the clean-up at exit can still name it.
const fs::path& Root() {
    static const fs::path& root = *[] {
        std::string tmpl = (fs::temp_directory_path() / "pgx-fuzz-update.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        auto* path = new fs::path(tmpl);
        // The folder goes when the run ends, so fuzzing leaves nothing behind.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Root(), ec);
        });
        return path;
    }();
    return root;
}

void Write(const fs::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Feed(const uint8_t* data, size_t size) {
    const fs::path support = Root() / "support";
    fs::create_directories(support);
    Write(support / "Last Update Check.xml", data, size);
    Write(support / "Last Volume Prices.xml", reinterpret_cast<const uint8_t*>("<VolumePrices><USD/></VolumePrices>"), 35);
    PGXUpdateEnv env;
    env.supportFolder = [support](std::string& p) {
        p = support.string();
        return 0;
    };
    env.updaterLogValid = [] { return false; };  // the cached copy counts as fresh: no network
    env.bookData = [](PGXUpdateURLs&) { return true; };
    env.runningVersion = [] { return std::string("2.10.7.0d5"); };
    env.uiLanguageId = [] { return 3; };
    PGXUpdateHandler h(env);
    if (h.IsValid()) {
        h.GetUpdateTypeByVersionNumbers(h.GetAvailableVersion(), h.GetMinimumVersion());
        bool eol = false;
        std::string message;
        h.GetIsPluginEOL(eol, message);
    }
}

void Archive(const uint8_t* data, size_t size) {
    const fs::path zip = Root() / "archive.zip";
    const fs::path staging = Root() / "box" / "staging";
    fs::remove_all(Root() / "box");
    fs::create_directories(staging);
    Write(zip, data, size);
    std::string err;
    platform::UnzipToFolder(zip, staging, &err, platform::UnzipLimits{64, 1 << 20});
    // Nothing may appear beside the staging folder.
    for (const auto& e : fs::directory_iterator(Root() / "box")) {
        if (e.path() != staging) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        Feed(data + 1, size - 1);
    } else {
        Archive(data + 1, size - 1);
    }
    return 0;
}
