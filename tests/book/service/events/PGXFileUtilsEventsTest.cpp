// The book plug-in's usage-event manager behind PGXFileUtils, and LogCurlError.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "DialogTestKit.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/HostSession.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "shared/events/PGXProjectObserverIdleTask.h"
#include "support/PlugInLog.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"

namespace {

// Registers the project-observer idle task as an interface the session can hand out.
// DoStartEventMgrIdleTask takes its task from the session, and OneManagerFromStartUpToShutDown
// then expects exactly one task installed with the session's scheduler.
InterfaceFactory<PGXProjectObserverIdleTask> gIdleTaskFactory(0x16F11B);

// The exact line each accessor logs when no manager exists.
// AccessorsWithoutTheManagerLogAndDoNothing makes five such calls and so expects five copies of
// it.
const std::string kMissing =
    "ERROR: PGXFileUtils::GetEventMgr() is returning NULL! Was PGXFileUtils::InitTolvaEventMgr() called at "
    "startup?";
// A newline plus 40 spaces: the indentation that joins the continuation lines of one LogCurlError
// entry. The expected entries below put it before the "URL:", "IP address:" and "libcurl error:"
// parts.
const std::string kNext = "\n" + std::string(40, ' ');

// The messages of the book log, each as written (continuation lines included).
std::vector<std::string> LogEntries(const testsupport::TempHome& home) {
    // The log is read from disk on every call, so a count taken before and after an action shows
    // only what that action logged. Passing true keeps each multi-line entry as one string.
    return testsupport::LogFileMessages(
        testsupport::PlugInLogFile(testsupport::PlugInSupportFolder(home, "Leafcraft"), "Leafcraft"), true);
}

// Lets CurlRef free each easy handle at scope end, even when an ASSERT leaves the test early.
struct CurlCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlRef = std::unique_ptr<CURL, CurlCleanup>;

// Keeps what would have been posted.
class CapturingTransport final : public PGXEventsTransport {
public:
    // The vector is shared with the test, so the captured bodies outlive each transport the
    // manager makes and later throws away.
    explicit CapturingTransport(std::shared_ptr<std::vector<std::string>> bodies)
        : fBodies(std::move(bodies)) {}
    // Accepts any request, so a run always reaches Post.
    bool Open(const PGXEventsRequest&) override { return true; }
    // Records the body exactly as the manager built it and answers with a 0 code, status 200 and
    // empty text.
    PGXEventsPostResult Post(const std::string& body) override {
        fBodies->push_back(body);
        return {0, 200, ""};
    }

private:
    std::shared_ptr<std::vector<std::string>> fBodies;
};

// Leafcraft's resources (the idle task is an interface of the session) and its alerts.
struct BookEventsTest : dialogtest::DialogSession {
    // libcurl's global state is set up once, before any handle in the suite exists. It is torn
    // down once, after the last test.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
    static void TearDownTestSuite() { curl_global_cleanup(); }

    // The manager is removed before the session goes, while the scheduler its idle task was
    // installed with still exists. Doing this on every test also makes sure each test starts
    // without a manager, which AccessorsWithoutTheManagerLogAndDoNothing relies on.
    void TearDown() override {
        PGXFileUtils::CleanUpTolvaEventMgr();
        DialogSession::TearDown();
    }

    // A handle that has talked to the stand-in (so it knows the peer's address).
    static CURL* HandleWithPeer(printservice::testing::StandIn& standIn, bool rightCA, CURLcode& result) {
        // rightCA picks the StandIn's own CA file, so the request reaches the peer and gives
        // CURLE_OK. The system bundle does not trust that certificate and gives
        // CURLE_PEER_FAILED_VERIFICATION. Either way the handle is returned to the caller, who
        // owns it.
        CURL* curl = curl_easy_init();
        const std::string url = standIn.Url() + "/notice";
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "data={}");
        const std::string ca = rightCA ? standIn.CaFile() : "/etc/ssl/certs/ca-certificates.crt";
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // The unary plus turns the captureless lambda into a plain function pointer, the type
        // setopt's variadic argument needs. Returning n * m reports every byte as consumed, so the
        // reply is dropped without aborting the transfer.
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t n, size_t m, void*) { return n * m; });
        result = curl_easy_perform(curl);
        return curl;
    }
};

