// The wall-art upload against the stand-in: upload IDs, announcement, chunks of the JPEG and
// then of the report, finish of each and the status poll, with resends, stalls, cancels and
// each final status; and the plug-in's own service set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "endpoints/BookService.h"
#include "endpoints/WallArtService.h"
#include "host/HostSession.h"
#include "support/DataBoss.h"
#include "support/RecordedServiceEnv.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/service/PGXUploader.h"
#include "wallart/service/PGXWallArtUpload.h"

namespace {

constexpr uint64_t kChunk = 0x500000;

using testsupport::NoBoss;

using Bars = testsupport::BarScript;
using Bar = testsupport::ScriptedBar;

class WallArtUploadTest : public ::testing::Test, protected testsupport::ServiceRecorder {
protected:
    void SetUp() override {
        ASSERT_TRUE(fStandIn.Start());
        ASSERT_TRUE(fStandIn.WriteWallArtUrlOverrides(fHome.Desktop()));
        fData = std::make_unique<PGXBookData>(&fBoss);
        ShareVirtualClock(fStandIn.Service());
        {
            auto& st = printservice::BookService(fStandIn.Service());
            std::lock_guard<std::mutex> lock(st.mutex);
            st.sessions.insert(kSession);
        }
        fEnv = PGXMakeWallArtServiceEnv();
        RecordInto(fEnv, [this] { return fStandIn.CaFile(); });
        fEnv.bookData = [this]() -> IPGXBookData* { return fData.get(); };
        fEnv.event = [this](const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& f) {
            std::string e = name;
            for (const auto& [k, v] : f) e += " " + k + "=" + v;
            fEvents.push_back(e);
        };
    }

    printservice::WallArtServiceSettings Settings() {
        return printservice::GetWallArtServiceSettings(fStandIn.Service());
    }
    void Set(const printservice::WallArtServiceSettings& s) {
        printservice::SetWallArtServiceSettings(fStandIn.Service(), s);
    }
    std::vector<std::string> Wire() {
        auto& st = printservice::WallArtService(fStandIn.Service());
        std::lock_guard<std::mutex> lock(st.mutex);
        return st.wire;
    }
    static size_t Count(const std::vector<std::string>& wire, const std::string& prefix) {
        return static_cast<size_t>(std::count_if(
            wire.begin(), wire.end(), [&](const std::string& w) { return w.rfind(prefix, 0) == 0; }));
    }
    IDFile MakeFile(const std::string& name, uint64_t size, const std::string& head) {
        const auto p = fHome.Root() / name;
        testsupport::WriteSizedFile(p, size, head);
        return IDFile(p);
    }
    // A made-up JPEG whose frame header gives the pixels of the print at 150 ppi (the stand-in
    // checks them), filled up to size bytes.
    IDFile Jpeg(uint64_t size) {
        uint32_t w = 0, h = 0;
        printservice::wallart::PrintPixelSize(*printservice::wallart::FindSize("acrylic_gloss", "portrait_8x10"), 150,
                                              w, h);
        return MakeFile("art.jpg", size, printservice::wallart::JPEGHeadWithPixelSize(w, h));
    }
    IDFile Report() { return MakeFile("report.xml", 300, "<?xml version=\"1.0\"?><report/>"); }
    int32 Upload(const IDFile& jpeg, const IDFile& report, const std::string& material = "acrylic_gloss") {
        return PGXUploadWallArtFiles(fEnv, kSession, jpeg, report, {"p-1", material, "portrait_8x10", "Sea"},
                                     &fOutcome);
    }

