#include "PrintService.h"

#include <httplib.h>
#include <jansson.h>

#include <strings.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "endpoints/Endpoints.h"
#include "pgx_printservice_paths.h"

namespace printservice {

namespace {

// Per endpoint, Handle() drops the oldest recording once this many are held, so Requests() returns
// at most the last 200 while RequestCount() keeps counting all of them.
constexpr size_t kKeptRequestsPerEndpoint = 200;
constexpr size_t kKeptBodyBytes = 64 * 1024;
// The "Date" header of the bad_date switch.
constexpr char kNoDate[] = "sometime last week";

// Formats now plus skewSeconds as an HTTP date in GMT, with fixed English day and month names that
// do not depend on the locale; e.g. a skew of -3600 gives the time one hour ago. The gmtime_r
// fields index the name tables directly (tm_wday 0 is Sunday, tm_mon 0 is January).
std::string HttpDate(int64_t skewSeconds) {
    const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(skewSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Whole file with leading and trailing whitespace removed, e.g. "  2.3\r\n" gives "2.3"; a
// missing, unreadable or all-blank file gives an empty string.
std::string ReadTrimmed(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

// Paths come from build-time macros. Because folder stays empty, FindDownload() serves only the
// packed downloads and Start() creates no downloads directory.
Options Options::Defaults() {
    Options o;
    o.certFile = PGX_STANDIN_SERVER_CERT_FILE;
    o.keyFile = PGX_STANDIN_SERVER_KEY_FILE;
    o.caFile = PGX_STANDIN_CA_FILE;
    o.signingKeyFile = PGX_STANDIN_SIGNING_KEY_FILE;
    o.builtinDownloads = PGX_STANDIN_DOWNLOADS_DIR;
    return o;
}

FeedSettings FeedSettings::WallArt() {
    FeedSettings f;
    f.installerName = "Panelcraft_Setup.exe";
    f.dataArchiveName = "Tolva_Wall_Art_Data.zip";
    return f;
}

// Version files that are missing or blank keep the member defaults ("1" and "0"). A key that fails
// to load leaves the signer unloaded, and its signing calls then return empty text.
PrintService::PrintService(Options options) : fOptions(std::move(options)) {
    fSigner.Load(fOptions.signingKeyFile);
    const std::string v = ReadTrimmed(fOptions.builtinDownloads / "data-version.txt");
    if (!v.empty()) fDataVersion = v;
    const std::string w = ReadTrimmed(fOptions.builtinDownloads / "wallart-data-version.txt");
    if (!w.empty()) fWallArtDataVersion = w;
}

PrintService::~PrintService() { Stop(); }

std::string PrintService::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(fPort); }

bool PrintService::Start() {
    // A second Start() while a server exists does nothing and reports failure; Stop() resets the
    // server, so Start() may run again afterwards.
    if (fServer) return false;
    auto server = std::make_unique<httplib::SSLServer>(fOptions.certFile.c_str(), fOptions.keyFile.c_str());
    if (!server->is_valid()) return false;
    fServer = std::move(server);
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Cleared so that the delays and stalls of a restarted service are not cut short by an
        // earlier Stop().
        fStopping = false;
    }
    if (!fOptions.folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(fOptions.folder / "downloads", ec);
    }
    fServer->set_keep_alive_max_count(100);
    // Replies go out at once (no waiting on the client's delayed ACK between header and body).
    fServer->set_tcp_nodelay(true);
    // Bodies are held in memory up to 256 MiB; only the streaming reference upload under
    // "/raw/" (written to disk as it arrives) takes more.
    constexpr uint64_t kHeldBodyLimit = 256ull * 1024 * 1024;
    // The library limit is set far above kHeldBodyLimit, so only the pre-routing check below
    // decides, and "/raw/" uploads pass at any size.
    fServer->set_payload_max_length(static_cast<size_t>(64ull * 1024 * 1024 * 1024));
    fServer->set_pre_routing_handler([kHeldBodyLimit](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/raw/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
        const uint64_t length = req.get_header_value<uint64_t>("Content-Length");
        // A request without Content-Length reads as 0 and passes. Any Transfer-Encoding gets 411
        // and an oversized length gets 413, both before any handler runs or anything is recorded.
        if (length > kHeldBodyLimit || req.has_header("Transfer-Encoding")) {
            res.status = length > kHeldBodyLimit ? 413 : 411;
            res.set_content("body too large or without a length\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Routes are added before binding, so no request can reach a path that is not yet registered.
    RegisterAll();
    if (fOptions.port > 0) {
        // A fixed port either binds or yields -1; bind_to_any_port returns the chosen port or -1.
        fPort = fServer->bind_to_port("127.0.0.1", fOptions.port) ? fOptions.port : -1;
    } else {
        fPort = fServer->bind_to_any_port("127.0.0.1");
    }
    if (fPort <= 0) {
        // On failure the server is dropped and Port() reads 0, which leaves the object ready for
        // another Start().
        fServer.reset();
        fPort = 0;
        return false;
    }
    // The socket listens from here on; connections wait in its backlog until the loop runs.
    // Start returns once the loop runs, so that a Stop right after it is never missed.
    fListenEnded = false;
    fThread = std::thread([this] {
        fServer->listen_after_bind();
        // Also set when listening ends at once, so the wait below does not spin forever on a loop
        // that never runs.
        fListenEnded = true;
    });
    while (!fServer->is_running() && !fListenEnded) std::this_thread::yield();
    return true;
}

// May run more than once (the destructor calls it too); later calls find no thread and no server.
// fStopping is set under fMutex before the notify, so a waiter checking its predicate cannot miss
// it. Waiting delays then answer 503 and stalls close their connection, which lets the workers
// finish before the join.
void PrintService::Stop() {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    fWake.notify_all();
    if (fServer) fServer->stop();
    if (fThread.joinable()) fThread.join();
    fServer.reset();
}

void PrintService::RegisterAll() {
    // The library tries routes in the order they were added, so patterns registered here win over
    // the download pattern added last.
    RegisterControlEndpoints(*this);
    RegisterUpdateEndpoints(*this);
    RegisterNoticeEndpoints(*this);
    RegisterLogInEndpoints(*this);
    RegisterBookEndpoints(*this);
    RegisterUploadEndpoints(*this);
    RegisterPriceEndpoints(*this);
    RegisterWallArtEndpoints(*this);
    RegisterDownloadEndpoints(*this);  // last: its pattern takes every "/downloads/..." left
}

void PrintService::SetMisbehaviour(const std::string& endpoint, const Misbehaviour& m) {
    std::lock_guard<std::mutex> lock(fMutex);
    // Replaces any earlier switch of the same name, including its remaining count.
    fMisbehaviour[endpoint] = m;
}

void PrintService::ClearMisbehaviour(const std::string& endpoint) {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (endpoint.empty()) {
            fMisbehaviour.clear();
        } else {
            fMisbehaviour.erase(endpoint);
        }
    }
    // Otherwise a reply already hanging under a cleared switch would never end. This also ends the
    // stalls of endpoints whose switch stays set.
    ReleaseStalls();
}

void PrintService::ReleaseStalls() {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Each stall remembers the generation it began in. Bumping the generation wakes every
        // current stall, while a stall that begins afterwards captures the new value and keeps
        // hanging.
        ++fReleaseGeneration;
    }
    fWake.notify_all();
}

void PrintService::SetFeed(const FeedSettings& f) {
    std::lock_guard<std::mutex> lock(fMutex);
    fFeed = f;
}

FeedSettings PrintService::Feed() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fFeed;
}

void PrintService::SetWallArtFeed(const FeedSettings& f) {
    std::lock_guard<std::mutex> lock(fMutex);
    fWallArtFeed = f;
}

FeedSettings PrintService::WallArtFeed() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fWallArtFeed;
}

// Each "misbehave" entry is turned back into compact JSON and parsed by Misbehaviour::FromJSON.
// One bad entry makes the result false, but the other entries and both feeds are still applied.
// Feeds are read, changed and written back, so keys that are absent or of the wrong JSON type keep
// their current values.
bool PrintService::ApplyConfigJSON(const std::string& json) {
    json_error_t err;
    json_t* root = json_loadb(json.data(), json.size(), 0, &err);
    if (!root || !json_is_object(root)) {
        // json_decref accepts null, so a parse failure and a non-object share this path.
        json_decref(root);
        return false;
    }
    bool ok = true;
    if (json_t* mis = json_object_get(root, "misbehave"); json_is_object(mis)) {
        const char* key;
        json_t* value;
        json_object_foreach(mis, key, value) {
            char* text = json_dumps(value, JSON_COMPACT);
            auto m = text ? Misbehaviour::FromJSON(text) : std::nullopt;
            std::free(text);
            if (m) {
                SetMisbehaviour(key, *m);
            } else {
                ok = false;
            }
        }
    }
    // Both feeds take the same keys.
    auto readFeed = [](json_t* feed, FeedSettings& f) {
        auto text = [&](const char* key, std::string& field) {
            if (json_t* v = json_object_get(feed, key); json_is_string(v)) field = json_string_value(v);
        };
        auto flag = [&](const char* key, bool& field) {
            if (json_t* v = json_object_get(feed, key); json_is_boolean(v)) field = json_is_true(v);
        };
        text("plugin_version", f.pluginVersion);
        text("minimum_version", f.minimumVersion);
        text("installer_name", f.installerName);
        text("data_archive_name", f.dataArchiveName);
        text("raw", f.rawFeed);
        text("raw_volume_prices", f.rawVolumePrices);
        flag("eol", f.endOfLife);
        flag("eol_shared_only", f.endOfLifeSharedOnly);
        flag("alt", f.withAlt);
    };
    if (json_t* feed = json_object_get(root, "feed"); json_is_object(feed)) {
        FeedSettings f = Feed();
        readFeed(feed, f);
        SetFeed(f);
    }
    if (json_t* feed = json_object_get(root, "wallart_feed"); json_is_object(feed)) {
        FeedSettings f = WallArtFeed();
        readFeed(feed, f);
        SetWallArtFeed(f);
    }
    json_decref(root);
    return ok;
}

int PrintService::RequestCount(const std::string& endpoint) const {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fCounts.find(endpoint);
    return it == fCounts.end() ? 0 : it->second;
}

std::vector<RecordedRequest> PrintService::Requests(const std::string& endpoint) const {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fRequests.find(endpoint);
    // Returns a copy, so the caller can read it while requests keep arriving.
    return it == fRequests.end() ? std::vector<RecordedRequest>{} : it->second;
}

std::vector<std::string> PrintService::Notices() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fNotices;
}

void PrintService::StoreNotice(std::string batch) {
    std::lock_guard<std::mutex> lock(fMutex);
    fNotices.push_back(std::move(batch));
}

bool PrintService::FindDownload(const std::string& name, std::filesystem::path& out) const {
    // Names containing '/' are refused, as are "." and "..". The service folder is tried first, so
    // a file there shadows a packed file of the same name; an error from is_regular_file counts as
    // not found.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    std::error_code ec;
    if (!fOptions.folder.empty()) {
        const auto p = fOptions.folder / "downloads" / name;
        if (std::filesystem::is_regular_file(p, ec)) {
            out = p;
            return true;
        }
    }
    const auto p = fOptions.builtinDownloads / name;
    if (std::filesystem::is_regular_file(p, ec)) {
        out = p;
        return true;
    }
    return false;
}

void PrintService::Add(const std::string& method, const std::string& pattern, const std::string& endpoint,
                       EndpointHandler handler) {
    // A fixed name becomes a namer that ignores the request.
    Add(method, pattern, [endpoint](const httplib::Request&) { return endpoint; }, std::move(handler));
}

void PrintService::Add(const std::string& method, const std::string& pattern, EndpointNamer namer,
                       EndpointHandler handler) {
    auto h = [this, namer = std::move(namer), handler = std::move(handler)](const httplib::Request& req,
                                                                              httplib::Response& res) {
        Handle(namer(req), handler, req, res);
    };
    // A method other than these five registers nothing.
    if (method == "GET") {
        fServer->Get(pattern, h);
    } else if (method == "POST") {
        fServer->Post(pattern, h);
    } else if (method == "PUT") {
        fServer->Put(pattern, h);
    } else if (method == "DELETE") {
        fServer->Delete(pattern, h);
    } else if (method == "PATCH") {
        fServer->Patch(pattern, h);
    }
}

// Returns a copy and uses up one count. With times 2, the first two calls return the switch (times
// 2, then 1) and the second call erases it, so the third returns a default Misbehaviour. A switch
// with times 0 or below never expires.
Misbehaviour PrintService::TakeMisbehaviour(const std::string& endpoint) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fMisbehaviour.find(endpoint);
    if (it == fMisbehaviour.end()) return {};
    Misbehaviour m = it->second;
    if (it->second.times > 0 && --it->second.times == 0) fMisbehaviour.erase(it);
    return m;
}

bool PrintService::WaitUnlessStopped(int64_t ms) {
    std::unique_lock<std::mutex> lock(fMutex);
    // With a predicate, wait_for returns whether fStopping is set, so the result is true only when
    // the full time passed without a Stop().
    return !fWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return fStopping; });
}

