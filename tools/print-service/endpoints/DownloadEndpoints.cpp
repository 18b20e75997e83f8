// Downloadable files under "/downloads/<name>": the data archive, the plug-in installer and
// anything a test puts into <folder>/downloads. "<name>_unlock" is the file's signed
// companion: served from a file of that name when there is one, otherwise signed on the fly.
// The endpoint name of a request is the file name (for example "Tolva_Data.zip_unlock").
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../PrintService.h"
#include "platform/Platform.h"
#include "Endpoints.h"

namespace printservice {

namespace {

constexpr const char* kUnlock = "_unlock";
const char kInstallerStandIn[] = "Installer stand-in: this file is handed to the desktop opener.\n";

bool ReadAll(const std::filesystem::path& p, std::string& out) {
    return platform::ReadFileBytes(p, out);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The bytes of a download by name; installers that nobody provided are made up.
bool Content(const PrintService& service, const std::string& name, std::string& out) {
    std::filesystem::path p;
    if (service.FindDownload(name, p)) return ReadAll(p, out);
    const bool announced = name == service.Feed().installerName || name == service.WallArtFeed().installerName;
    if (announced && (EndsWith(name, ".exe") || EndsWith(name, ".EXE"))) {
        out = kInstallerStandIn;
        return true;
    }
    return false;
}

Reply Serve(const Call& c) {
    const std::string name = c.endpoint;
    std::string bytes;
    if (EndsWith(name, kUnlock)) {
        const std::string target = name.substr(0, name.size() - std::char_traits<char>::length(kUnlock));
        // A companion file is used only when it lies beside the file it belongs to.
        std::filesystem::path targetPath;
        if (!c.misbehaviour.wrongSignature && c.service.FindDownload(target, targetPath)) {
            const auto stored = targetPath.parent_path() / name;
            std::error_code ec;
            if (std::filesystem::is_regular_file(stored, ec) && ReadAll(stored, bytes)) {
                return Reply{200, bytes, "application/octet-stream", {}};
            }
        }
        std::string content;
        if (!Content(c.service, target, content)) return Reply{404, "not found", "text/plain", {}};
        std::string digest = DigestText(content);
        if (c.misbehaviour.wrongSignature) digest[0] = digest[0] == '0' ? '1' : '0';  // a valid block, wrong text
        const std::string companion = c.service.GetSigner().SignMessageHex(digest);
        if (companion.empty()) return Reply{500, "no signing key", "text/plain", {}};
        return Reply{200, companion, "application/octet-stream", {}};
    }
    if (!Content(c.service, name, bytes)) return Reply{404, "not found", "text/plain", {}};
    return Reply{200, std::move(bytes), "application/octet-stream", {}};
}

}  // namespace

void RegisterDownloadEndpoints(PrintService& service) {
    service.Add(
        "GET", R"(/downloads/(?:[^/]+/)*([^/]+))",
        [](const httplib::Request& req) { return req.matches.size() > 1 ? req.matches[1].str() : std::string(); },
        &Serve);
}

}  // namespace printservice