    static constexpr const char* kSession = "wallart-session-1";
    testsupport::TempHome fHome;
    printservice::testing::StandIn fStandIn;
    NoBoss fBoss;
    std::unique_ptr<PGXBookData> fData;
    PGXServiceEnv fEnv;
    std::vector<std::string> fEvents;
    PGXUploadOutcome fOutcome = PGXUploadOutcome::kFailed;
};

TEST_F(WallArtUploadTest, SendsIDsStartChunksOfTheJPEGThenTheReportFinishesEachAndOpensThePage) {
    ASSERT_EQ(Upload(Jpeg(2 * kChunk + 1), Report()), 0) << AllLog();
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kProcessed);
    const std::vector<std::string> expected = {"ids",
                                               "start",
                                               "chunk image 0",
                                               "chunk image 1",
                                               "chunk image 2",
                                               "finish image",
                                               "chunk metadata_file 0",
                                               "finish metadata_file",
                                               "status",
                                               "status",
                                               "status"};
    EXPECT_EQ(Wire(), expected);
    ASSERT_EQ(fOpened.size(), 1u);
    EXPECT_NE(fOpened[0].find("/printable_products/qb-"), std::string::npos) << fOpened[0];
    EXPECT_TRUE(fAlerts.empty());
    EXPECT_EQ(fEvents,
              std::vector<std::string>{"uploadSuccess projectID=p-1 result=Wall art upload success."});
    // Two polls wait 2 s each; the one that says "success" opens the page at once.
    EXPECT_EQ(fSleeps, (std::vector<int64_t>{2000, 2000}));
    ASSERT_EQ(fBars.titles.size(), 3u);
    EXPECT_EQ(fBars.titles[0], "Panelcraft / T(0x184600kUploadProgressText) art.jpg");
    EXPECT_EQ(fBars.titles[1], "Panelcraft / T(0x184600kUploadProgressText) art <metadata>");
    // No secret reaches the log.
    EXPECT_EQ(AllLog().find(kSession), std::string::npos);
}

// The chunks and finishes of both files go over one connection, and the stored files hold the
// sources' bytes (each chunk streamed from its chunk file).
TEST_F(WallArtUploadTest, BothFilesChunksAndFinishesShareOneConnectionAndArriveWhole) {
    const IDFile jpeg = Jpeg(2 * kChunk + 7);
    const IDFile report = Report();
    ASSERT_EQ(Upload(jpeg, report), 0) << AllLog();
    std::vector<int> ports;
    for (const char* endpoint : {"wallart_chunk", "wallart_finish"}) {
        for (const auto& r : fStandIn.Service().Requests(endpoint)) ports.push_back(r.clientPort);
    }
    ASSERT_EQ(ports.size(), 6u);  // 3 + 1 chunks, 2 finishes
    EXPECT_NE(ports[0], 0);
    EXPECT_EQ(std::count(ports.begin(), ports.end(), ports[0]), 6) << ::testing::PrintToString(ports);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto& st = printservice::WallArtService(fStandIn.Service());
    std::lock_guard<std::mutex> lock(st.mutex);
    ASSERT_EQ(st.files.size(), 2u);
    for (const auto& [id, f] : st.files) {
        SCOPED_TRACE(f.kind);
        const IDFile& source = f.kind == "image" ? jpeg : report;
        EXPECT_TRUE(bytes(f.path) == bytes(source.GetPath().string()));
    }
}

// The end of the wait for processing as the user meets it: the product's page opens, or the
// upload-successful alert says what happened. Processed here means the page opened.
TEST_F(WallArtUploadTest, TheEndOfTheWaitIsToldAsItHappened) {
    CheckUploadEnds(
        fEnv, "page could not be opened",
        [this](const testsupport::UploadEnd& e) {
            auto s = Settings();
            s.pollsBeforeFinal = e.neverFinal ? 100 : 0;
            s.rawStatus = e.noPageAddress && !e.noPageMember
                              ? R"({"status":"success","printable_product_url":""})"
                              : "";
            s.productURLForm = e.noPageMember ? printservice::PageAddressForm::kOmitted
                                              : printservice::PageAddressForm::kText;
            Set(s);
        },
        [this](const testsupport::UploadEnd& e) {
            EXPECT_EQ(Upload(Jpeg(1000), Report()), 0) << AllLog();
            const bool opened = !e.neverFinal && !e.noPageAddress && e.browserOpens;
            EXPECT_EQ(fOutcome,
                      opened ? PGXUploadOutcome::kProcessed : PGXUploadOutcome::kUploadedNotProcessed);
        },
        [this] { return fStandIn.Url() + "/printable_products/qb-"; });
}

