// Known answers of the wire, computed outside the client and the stand-in: the request
// signature for fixed inputs, the "Date" header callback, and the exact request lines of
// log-in, finalize and processing status as a plain recording server receives them.
#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UrlOverrides.h"
#include "book/data/PGXBookData.h"
#include "shared/service/PGXServiceEnv.h"
#include "book/service/PGXUploader.h"
#include "pgx_printservice_paths.h"
#include "shared/request/PGXRequestCore.h"
#include "support/TempHome.h"

namespace {

// Service time in seconds that every "Date" value in this file parses to; each clock case below
// must add up to it (local plus offset) to give kSignature.
constexpr int64_t kServiceTime = 1700000000;  // Tue, 14 Nov 2023 22:13:20 GMT
// The signed text is this key, then the signing value, then the service time in decimal, with
// nothing between them.
const char kApiKey[] = "abcdefghijklmnopqrstuvwx";
const char kSigningValue[] = "ABCDEFGH";
// MD5("abcdefghijklmnopqrstuvwxABCDEFGH1700000000")
const char kSignature[] = "a5ac27ef89ba75978e3f6db93f0a15bc";

// Checks the digest helper on fixed inputs, then the signature builder, which reads the time only
// through the context's now and serverTimeOffset callbacks.
TEST(WireKnownAnswers, MD5HexAndRequestSignature) {
    const struct {
        std::string text;
        const char* md5;
    } digests[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"abcdefghijklmnopqrstuvwxABCDEFGH1700000000", kSignature},
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},  // up to the first zero byte
    };
    // Each expected digest is a lowercase 32-character hex string, so the helper's output must use
    // the same case and length.
    for (const auto& d : digests) EXPECT_EQ(PGXRequestCore::GetMD5HexString(d.text), d.md5) << d.text;

    // Each row gives the local clock, the offset added to it and the expected signature; in the
    // second row 1700000100 + (-100) = 1700000000, so it must match the first row.
    const struct {
        int64_t local, offset;
        const char* sig;
    } clocks[] = {
        {kServiceTime, 0, kSignature},
        {kServiceTime + 100, -100, kSignature},  // the service clock is the local one plus the offset
        {0, 0, "33a831ce9129143c3310346bb814c73a"},  // MD5("0123456789abcdefghijklmnQWERTYUI0")
    };
    for (const auto& c : clocks) {
        PGXRequestContext ctx;
        // The callbacks replace the real clock, so the signature depends only on the row's two
        // numbers.
        ctx.now = [c] { return c.local; };
        ctx.serverTimeOffset = [c] { return c.offset; };
        // The zero-time row also swaps in another key and signing value, which shows that time 0
        // is appended as the digit "0" rather than left out.
        const bool zero = c.local == 0;
        EXPECT_EQ(PGXRequestCore::BuildRequestSignature(zero ? "0123456789abcdefghijklmn" : kApiKey,
                                                        zero ? "QWERTYUI" : kSigningValue, ctx),
                  c.sig);
    }
}