// With no manager, each of the five calls below writes kMissing once, and nothing else happens.
TEST_F(BookEventsTest, AccessorsWithoutTheManagerLogAndDoNothing) {
    EXPECT_EQ(PGXFileUtils::GetEventMgr(), nullptr);
    EXPECT_FALSE(PGXFileUtils::GetDoAnalyticsFlag());
    PGXFileUtils::SetAnalyticsProjectID("P-1");
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    EXPECT_EQ(LogEntries(home), std::vector<std::string>(5, kMissing));
}

TEST_F(BookEventsTest, OneManagerFromStartUpToShutDown) {
    PGXFileUtils::InitTolvaEventMgr();
    PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
    ASSERT_NE(mgr, nullptr);
    PGXFileUtils::InitTolvaEventMgr();  // a second start-up makes no second manager
    EXPECT_EQ(PGXFileUtils::GetEventMgr(), mgr);
    EXPECT_FALSE(PGXFileUtils::GetDoAnalyticsFlag());
    PGXFileUtils::SetDoAnalyticsFlag(true);
    EXPECT_TRUE(mgr->GetIsEnabled());
    PGXFileUtils::SetAnalyticsProjectID("No_Project");
    EXPECT_EQ(mgr->GetProjectID(), "No_Project");

    // The idle task comes from the session and starts with the start-up event.
    PGXFileUtils::DoStartEventMgrIdleTask();
    EXPECT_TRUE(mgr->IsIdleTaskStarted());
    // The one pending event is the start-up event that starting the idle task queues.
    EXPECT_EQ(mgr->GetPendingEventCount(), 1u);
    EXPECT_EQ(session.Scheduler().InstalledCount(), 1u);

    PGXFileUtils::CleanUpTolvaEventMgr();
    EXPECT_EQ(PGXFileUtils::GetEventMgr(), nullptr);
    // Cleaning up adds nothing to the log, except possibly the missing-manager line.
    EXPECT_TRUE(LogEntries(home).empty() || LogEntries(home).back() == kMissing);
}

// Without a handle, LogCurlError returns false and logs that the pointer is null. A non-empty
// caller wraps that message in a "Log Info:" prefix and also appends the caller's name. An empty
// caller leaves the message ending in a space.
TEST_F(BookEventsTest, LogCurlErrorWithoutAHandle) {
    EXPECT_FALSE(PGXFileUtils::LogCurlError(nullptr, 6, "https://x/y", "Caller::Place()", "[A]", true));
    EXPECT_FALSE(PGXFileUtils::LogCurlError(nullptr, 6, "https://x/y", "", "[A]", true));
    EXPECT_EQ(LogEntries(home),
              (std::vector<std::string>{"Log Info: \"Caller::Place()\" theCurlPtr is null in "
                                        "PGXFileUtils::LogCurlError() Caller::Place()",
                                        "theCurlPtr is null in PGXFileUtils::LogCurlError() "}));
}

