// The sending run over libcurl against loopback listeners that misbehave: one that never
// answers, one that is closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>

#include "EventsTestKit.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"

namespace {

using eventskit::Knobs;
using eventskit::Recorder;

// A listening socket on 127.0.0.1 with a port of its own; it answers nothing by itself.
class Listener {
public:
    Listener() {
        // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads it
        // back. If bind or listen fails, the constructor returns early and Port() stays 0, which
        // the tests check before using it.
        fFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (bind(fFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fFd, 4) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fFd, reinterpret_cast<sockaddr*>(&a), &len);
        fPort = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fPeer >= 0) close(fPeer);
        if (fFd >= 0) close(fFd);
    }
    int Port() const { return fPort; }
    // Waits for the client and reads its request up to the start of the body.
    std::string AcceptRequest() {
        // Blocks until a client connects. The accepted socket stays in fPeer for ClosePeer and
        // Send, and the destructor closes it.
        fPeer = accept(fFd, nullptr, nullptr);
        std::string got;
        char buf[4096];
        // Reads in chunks until "data=" has arrived, so the headers and the start of the body are
        // in hand. A read of zero or an error, including when accept gave -1, ends the loop with
        // what was gathered.
        while (got.find("data=") == std::string::npos) {
            const ssize_t n = read(fPeer, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        return got;
    }
    void ClosePeer() {
        close(fPeer);
        fPeer = -1;
    }
    // The negation inside the (void) cast discards write's result where a plain cast may still
    // draw an unused-result warning.
    void Send(const std::string& bytes) { (void)!write(fPeer, bytes.data(), bytes.size()); }
    // True when a client has connected (or connects within ms).
    bool HasCaller(int ms) {
        // A listening socket polls readable once a connection waits in its backlog, so this
        // answers without accepting; no connection within ms gives false.
        pollfd p{fFd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }

private:
    int fFd = -1;
    int fPeer = -1;
    int fPort = 0;
};

struct EventsCurlTest : ::testing::Test {
    // libcurl's global state is set up once, before any manager makes a handle, and released after
    // the suite's last test.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
    static void TearDownTestSuite() { curl_global_cleanup(); }

    std::shared_ptr<Recorder> log = std::make_shared<Recorder>();
    std::shared_ptr<Knobs> knobs = std::make_shared<Knobs>();
    std::unique_ptr<PGXAnalyticsEventsMgr> mgr;

    // Each call replaces mgr with a fresh manager aimed at url. The log and knobs are shared by
    // every manager of a test, and the start-up event leaves one batch queued to send.
    void Make(const std::string& url) {
        PGXEventsEdition e = eventskit::BookEdition(log, knobs);
        e.eventsURL = [url] { return url; };
        mgr = std::make_unique<PGXAnalyticsEventsMgr>(std::move(e));
        mgr->SetEventsURL();
        mgr->SetIsEnabled(true);
        mgr->StartIdleTask();  // queues the start-up event
    }
};

TEST_F(EventsCurlTest, ShutDownDuringAHangingPostReturnsWithinTheBound) {
    Listener server;
    ASSERT_NE(server.Port(), 0);
    Make("http://127.0.0.1:" + std::to_string(server.Port()) + "/notice");
    mgr->StartUploadThread();
    // The listener never replies, so the POST is left hanging once its request has been read.
    const std::string request = server.AcceptRequest();
    EXPECT_EQ(request.rfind("POST /notice HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nAccept: application/json\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
    ASSERT_TRUE(mgr->IsUploadThreadRunning());

    // Times the stop and the manager's destruction together against kStopBound; LiveSendingRuns
    // then shows that no sending run outlived the manager.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(mgr->StopSendingRun(PGXAnalyticsEventsMgr::kStopBound));
    mgr.reset();
    EXPECT_LE(std::chrono::steady_clock::now() - start, PGXAnalyticsEventsMgr::kStopBound);
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 0);
}

// A reply that never comes ends the POST at its total time-out: the endpoint counts as
// unavailable and the batch waits for the next run.
TEST_F(EventsCurlTest, APostThatGetsNoReplyTimesOut) {
    Listener server;
    Make("http://127.0.0.1:" + std::to_string(server.Port()) + "/notice");
    // A 300 ms total time-out keeps the test short, and with the marker knob set the outcome line
    // checked below is logged.
    mgr->SetPostTimeout(std::chrono::milliseconds(300));
    knobs->marker = true;
    mgr->StartUploadThread();
    server.AcceptRequest();
    // AcceptRequest returns long before the time-out, so this waits out the time-out on the
    // manager's side.
    mgr->WaitForSendingRun();
    EXPECT_EQ(mgr->GetSendQueueSize(), 1u);
    EXPECT_EQ(mgr->GetIdleLoopWaitTimeMultiplier(), 2);
    ASSERT_TRUE(mgr->HasLogMessagesToWrite());
    log->Clear();
    mgr->WriteLogMessages();
    EXPECT_EQ(log->Lines(),
              (std::vector<std::string>{"Writing log messages to the log.",
                                        "Server not currently available [28]. Mult now set to 2."}));
}

TEST_F(EventsCurlTest, ConnectionOutcomes) {
    struct Case {
        const char* name;
        bool closedPort;  // else the listener reads the request and hangs up without a reply
        int32_t multiplier;
        size_t queueLeft;
        std::string debugPrefix;
    };
    const Case cases[] = {
        {"nothing listens: kept for the next run", true, 2, 1,
         "Server not currently available [7]. Mult now set to 2."},
        {"hung up without a reply: dropped", false, 2, 0,
         "Unexpected network connection error [52]. Dumping event."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knobs->marker = true;
        auto server = std::make_unique<Listener>();
        const int port = server->Port();
        // The port is kept but the listener is destroyed first, so the connect finds nothing
        // listening there.
        if (c.closedPort) server.reset();
        Make("http://127.0.0.1:" + std::to_string(port) + "/notice");
        mgr->StartUploadThread();
        if (server) {
            server->AcceptRequest();
            // Hangs up right after reading the request, without sending a status line.
            server->ClosePeer();
        }
        mgr->WaitForSendingRun();
        EXPECT_FALSE(mgr->IsUploadThreadRunning());
        EXPECT_EQ(mgr->GetIdleLoopWaitTimeMultiplier(), c.multiplier);
        EXPECT_EQ(mgr->GetSendQueueSize(), c.queueLeft);
        ASSERT_TRUE(mgr->HasLogMessagesToWrite());
        log->Clear();
        mgr->WriteLogMessages();
        const auto lines = log->Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind(c.debugPrefix, 0), 0u) << lines[1];
        // Destroying the manager ends the case so the next case gets a fresh one; log and knobs
        // carry over, which is why the log is cleared before each read.
        mgr.reset();
    }
}

// The endpoint answers with a redirect to plain http: the batch is not sent there.
TEST_F(EventsCurlTest, RedirectsToPlainHttpAreNotFollowed) {
    Listener endpoint, elsewhere;
    ASSERT_NE(endpoint.Port(), 0);
    ASSERT_NE(elsewhere.Port(), 0);
    Make("http://127.0.0.1:" + std::to_string(endpoint.Port()) + "/notice");
    mgr->StartUploadThread();
    endpoint.AcceptRequest();
    // A 307 to another listening loopback port; if the client followed it, elsewhere would see a
    // connection within 200 ms.
    endpoint.Send("HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:" + std::to_string(elsewhere.Port()) +
                  "/notice\r\nContent-Length: 0\r\n\r\n");
    mgr->WaitForSendingRun();
    EXPECT_FALSE(elsewhere.HasCaller(200));
    mgr.reset();
}

}  // namespace