// Feeds header lines one at a time into the callback, which takes data, item size, item count and
// a user pointer, and keeps the value of the first header named exactly "Date", line end included.
TEST(WireKnownAnswers, DateHeaderKeepsTheFirstDateWithItsLineEnd) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string kept;
    } cases[] = {
        {"status line and other headers only", {"HTTP/1.1 200 OK\r\n", "Content-Type: text/xml\r\n", "\r\n"}, ""},
        {"one date", {"HTTP/1.1 200 OK\r\n", "Date: Tue, 14 Nov 2023 22:13:20 GMT\r\n", "\r\n"},
         "Tue, 14 Nov 2023 22:13:20 GMT\r\n"},
        {"only the first of two", {"Date: Tue, 14 Nov 2023 22:13:20 GMT\r\n", "Date: Wed, 15 Nov 2023 00:00:00 GMT\r\n"},
         "Tue, 14 Nov 2023 22:13:20 GMT\r\n"},
        {"a header that merely contains the word", {"X-Date: Wed, 15 Nov 2023 00:00:00 GMT\r\n"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string date;
        for (std::string line : c.lines) {
            // The callback answers with the number of bytes it took, and every line must be taken
            // whole, whether it carries a date or not.
            EXPECT_EQ(PGXRequestCore::DateHeaderCallback(line.data(), 1, line.size(), &date), line.size());
        }
        EXPECT_EQ(date, c.kept);
        // The kept value, with its trailing line end, parses to the service time, and an empty
        // string parses to -1.
        EXPECT_EQ(PGXRequestCore::GetEpochTimeSecondsFromDateStr(date), c.kept.empty() ? -1 : kServiceTime);
    }
    std::string line = "Date: x\r\n";
    // With no place to store the date, the callback answers 0 instead of the line's length.
    EXPECT_EQ(PGXRequestCore::DateHeaderCallback(line.data(), 1, line.size(), nullptr), 0u);  // aborts
}

// A TLS server that only records what arrives and gives fixed answers.
class Recorder {
public:
    // Registers one handler for every path, binds to a free loopback port and listens on its own
    // thread; the constructor returns only once the server runs, so requests sent right away are
    // not refused. If binding fails, Port() is not positive and no thread starts, which SetUp
    // asserts.
    Recorder() : fServer(PGX_STANDIN_SERVER_CERT_FILE, PGX_STANDIN_SERVER_KEY_FILE) {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(fMutex);
                // The target keeps the query string, so api_key, sig and session_id can be
                // compared exactly as sent.
                fLines.push_back(req.method + " " + req.target);
                fBodies.push_back(req.body);
            }
            // Every answer carries the same Date header, which parses to kServiceTime.
            res.set_header("Date", "Tue, 14 Nov 2023 22:13:20 GMT");
            // The answer is chosen by a substring of the path without its query: the status
            // request gets a success JSON, the log-in request gets an XML session with id S-1, and
            // anything else gets an empty JSON object.
            if (req.path.find("pdf_processing_status") != std::string::npos) {
                res.set_content("{\"status\":\"success\",\"book_url\":\"https://127.0.0.1/book\"}", "application/json");
            } else if (req.path.find("logins") != std::string::npos) {
                res.set_content("<?xml version=\"1.0\"?><api_session><id>S-1</id></api_session>", "text/xml");
            } else {
                res.set_content("{}", "application/json");
            }
        };
        // The pattern ".*" matches every path, so no GET or POST goes unrecorded.
        fServer.Get(".*", record);
        fServer.Post(".*", record);
        fPort = fServer.bind_to_any_port("127.0.0.1");
        // Leaves the thread unstarted after a failed bind, so the destructor's joinable check has
        // nothing to join.
        if (fPort <= 0) return;
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Recorder() {
        // stop() makes listen_after_bind return, which lets the thread be joined.
        fServer.stop();
        if (fThread.joinable()) fThread.join();
    }
    int Port() const { return fPort; }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(fPort); }
    // Returns a copy under the lock because the server thread may still be appending.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(fMutex);
        return fLines;
    }
    std::vector<std::string> Bodies() {
        std::lock_guard<std::mutex> lock(fMutex);
        return fBodies;
    }

private:
    httplib::SSLServer fServer;
    int fPort = 0;
    std::thread fThread;
    std::mutex fMutex;
    // Guarded by fMutex; both grow together, one entry per request, so the same index gives a
    // request's line and its body.
    std::vector<std::string> fLines, fBodies;
};

class WireRequestLines : public ::testing::Test {
protected:
    // Writes the URL override file before the book data object is made, which then has to report
    // overrides enabled. It then fills the environment so nothing is logged, slept, shown as
    // progress or alerted, and translate hands keys back unchanged.
    void SetUp() override {
        ASSERT_GT(fRecorder.Port(), 0);
        ASSERT_TRUE(printservice::WriteBookUrlOverrides(fHome.Desktop(), fRecorder.Base()));
        fBookData = std::make_unique<PGXBookData>();
        ASSERT_TRUE(fBookData->GetAreDebugURLOverridesEnabled());
        fEnv = PGXMakeBookServiceEnv();
        fEnv.log = [](const std::string&) {};
        fEnv.translate = [](const std::string& key) { return key; };
        fEnv.bookData = [this]() -> IPGXBookData* { return fBookData.get(); };
        // The recorder's certificate is checked against the same CA file the other service tests
        // use.
        fEnv.caFile = [] { return std::string(PGX_STANDIN_CA_FILE); };
        fEnv.debugProxy = [] { return std::string(); };
        // now reads fNow, so the test can move the local clock between requests.
        fEnv.now = [this] { return fNow; };
        fEnv.sleepMs = [](int64_t) {};
        fEnv.progress = nullptr;
        fEnv.alert = [](const std::string&) {};
        fEnv.uploadSuccessful = [](PGXUploadSuccess, const std::string&) {};
        // The same key and signing value as the constants, so the expected signature holds on the
        // wire.
        fEnv.secrets = PGXServiceSecrets{kApiKey, kSigningValue};
    }