void PrintService::StallUntilReleased() {
    std::unique_lock<std::mutex> lock(fMutex);
    const uint64_t generation = fReleaseGeneration;
    // Also returns on Stop(), so stopping never waits on a stalled reply.
    fWake.wait(lock, [&] { return fStopping || fReleaseGeneration != generation; });
}

void PrintService::Handle(const std::string& endpoint, const EndpointHandler& handler, const httplib::Request& req,
                          httplib::Response& res) {
    // Taken before recording, so each request uses up one count of a limited switch even if Stop()
    // then cuts its delay.
    const Misbehaviour m = TakeMisbehaviour(endpoint);
    {
        // Bodies are kept up to a bound (part uploads are megabytes each).
        RecordedRequest r{req.method, req.path, req.target, {}, req.body.substr(0, kKeptBodyBytes)};
        for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
        std::lock_guard<std::mutex> lock(fMutex);
        // Numbers and counts are given under the lock, so seq follows the order in which requests
        // reach this point across all endpoints.
        r.seq = ++fSeq;
        r.clientPort = req.remote_port;
        ++fCounts[endpoint];
        auto& list = fRequests[endpoint];
        if (list.size() >= kKeptRequestsPerEndpoint) list.erase(list.begin());
        list.push_back(std::move(r));
    }
    // A delay cut short by Stop() answers 503 without running the handler; the request stays
    // recorded.
    if (m.delayMs > 0 && !WaitUnlessStopped(m.delayMs)) {
        res.status = 503;
        return;
    }
    Reply reply = handler(Call{req, *this, m, endpoint});
    // Overrides apply in this order: status, then emptying, then the malformed cut. With both body
    // switches set, the body is only the appended bytes.
    if (m.status != 0) reply.status = m.status;
    if (m.emptyBody) reply.body.clear();
    // Keeps the first half of the body (integer division, e.g. 7 of 15 bytes) and appends a fixed
    // run of bytes.
    if (m.malformedBody) reply.body = reply.body.substr(0, reply.body.size() / 2) + "<\x01\xff{[\"";
    res.status = reply.status;
    // An endpoint may send its own "Date" (its service clock); "no_date" drops it as well.
    bool ownDate = false;
    for (const auto& [k, v] : reply.headers) {
        const bool isDate = strcasecmp(k.c_str(), "Date") == 0;
        if (isDate && m.noDate) continue;
        ownDate = ownDate || isDate;
        // The handler's own Date is kept, replaced by kNoDate under bad_date, or dropped under
        // no_date; other headers pass through as given.
        res.set_header(k, isDate && m.badDate ? kNoDate : v);
    }
    // Without a Date of its own, the reply gets the current time shifted by dateSkewSeconds, or
    // kNoDate under bad_date, or no Date at all under no_date.
    if (!m.noDate && !ownDate)
        res.set_header("Date", m.badDate ? std::string(kNoDate) : HttpDate(m.dateSkewSeconds));

    // stall_after wins when both cuts are set. A negative value means off, so with both negative
    // the whole body is sent normally.
    const int64_t cut = m.stallAfter >= 0 ? m.stallAfter : m.closeAfter;
    if (cut < 0) {
        res.set_content(reply.body, reply.contentType);
        return;
    }
    const bool stall = m.stallAfter >= 0;
    // Held in a shared_ptr because the provider runs after Handle() returns.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    // The full length is still declared, so the client gets fewer bytes than promised. With a
    // 1000-byte body and a cut of 300, the first call writes 300 bytes; the call at offset 300
    // returns false (after stalling, if asked) and the connection closes. A cut at or beyond the
    // size sends everything.
    res.set_content_provider(
        body->size(), reply.contentType,
        [this, body, cut, stall](size_t offset, size_t length, httplib::DataSink& sink) {
            const size_t limit = static_cast<size_t>(cut);
            if (offset < limit && offset < body->size()) {
                const size_t n = std::min({length, limit - offset, body->size() - offset});
                return sink.write(body->data() + offset, n);
            }
            if (offset >= body->size()) return true;
            if (stall) StallUntilReleased();
            return false;  // the connection is closed with the body unfinished
        });
}

}  // namespace printservice