TEST_F(WallArtUploadTest, ChunkCountsAtTheChunkBoundaries) {
    const struct {
        uint64_t size;
        size_t chunks;
    } cases[] = {{64, 1}, {kChunk, 1}, {kChunk + 1, 2}, {2 * kChunk, 2}, {2 * kChunk + 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto& st = printservice::WallArtService(fStandIn.Service());
        {
            std::lock_guard<std::mutex> lock(st.mutex);
            st.wire.clear();
        }
        ASSERT_EQ(Upload(Jpeg(c.size), Report()), 0) << AllLog();
        EXPECT_EQ(Count(Wire(), "chunk image"), c.chunks);
        EXPECT_EQ(Count(Wire(), "finish image"), 1u);
    }
}

TEST_F(WallArtUploadTest, EachFinalStatus) {
    using Form = printservice::PageAddressForm;
    const std::string complete = UploadSuccessful(PGXUploadSuccess::kNoPageAddress);
    const std::string notFinal = UploadSuccessful(PGXUploadSuccess::kNotFinal);
    const struct {
        const char* name;
        std::string finalStatus;
        bool jpeg;  // the image is a JPEG (the stand-in calls anything else "invalid")
        int pollsBeforeFinal;
        Form productURL;  // how the final status carries "printable_product_url"
        int32 result;
        PGXUploadOutcome outcome;
        size_t opened;
        std::vector<std::string> alerts;
        int polls;          // status requests the stand-in received
        bool successEvent;  // "uploadSuccess" is sent only once the wait has ended well
    } cases[] = {
        {"success", "success", true, 0, Form::kText, 0, PGXUploadOutcome::kProcessed, 1, {}, 1, true},
        {"failure", "failure", true, 1, Form::kText, 1, PGXUploadOutcome::kFailed, 0, {}, 2, false},
        {"invalid", "success", false, 0, Form::kText, 1, PGXUploadOutcome::kFailed, 0, {}, 1, false},
        // The final status decides, whatever else the reply holds: a "success" without a page
        // address is told complete (the product is in the user's account), at once.
        {"success with no page address member",
         "success",
         true,
         0,
         Form::kOmitted,
         0,
         PGXUploadOutcome::kUploadedNotProcessed,
         0,
         {complete},
         1,
         true},
        {"success with a page address that is a number",
         "success",
         true,
         0,
         Form::kNumber,
         0,
         PGXUploadOutcome::kUploadedNotProcessed,
         0,
         {complete},
         1,
         true},
        {"failure with no page address member",
         "failure",
         true,
         0,
         Form::kOmitted,
         1,
         PGXUploadOutcome::kFailed,
         0,
         {},
         1,
         false},
        {"invalid with no page address member",
         "success",
         false,
         0,
         Form::kOmitted,
         1,
         PGXUploadOutcome::kFailed,
         0,
         {},
         1,
         false},
        {"failure with a page address that is a number",
         "failure",
         true,
         0,
         Form::kNumber,
         1,
         PGXUploadOutcome::kFailed,
         0,
         {},
         1,
         false},
        {"still processing",
         "success",
         true,
         100,
         Form::kText,
         0,
         PGXUploadOutcome::kUploadedNotProcessed,
         0,
         {notFinal},
         30,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Settings();
        s.finalStatus = c.finalStatus;
        s.pollsBeforeFinal = c.pollsBeforeFinal;
        s.productURLForm = c.productURL;
        Set(s);
        fOpened.clear();
        fAlerts.clear();
        fEvents.clear();
        auto& st = printservice::WallArtService(fStandIn.Service());
        {
            std::lock_guard<std::mutex> lock(st.mutex);
            st.wire.clear();
        }
        const IDFile image = c.jpeg ? Jpeg(1000) : MakeFile("art.jpg", 1000, "GIF89a");
        fSleeps.clear();
        const int before = fStandIn.Service().RequestCount("wallart_status");
        EXPECT_EQ(Upload(image, Report()), c.result) << AllLog();
        EXPECT_EQ(fOutcome, c.outcome);
        EXPECT_EQ(fOpened.size(), c.opened);
        EXPECT_EQ(fAlerts, c.alerts);
        EXPECT_EQ(fStandIn.Service().RequestCount("wallart_status") - before, c.polls);
        // A pause between polls only when another poll follows.
        EXPECT_EQ(std::count(fSleeps.begin(), fSleeps.end(), 2000), c.polls - 1);
        EXPECT_EQ(std::count_if(fEvents.begin(), fEvents.end(),
                                [](const std::string& e) { return e.rfind("uploadSuccess ", 0) == 0; }),
                  c.successEvent ? 1 : 0);
    }
}

TEST_F(WallArtUploadTest, BusyChunksAreSentAgainAfterASecondUntilTheWindowCloses) {
    auto s = Settings();
    s.busyChunks = 2;
    Set(s);
    ASSERT_EQ(Upload(Jpeg(100), Report()), 0) << AllLog();
    EXPECT_EQ(Count(Wire(), "chunk image 0"), 1u);
    EXPECT_EQ(std::count(fSleeps.begin(), fSleeps.end(), 1000), 2);

    // A chunk that is never accepted: resent once a second for 180 s, then "timeout", no finish.
    s.busyChunks = 100000;
    Set(s);
    {
        auto& st = printservice::WallArtService(fStandIn.Service());
        std::lock_guard<std::mutex> lock(st.mutex);
        st.wire.clear();
    }
    fSleeps.clear();
    fEvents.clear();
    EXPECT_EQ(Upload(Jpeg(100), Report()), 1);
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kFailed);
    EXPECT_EQ(Count(Wire(), "finish"), 0u);
    EXPECT_EQ(fSleeps.size(), 181u);
    EXPECT_EQ(fEvents, std::vector<std::string>{"uploadFailed projectID=p-1 result=JPEG upload failed."});
}

// Once a chunk's first byte has gone, it is waited for however long its bytes and its answer
// take; only a cancel ends the wait.
TEST_F(WallArtUploadTest, AChunkIsWaitedForHoweverLongItTakesAfterItsFirstByte) {
    CheckLongChunkSends(
        fEnv, fStandIn.Service(), "wallart_chunk", "/chunk?",
        [this](uint64_t jpegSize) { return Upload(Jpeg(jpegSize), Report()); }, [this] { return fOutcome; });
}

// A chunk that has sent no byte for 180 s ends the file in "timeout", with no resend.
TEST_F(WallArtUploadTest, AChunkWithNoByteForTheStallLimitEndsTheFileInTimeout) {
    CheckStalledChunk(fEnv, "/chunk?", "retErrStr = \"timeout\"",
                      [this] { return Upload(Jpeg(1000), Report()); });
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kFailed);
    EXPECT_TRUE(Logged("Progress bar result reported timeout in PGXUploader::UploadChunk()."));
    EXPECT_EQ(std::count(fSleeps.begin(), fSleeps.end(), 1000), 0);  // no pause before a resend
}