    // Members are built in declaration order: the temporary home first, then the recorder, which
    // is already listening when SetUp runs.
    testsupport::TempHome fHome;
    Recorder fRecorder;
    std::unique_ptr<PGXBookData> fBookData;
    PGXServiceEnv fEnv;
    // With no offset yet, the log-in request is signed at exactly the service time.
    int64_t fNow = kServiceTime;
};

TEST_F(WireRequestLines, LogInFinalizeAndStatus) {
    PGXUploader up(fEnv);
    std::string session, message;
    // The log-in's result is not checked here; only what reached the server counts.
    up.DoTolvaLogIn("ann@example.test", "p&ss word", &session, &message);

    // Later requests: the local clock is 100 s ahead, the service offset brings it back.
    fNow = kServiceTime + 100;
    // The session and offset are set by hand, so the later requests carry session_id=S-1 and are
    // signed at 1700000100 - 100.
    fBookData->SetLogInSession("ann@example.test", "S-1");
    fBookData->SetServerTimeOffset(-100);
    // A service plan in JSON with one guts file F1, upload U1 and one part; its finish URL points
    // at the recorder so the finalize request is recorded.
    const std::string plan = "{\"files\":{\"guts\":{\"upload_info\":{\"finish_file_url\":\"" + fRecorder.Base() +
                             "/api/v2/pdf_books/finish/F1\",\"file_id\":\"F1\",\"multipart_upload\":{\"upload_id\":"
                             "\"U1\",\"parts\":[{\"part_number\":1,\"upload_url\":\"" + fRecorder.Base() +
                             "/upload/F1/part/1\"}]}}}}}";
    PGXServerUploadData data(plan);
    // 0 means the guts part URLs were loaded from the plan.
    ASSERT_EQ(data.LoadUploadPartsURLs("guts"), 0);
    // The ETag keeps its quotes, which show up escaped in the finalize body.
    data.GetGutsUploadInfo()->SetPartETag(0, "\"e1\"");
    PGXChunkData chunks;
    chunks.fileKind = "guts";
    chunks.uploadData = data.GetGutsUploadInfo();
    up.FinalizeAllChunksV2(&chunks);

    std::string result, bookURL;
    up.GetBookStatusFromServerV2(&result, "GUID-1", &bookURL);
    EXPECT_EQ(result, "success");

    const std::string keyAndSig = std::string("api_key=") + kApiKey + "&sig=" + kSignature;
    // Exactly three lines in this order, so finalize does not request the part's upload URL, and
    // the status request adds subset=progress after the signature.
    EXPECT_EQ(fRecorder.Lines(),
              (std::vector<std::string>{
                  "POST /api/v1_1/logins?" + keyAndSig,
                  "POST /api/v2/pdf_books/finish/F1?session_id=S-1&" + keyAndSig,
                  "GET /api/v2/pdf_books/pdf_processing_status/GUID-1?session_id=S-1&" + keyAndSig +
                      "&subset=progress",
              }));
    const auto bodies = fRecorder.Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    // The log-in form escapes "@" as %40, "&" as %26 and a space as %20, not "+".
    EXPECT_EQ(bodies[0], "username=ann%40example.test&password=p%26ss%20word");
    // The finalize body names file and upload and lists each part with its ETag before its number.
    EXPECT_EQ(bodies[1], "{\"file_id\":\"F1\",\"upload_id\":\"U1\",\"parts\":[{\"ETag\":\"\\\"e1\\\"\",\"PartNumber\":1}]}");
    // The status request is a GET and sends no body.
    EXPECT_EQ(bodies[2], "");
}

}  // namespace