// Three handles give three address states: withPeer has a known peer address, badCert reached the
// peer but failed verification, and fresh never ran. The error code passed to LogCurlError is set
// by each case, separately from what the handle itself returned, so withPeer can stand for a
// time-out.
TEST_F(BookEventsTest, LogCurlErrorEntriesAndTheCertificateEvent) {
    printservice::testing::StandIn standIn;
    ASSERT_TRUE(standIn.Start());
    CURLcode reached, refused;
    CurlRef withPeerRef(HandleWithPeer(standIn, true, reached));
    ASSERT_EQ(reached, CURLE_OK);
    CurlRef badCertRef(HandleWithPeer(standIn, false, refused));
    ASSERT_EQ(refused, CURLE_PEER_FAILED_VERIFICATION);
    CurlRef freshRef(curl_easy_init());
    CURL* withPeer = withPeerRef.get();
    CURL* badCert = badCertRef.get();
    CURL* fresh = freshRef.get();

    const std::string url = "https://127.0.0.1:" + std::to_string(standIn.Port()) + "/feed.xml";
    const std::string caller = "PGXUpdateHandler::GetStringDataFromHTTP()";
    // The "Log Info" header appears only when a caller name is passed. The last three cases pass
    // "" and their entries start at "URL:".
    const std::string info = "Log Info: \"" + caller + "\"" + kNext;
    // Trace of the masking: api_key, session_id and sig have their values replaced by *** while
    // page=2 is kept, as maskedURL shows.
    const std::string secretURL = url + "?api_key=k3y&page=2&session_id=s1d&sig=516";
    const std::string maskedURL = url + "?api_key=***&page=2&session_id=***&sig=***";
    struct Case {
        const char* name;
        CURL* handle;
        int code;
        std::string url;
        std::string caller;
        bool eventsOn;
        std::string entry;  // "" when nothing is logged
        bool event;
    };
    // Code 6 on a fresh handle logs no IP line at all, while code 60 on the same handle logs "IP
    // address: N/A". Only the certificate failure with events on and a known address adds an
    // event.
    const std::vector<Case> cases = {
        {"success", withPeer, 0, url, caller, true, "", false},
        {"host not found: no address part, no alert unless asked", fresh, 6, url, caller, true,
         info + "URL: " + url + kNext + "libcurl error: [6] \"Couldn't resolve host name\"", false},
        {"time-out: address, no event", withPeer, 28, url, caller, true,
         info + "URL: " + url + kNext + "IP address: 127.0.0.1" + kNext +
             "libcurl error: [28] \"Timeout was reached\"",
         false},
        {"certificate failure: event", badCert, 60, url, caller, true,
         info + "URL: " + url + kNext + "IP address: 127.0.0.1" + kNext +
             "libcurl error: [60] \"SSL peer certificate or SSH remote key was not OK\"",
         true},
        {"certificate failure with events off", badCert, 60, url, "", false,
         "URL: " + url + kNext + "IP address: 127.0.0.1" + kNext +
             "libcurl error: [60] \"SSL peer certificate or SSH remote key was not OK\"",
         false},
        {"certificate failure without an address", fresh, 60, url, "", true,
         "URL: " + url + kNext + "IP address: N/A" + kNext +
             "libcurl error: [60] \"SSL peer certificate or SSH remote key was not OK\"",
         false},
        {"secrets in the query are masked", withPeer, 28, secretURL, "", true,
         "URL: " + maskedURL + kNext + "IP address: 127.0.0.1" + kNext +
             "libcurl error: [28] \"Timeout was reached\"",
         false},
    };
    PGXFileUtils::InitTolvaEventMgr();
    PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    // Turns the pending start-up event into a set now, so the per-case difference in set counts
    // reflects LogCurlError alone.
    mgr->BuildEventSets();  // the start-up event out of the way
    size_t logged = LogEntries(home).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PGXFileUtils::SetDoAnalyticsFlag(c.eventsOn);
        const size_t setsBefore = mgr->GetNewEventSetCount();
        // With a handle, LogCurlError returns true whether or not it logs. Alerts are off here, so
        // no dialog needs an answer.
        EXPECT_TRUE(PGXFileUtils::LogCurlError(c.handle, c.code, c.url, c.caller, "[Alert:GSDFH]", false));
        const auto entries = LogEntries(home);
        if (c.entry.empty()) {
            EXPECT_EQ(entries.size(), logged);
        } else {
            // Prints every entry when the count is wrong, since a missing or extra line is
            // otherwise hard to spot.
            ASSERT_EQ(entries.size(), logged + 1) << ::testing::PrintToString(entries);
            EXPECT_EQ(entries.back(), c.entry);
        }
        mgr->BuildEventSets();
        EXPECT_EQ(mgr->GetNewEventSetCount() - setsBefore, c.event ? 1u : 0u);
        // Re-reads the count so anything logged while building sets is not charged to the next
        // case.
        logged = LogEntries(home).size();
    }

    // The certificate event as it goes out.
    auto bodies = std::make_shared<std::vector<std::string>>();
    mgr->SetTransportFactory([bodies] { return std::make_unique<CapturingTransport>(bodies); });
    mgr->StartUploadThread();
    // Blocks until the run started by StartUploadThread has finished, so bodies is complete when
    // it is checked.
    mgr->WaitForSendingRun();
    ASSERT_EQ(bodies->size(), 2u);  // the start-up event's batch, then the certificate event's
    // The body's first five characters come before the JSON, so parsing starts after them.
    PGXJsonRef doc(json_loads(bodies->back().c_str() + 5, 0, nullptr));
    json_t* data = json_object_get(json_array_get(json_object_get(doc.get(), "events"), 0), "data");
    // json_dumps returns malloc'd text, which is why it is released with free below.
    char* text = json_dumps(data, JSON_COMPACT);
    EXPECT_EQ(std::string(text),
              "{\"LKF_SSL_Error\":{\"connection_failed_error\":\"failed_url: " + url + " [127.0.0.1]\"}}");
    free(text);
}

