// The local HTTPS stand-in of the print service. One object serves on 127.0.0.1 from a
// background thread; endpoint groups (endpoints/*.cpp) register their routes through Add(),
// which records each request and applies the endpoint's misbehaviour switches.
//
// Adding an endpoint group: write endpoints/<Group>Endpoints.cpp with a
// `void Register<Group>Endpoints(PrintService&)` that calls Add() for each route, declare it
// in endpoints/Endpoints.h, call it in PrintService::RegisterAll() and list the file in
// CMakeLists.txt. Per-group state lives in GroupState<T>("name").
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Misbehaviour.h"
#include "Signer.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace printservice {

struct Options {
    std::string certFile;        // server certificate (PEM)
    std::string keyFile;         // server key (PEM)
    std::string caFile;          // the test CA that signed the certificate
    std::string signingKeyFile;  // private key for "_unlock" companions
    // Files the service keeps; downloads are served from <folder>/downloads first, then from
    // builtinDownloads (the archive the build packed).
    std::filesystem::path folder;
    std::filesystem::path builtinDownloads;
    int port = 0;  // 0: any free port

    // The build's key material and packed data; folder left empty.
    static Options Defaults();
};

// What the update feed announces. Empty versions mean "the packed data's version".
struct FeedSettings {
    std::string pluginVersion;   // "PluginVersion"
    std::string minimumVersion;  // "MinimumPluginVersion"
    bool endOfLife = false;      // the platform entry carries "EOLText"
    bool endOfLifeSharedOnly = false;  // "EOLText" present but empty; message from "EOLTextShared"
    bool withAlt = false;        // the platform entry carries "DownloadUrlsAlt" (events off)
    std::string installerName = "Leafcraft_Setup.exe";
    std::string dataArchiveName = "Tolva_Data.zip";
    std::string rawFeed;         // when set, served as it is ("{BASE}" becomes the base URL)
    std::string rawVolumePrices; // likewise for the volume prices (book feed only)

    // The wall-art feed's defaults: its own installer and data archive.
    static FeedSettings WallArt();
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string target;  // path with query
    std::multimap<std::string, std::string> headers;
    std::string body;
    uint64_t seq = 0;  // arrival order across all endpoints, from 1
    int clientPort = 0;  // the client's end of the connection (one port, one connection)
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
};

class PrintService;

struct Call {
    const httplib::Request& req;
    PrintService& service;
    const Misbehaviour& misbehaviour;
    std::string endpoint;
};

using EndpointHandler = std::function<Reply(const Call&)>;
using EndpointNamer = std::function<std::string(const httplib::Request&)>;

class PrintService {
public:
    explicit PrintService(Options options);
    ~PrintService();
    PrintService(const PrintService&) = delete;
    PrintService& operator=(const PrintService&) = delete;

    // Binds 127.0.0.1 and serves on a background thread. False when the certificate or key
    // cannot be read or the port cannot be bound.
    bool Start();
    void Stop();
    int Port() const { return fPort; }
    std::string BaseUrl() const;  // "https://127.0.0.1:<port>"
    const Options& GetOptions() const { return fOptions; }

    // Misbehaviour switches by endpoint name (see README.md for the names).
    void SetMisbehaviour(const std::string& endpoint, const Misbehaviour& m);
    void ClearMisbehaviour(const std::string& endpoint = {});  // empty: every endpoint
    void ReleaseStalls();  // ends every hanging reply (the connection is closed)

    void SetFeed(const FeedSettings& f);
    FeedSettings Feed() const;
    std::string DataVersion() const { return fDataVersion; }
    // The wall-art plug-in's feed and the version of the packed wall-art data ("0" without).
    void SetWallArtFeed(const FeedSettings& f);
    FeedSettings WallArtFeed() const;
    std::string WallArtDataVersion() const { return fWallArtDataVersion; }

    // Applies a JSON object {"misbehave": {"<endpoint>": {...}}, "feed": {...},
    // "wallart_feed": {...}}; false on a text that is no such object.
    bool ApplyConfigJSON(const std::string& json);

    // What arrived.
    int RequestCount(const std::string& endpoint) const;
    std::vector<RecordedRequest> Requests(const std::string& endpoint) const;
    std::vector<std::string> Notices() const;  // usage-event batches (the JSON after "data=")
    void StoreNotice(std::string batch);

    // --- For endpoint groups --------------------------------------------------------------
    void Add(const std::string& method, const std::string& pattern, const std::string& endpoint,
             EndpointHandler handler);
    // The endpoint name is worked out per request (downloads are named after their file).
    void Add(const std::string& method, const std::string& pattern, EndpointNamer namer,
             EndpointHandler handler);
    // Routes without recording or misbehaviour (the control endpoints).
    httplib::Server& Raw() { return *fServer; }
    const Signer& GetSigner() const { return fSigner; }
    // A downloadable file by name: <folder>/downloads/<name>, then the build's downloads.
    bool FindDownload(const std::string& name, std::filesystem::path& out) const;

    template <class T>
    T& GroupState(const std::string& name) {
        std::lock_guard<std::mutex> lock(fMutex);
        auto& slot = fGroupState[name];
        if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }
    std::mutex& StateMutex() { return fStateMutex; }

private:
    void RegisterAll();
    void Handle(const std::string& endpoint, const EndpointHandler& handler, const httplib::Request& req,
                httplib::Response& res);
    Misbehaviour TakeMisbehaviour(const std::string& endpoint);
    bool WaitUnlessStopped(int64_t ms);        // false when stopping
    void StallUntilReleased();

    Options fOptions;
    Signer fSigner;
    std::string fDataVersion = "1";
    std::string fWallArtDataVersion = "0";
    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    std::atomic<bool> fListenEnded{false};
    int fPort = 0;

    mutable std::mutex fMutex;  // everything below
    std::condition_variable fWake;
    bool fStopping = false;
    uint64_t fReleaseGeneration = 0;
    std::map<std::string, Misbehaviour> fMisbehaviour;
    FeedSettings fFeed;
    FeedSettings fWallArtFeed = FeedSettings::WallArt();
    std::map<std::string, std::vector<RecordedRequest>> fRequests;
    std::map<std::string, int> fCounts;
    uint64_t fSeq = 0;
    std::vector<std::string> fNotices;
    std::map<std::string, std::shared_ptr<void>> fGroupState;
    std::mutex fStateMutex;  // free for endpoint groups
};

}  // namespace printservice
