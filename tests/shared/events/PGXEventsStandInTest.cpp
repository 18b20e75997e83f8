// The sending run against the stand-in's "/notice" over HTTPS.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "EventsTestKit.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "testing/StandIn.h"

namespace {

using eventskit::Knobs;
using eventskit::Recorder;
using printservice::testing::StandIn;

using eventskit::EventNames;
using eventskit::Field;

// The libcurl transport, telling the test when a POST is under way.
class SignallingTransport final : public PGXEventsTransport {
public:
    explicit SignallingTransport(std::shared_ptr<std::promise<void>> started)
        : fStarted(std::move(started)) {}
    // Opening is passed straight to the inner transport; only Post signals.
    bool Open(const PGXEventsRequest& request) override { return fInner->Open(request); }
    PGXEventsPostResult Post(const std::string& body) override {
        // std::exchange clears fStarted before set_value, so only the first Post fulfils the
        // promise; a second set_value on the same promise would throw.
        if (fStarted) std::exchange(fStarted, nullptr)->set_value();
        return fInner->Post(body);
    }

private:
    std::unique_ptr<PGXEventsTransport> fInner = PGXMakeCurlEventsTransport();
    std::shared_ptr<std::promise<void>> fStarted;
};

struct EventsStandInTest : ::testing::Test {
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
    static void TearDownTestSuite() { curl_global_cleanup(); }

    StandIn standIn;
    std::shared_ptr<Recorder> log = std::make_shared<Recorder>();
    std::shared_ptr<Knobs> knobs = std::make_shared<Knobs>();
    std::unique_ptr<PGXAnalyticsEventsMgr> mgr;

    void SetUp() override { ASSERT_TRUE(standIn.Start()); }
    void TearDown() override { mgr.reset(); }

    // caFile becomes the edition's CA path, the certificates the HTTPS POST is checked against.
    void Make(const std::string& url, const std::string& caFile) {
        PGXEventsEdition e = eventskit::BookEdition(log, knobs);
        e.eventsURL = [url] { return url; };
        e.caCertPath = [caFile] { return caFile; };
        mgr = std::make_unique<PGXAnalyticsEventsMgr>(std::move(e));
        mgr->SetEventsURL();
        mgr->SetIsEnabled(true);
        mgr->StartIdleTask();  // queues "startupEnviron"
    }
    // Carries one sending run to its end; afterwards the upload thread must be gone.
    void Run() {
        mgr->StartUploadThread();
        mgr->WaitForSendingRun();
        EXPECT_FALSE(mgr->IsUploadThreadRunning());
    }
    std::string NoticeURL(const std::string& scheme) const {
        return scheme + "://127.0.0.1:" + std::to_string(standIn.Port()) + "/notice";
    }
};

// Certificate checks apply whatever the letter case of the scheme.
TEST_F(EventsStandInTest, HttpsIsVerifiedInAnyLetterCase) {
    struct Case {
        const char* scheme;
        bool testCA;  // else a bundle that does not hold the test CA
        size_t arrived;
    };
    const Case cases[] = {{"https", true, 1}, {"HTTPS", true, 1}, {"HttpS", false, 0}, {"HTTPS", false, 0}};
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + (c.testCA ? " test CA" : " other CA"));
        knobs->marker = true;
        Make(NoticeURL(c.scheme), c.testCA ? standIn.CaFile() : "/etc/ssl/certs/ca-certificates.crt");
        Run();
        EXPECT_EQ(standIn.Service().Notices().size() - before, c.arrived);
        before = standIn.Service().Notices().size();
        if (!c.arrived) {
            ASSERT_TRUE(mgr->HasLogMessagesToWrite());
            log->Clear();
            mgr->WriteLogMessages();
            ASSERT_GE(log->Lines().size(), 2u);
            EXPECT_EQ(log->Lines()[1].rfind("Unexpected network connection error [60]. Dumping event.", 0),
                      0u)
                << log->Lines()[1];
        }
        mgr.reset();
    }
}

TEST_F(EventsStandInTest, QueuedSetsArriveOldestFirstInOneRun) {
    Make(NoticeURL("https"), standIn.CaFile());
    // Each BuildEventSets closes what is queued into a set of its own. That gives three sets,
    // startupEnviron, second and third, which one run posts in that order.
    mgr->BuildEventSets();
    for (const char* name : {"second", "third"}) {
        mgr->AddEvent(name, Field("k", name));
        mgr->BuildEventSets();
    }
    Run();
    const auto notices = standIn.Service().Notices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(EventNames(notices[0]), std::vector<std::string>{"startupEnviron"});
    EXPECT_EQ(EventNames(notices[1]), std::vector<std::string>{"second"});
    EXPECT_EQ(EventNames(notices[2]), std::vector<std::string>{"third"});
    // The first body starts with this exact JSON prefix, two-space indents included.
    EXPECT_EQ(notices[0].rfind("{\n  \"branch\": \"production\",\n  \"build\": \"011\",", 0), 0u)
        << notices[0];
}

TEST_F(EventsStandInTest, A500ReplyDropsTheSetAndIsLogged) {
    // With a 500 reply and the marker unset, the set is dropped, the multiplier stays 1 and the
    // log holds only the failure line.
    standIn.Service().SetMisbehaviour("notice", {.status = 500});
    Make(NoticeURL("https"), standIn.CaFile());
    Run();
    EXPECT_EQ(mgr->GetSendQueueSize(), 0u);
    EXPECT_EQ(mgr->GetIdleLoopWaitTimeMultiplier(), 1);
    EXPECT_EQ(log->Lines(), std::vector<std::string>{"Failed: HTTP status code of 500 in "
                                                     "PGXAnalyticsEventsMgr::Uploader().\n   URL: " +
                                                     NoticeURL("https")});
}

TEST_F(EventsStandInTest, ShutDownDuringAStalledReplyReturnsWithinTheBound) {
    // The notice reply stalls from the start, so the POST hangs.
    standIn.Service().SetMisbehaviour("notice", {.stallAfter = 0});
    Make(NoticeURL("https"), standIn.CaFile());
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> posting = started->get_future();
    // The factory gives each run a SignallingTransport that shares started, so posting.wait
    // returns once the POST is under way and the stop below lands mid-POST.
    mgr->SetTransportFactory([started] { return std::make_unique<SignallingTransport>(started); });
    mgr->StartUploadThread();
    posting.wait();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(mgr->StopSendingRun(PGXAnalyticsEventsMgr::kStopBound));
    mgr.reset();
    EXPECT_LE(std::chrono::steady_clock::now() - start, PGXAnalyticsEventsMgr::kStopBound);
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 0);
}

}  // namespace