TEST_F(BookEventsTest, TheDesktopMarkerTurnsOnTheRunsDebugLines) {
    // The empty marker file on the desktop is enough to turn on the run's debug messages. Its
    // contents are never read here.
    testsupport::WriteFile(home.Desktop() / "debug_pgx_log_ct_analytics_msgs.txt", "");
    PGXFileUtils::InitTolvaEventMgr();
    PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    auto bodies = std::make_shared<std::vector<std::string>>();
    mgr->SetTransportFactory([bodies] { return std::make_unique<CapturingTransport>(bodies); });
    mgr->StartUploadThread();
    mgr->WaitForSendingRun();
    // The run only queues its messages. They reach the log only when WriteLogMessages is called.
    ASSERT_TRUE(mgr->HasLogMessagesToWrite());
    mgr->WriteLogMessages();
    const auto entries = LogEntries(home);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "fDoLogAnalytics = true"), entries.end());
    EXPECT_EQ(entries[entries.size() - 2], "Writing log messages to the log.");
    // The last entry is the first captured body, minus its five-character prefix, under a "JSON
    // Sent:" header.
    EXPECT_EQ(entries.back(), "JSON Sent:\n" + bodies->at(0).substr(5));
}

TEST_F(BookEventsTest, NoConnectionShowsTheAlertWhenAsked) {
    CurlRef fresh(curl_easy_init());
    for (int code : {5, 6, 7}) {
        // An answer is queued before each call so the alert that codes 5, 6 and 7 raise is
        // dismissed.
        User({host::steps::AnswerAlert("OK")});
        EXPECT_TRUE(PGXFileUtils::LogCurlError(fresh.get(), code, "https://127.0.0.1:9/feed.xml",
                                               "PGXUpdateHandler::GetStringDataFromHTTP()", "[Alert:GSDFH]",
                                               true));
    }
    const auto alerts = Transcript("alert");
    // Three codes give three alerts, and each leaves two transcript lines: the alert and its
    // answer. That is six lines, and the even-numbered ones are checked for the tag.
    ASSERT_EQ(alerts.size(), 6u);  // each alert: its line and its answer
    for (size_t i = 0; i < alerts.size(); i += 2)
        EXPECT_NE(alerts[i].find("[Alert:GSDFH]"), std::string::npos) << alerts[i];
    // A time-out shows nothing even when an alert is allowed.
    EXPECT_TRUE(PGXFileUtils::LogCurlError(fresh.get(), 28, "https://127.0.0.1:9/feed.xml", "",
                                           "[Alert:GSDFH]", true));
    EXPECT_EQ(Transcript("alert").size(), 6u);
}

}  // namespace