// Chunk sends, finishes and status polls keep their connection checked by TCP keepalive; a
// chunk send has no limit once connected, a finish its 180 s and a status poll its 2 s.
TEST_F(WallArtUploadTest, EachRequestOfTheUploadHasItsLimitsAndKeepalive) {
    testsupport::curlrecord::Clear();
    ASSERT_EQ(Upload(Jpeg(kChunk + 1), Report()), 0) << AllLog();
    CheckRequestLimits({
        {"chunk", "/chunk?", 180, 0, 0, 0},
        {"finish", "/printable_products/finish/", 180, 0, 180, 0},
        {"status", "/printable_products/status/", 0, 2000, 0, 2000},
    });
}

TEST_F(WallArtUploadTest, CancelOfTheJPEGIsNoFailureCancelOfTheReportIs) {
    const struct {
        const char* name;
        int bar;
        int32 result;
        const char* event;
    } cases[] = {
        {"JPEG", 0, 0, "userCancelledUpload projectID=p-1 result=JPEG upload cancelled."},
        {"report", 1, 1, "userCancelledUpload projectID=p-1 result=Preflight data upload cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fBars = Bars{};
        fBars.cancelBar = c.bar;
        fEvents.clear();
        EXPECT_EQ(Upload(Jpeg(kChunk + 10), Report()), c.result) << AllLog();
        EXPECT_EQ(fOutcome, PGXUploadOutcome::kCancelled);
        EXPECT_EQ(fBars.aborted, 1);
        ASSERT_EQ(fEvents.size(), 1u);
        EXPECT_EQ(fEvents[0].rfind(c.event, 0), 0u) << fEvents[0];
        EXPECT_TRUE(fOpened.empty());
    }
}

// A chunk file that is gone is never sent: the upload stops as a failure.
TEST_F(WallArtUploadTest, AMissingChunkFileIsNeverSent) {
    fEnv.splitFile = [](const IDFile& source, const IDFile& folder, uint64 size, uint64& count) {
        const int32 r = PGXFileUtils::SplitFile(source, folder, size, count);
        IDFile second = folder;
        PGXFileUtils::PGXAppendPath(second, PGXFileUtils::CreateChunkFileName(2), false, false);
        std::filesystem::remove(second.GetPath());
        return r;
    };
    EXPECT_EQ(Upload(Jpeg(kChunk + 10), Report()), 1);
    EXPECT_EQ(Count(Wire(), "chunk image 0"), 1u);
    EXPECT_EQ(Count(Wire(), "chunk image 1"), 0u);
    EXPECT_EQ(Count(Wire(), "finish"), 0u);
    EXPECT_NE(AllLog().find("Could not read chunk file"), std::string::npos);
}

// Upload addresses that are not https are refused before any byte of the file goes out.
TEST_F(WallArtUploadTest, PlainHttpChunkOrFinishAddressesAreRefused) {
    auto s = Settings();
    s.rawStartUpload =
        R"({"files":{"image":{"upload_info":{"chunk_upload_url":"http://127.0.0.1:1/c","finish_file_url":"{BASE}/f"}},)"
        R"("metadata_file":{"upload_info":{"chunk_upload_url":"{BASE}/c","finish_file_url":"{BASE}/f"}}}})";
    Set(s);
    EXPECT_EQ(Upload(Jpeg(100), Report()), 1);
    EXPECT_EQ(Count(Wire(), "chunk"), 0u);
    EXPECT_NE(AllLog().find("not https"), std::string::npos);
}

// A missing JPEG or report stops the upload before the service hears of the piece.
TEST_F(WallArtUploadTest, AMissingFileStopsBeforeAnyRequest) {
    const struct {
        const char* name;
        bool jpeg, report;
        const char* line;
    } cases[] = {
        {"no JPEG", false, true, "theJPEGFile does not exist"},
        {"no report", true, false, "myXMLFile does not exist"},
        {"neither", false, false, "theJPEGFile does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IDFile jpeg = c.jpeg ? Jpeg(100) : IDFile(fHome.Root() / "gone.jpg");
        const IDFile report = c.report ? Report() : IDFile(fHome.Root() / "gone.xml");
        EXPECT_EQ(Upload(jpeg, report), 1);
        EXPECT_EQ(fOutcome, PGXUploadOutcome::kFailed);
        EXPECT_TRUE(Wire().empty());
        EXPECT_NE(AllLog().find(c.line), std::string::npos);
        EXPECT_TRUE(fEvents.empty());
    }
}

TEST_F(WallArtUploadTest, AMaterialWithoutUploadAttributesStopsBeforeAnyRequest) {
    EXPECT_EQ(Upload(Jpeg(100), Report(), "poster_matte"), 1);
    EXPECT_TRUE(Wire().empty());
}

// The progress callback: a cancel, a stall with no byte sent, and no limit of any kind once
// bytes have gone, however long nothing moves or however slowly they come.
TEST_F(WallArtUploadTest, ProgressCallbackCancelsStallsAndMoves) {
    constexpr int64_t kDay = 24 * 3600;
    const struct {
        const char* name;
        bool cancel;
        int64_t secondsSinceProgress;
        double lastSent;
        curl_off_t uploaded;
        curl_off_t received;
        int expected;
    } cases[] = {
        {"cancel", true, 0, 0, 0, 0, 2},
        {"cancel long after the bytes", true, kDay, 10, 10, 0, 2},
        {"no byte for 181 s", false, 181, 0, 0, 0, 1},
        {"no byte for 180 s", false, 180, 0, 0, 0, 0},
        {"bytes sent, then nothing for 181 s", false, 181, 10, 10, 0, 0},
        {"bytes sent, then nothing for a day", false, kDay, 10, 10, 0, 0},
        {"bytes sent, then one more a day later", false, kDay, 10, 11, 0, 0},
        {"bytes sent, then the reply a day later", false, kDay, 10, 10, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fBars = Bars{};
        if (c.cancel) fBars.cancelBar = 0;
        Bar bar(fBars, 0);
        PGXUploadProgressData d;
        d.progressBar = &bar;
        d.env = &fEnv;
        d.lastProgressTime = Now() - c.secondsSinceProgress;
        d.lastBytesSent = c.lastSent;
        d.fileSize = 100;
        EXPECT_EQ(PGXUploader::ProgressBarUploadCallback(&d, 0, c.received, 100, c.uploaded), c.expected);
        EXPECT_EQ(d.resultText, c.expected == 2 ? "User cancelled" : c.expected == 1 ? "timeout" : "");
        // Only bytes sent count as progress.
        EXPECT_EQ(d.lastProgressTime,
                  c.expected == 0 && c.uploaded > c.lastSent ? Now() : Now() - c.secondsSinceProgress);
    }
}

// The plug-in's own set-up: every function the client calls is there, and the host's
// progress bar is the one it shows.
TEST(WallArtServiceEnvTest, TheProductionSetUpIsComplete) {
    testsupport::TempHome home;
    host::Session session;
    const PGXServiceEnv env = PGXMakeWallArtServiceEnv();
    EXPECT_TRUE(env.log && env.translate && env.bookData && env.caFile && env.debugFileExists &&
                env.debugProxy && env.now && env.sleepMs && env.progress && env.alert && env.openURL &&
                env.splitFile && env.createChunkFolder && env.filesNotPrepared && env.createUUID &&
                env.event);
    EXPECT_EQ(env.creationTool, "Tolva Indesign Plugin");
    EXPECT_NE(env.creationToolVersion.find("_2024w"), std::string::npos);
    EXPECT_EQ(env.bookData(), nullptr);  // no session data in this session
    {
        auto bar = env.progress("Panelcraft", "Uploading art.jpg");
        ASSERT_TRUE(bar);
        bar->SetPosition(50);
    }
    const auto lines = session.GetTranscript().Texts("progress");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("Panelcraft"), std::string::npos) << lines.front();
    IDFile folder;
    pgx::FolderFailure failure;
    EXPECT_EQ(env.createChunkFolder("ChunkedUploads", folder, failure), 0);
    EXPECT_NE(folder.GetPath().string().find("ChunkedFiles"), std::string::npos) << folder.GetPath();
}

}  // namespace
