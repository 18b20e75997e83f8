#include "ServiceTestKit.h"
#include "book/data/BookItem.h"
#include "host/HostSession.h"

namespace servicetest {
namespace {

// The chunk size used in the expectations: 5 × 1024 × 1024 bytes. The part count is the file size
// divided by this and rounded up, so 10485760 bytes give 2 parts and 10485761 give 3.
constexpr uint64_t kMiB5 = 5242880;

class UploadTest : public ServiceTest {
protected:
    // Log-in must come before NewBook, which needs the session. pollsBeforeFinal 1 makes the
    // service answer one non-final status before the final one, which gives two status requests.
    void SetUp() override {
        ServiceTest::SetUp();
        fSession = LogIn();
        ASSERT_NO_FATAL_FAILURE(NewBook());
        fItem.SetLKFID("LKF-1");
        auto s = Settings();
        s.pollsBeforeFinal = 1;
        SetSettings(s);
    }

    int32 Upload(const IDFile& cover, const IDFile& pages) {
        PGXUploader up(fEnv);
        return up.UploadBookFilesToServerV2(fSession, fGUID, cover, pages, "P-1", &fItem, &fOutcome);
    }

    // rfind(prefix, 0) == 0 is a prefix test, so "part guts" counts every pages chunk, and
    // "finish" counts the finishes of both files.
    int Count(const std::vector<std::string>& wire, const std::string& prefix) {
        int n = 0;
        for (const auto& w : wire) n += w.rfind(prefix, 0) == 0;
        return n;
    }

    // Asks the stand-in for a new book and keeps its GUID (the second BEL-separated field).
    void NewBook() {
        PGXUploader up(fEnv);
        std::string ids;
        ASSERT_EQ(up.GetNewBookIDFromServerV2(fSession, "trade", "hard", "matte", "20", "t", "a", "none", false, false,
                                              ids),
                  0);
        // The GUID is the text between the first and second BEL. For example, "7\x07abc\x07x"
        // gives "abc\x07x", which is then cut to "abc". Without a second BEL, find gives npos and
        // the rest is kept whole.
        fGUID = ids.substr(ids.find('\x07') + 1);
        fGUID = fGUID.substr(0, fGUID.find('\x07'));
    }
    std::string fSession, fGUID;
    BookItem fItem;
    PGXUploadOutcome fOutcome = PGXUploadOutcome::kFailed;
};

TEST_F(UploadTest, WholeRoadInWireOrderThenTheBookPageOpens) {
    const IDFile cover = MakeFile("cover.pdf", 3000);
    // 10485761 bytes split into 5242880, 5242880 and 1.
    const IDFile pages = MakeFile("pages.pdf", 2 * kMiB5 + 1);  // three chunks, the last of one byte
    ASSERT_EQ(Upload(cover, pages), 0) << AllLog();
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kProcessed);
    std::vector<std::string> wire = Wire();
    ASSERT_GE(wire.size(), 7u);
    // Only the first seven requests are compared, since further status polls may follow.
    const std::vector<std::string> head(wire.begin(), wire.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"part cover 1", "finish cover", "part guts 1", "part guts 2",
                                              "part guts 3", "finish guts", "status"}));
    ASSERT_EQ(fOpened.size(), 1u);
    EXPECT_EQ(fOpened[0], fStandIn.Url() + "/books/" + fGUID);
    EXPECT_TRUE(fAlerts.empty());
    // The finalize body carries the ETags exactly as the service sent them, quotes included.
    const auto fin = fStandIn.Service().Requests("finish");
    // Index 0 is the cover's finish and index 1 is the pages' finish.
    ASSERT_EQ(fin.size(), 2u);
    // The pattern is {"ETag":"\" in the body, so the ETag value begins with an escaped quote kept
    // from the service's reply.
    EXPECT_NE(fin[1].body.find("{\"ETag\":\"\\\""), std::string::npos) << fin[1].body;
    EXPECT_NE(fin[1].body.find("\"PartNumber\":3}]"), std::string::npos) << fin[1].body;
    // The body must open with file_id, and upload_id must come before the parts array, whose last
    // entry is part 3.
    EXPECT_EQ(fin[1].body.rfind("{\"file_id\":\"", 0), 0u) << fin[1].body;
    EXPECT_LT(fin[1].body.find(",\"upload_id\":\""), fin[1].body.find(",\"parts\":[{\"ETag\""));
    // The assembled files equal what was sent.
    auto& st = printservice::BookService(fStandIn.Service());
    // The service's state is shared, so its mutex is held while its file records are read.
    std::lock_guard<std::mutex> lock(st.mutex);
    for (const auto& [id, f] : st.files) {
        if (f.bookGUID != fGUID) continue;
        // Each assembled pages file must equal the pages file sent; every other kind is compared
        // with the cover.
        EXPECT_EQ(testsupport::ReadFile(f.assembledPath),
                  testsupport::ReadFile((f.kind == "guts" ? pages : cover).GetPath()));
    }
}

TEST_F(UploadTest, ChunkCountsAtTheBoundary) {
    struct Row {
        uint64_t size;
        int parts;
    };
    // Both rows run in one test, so each slices off the wire requests of the earlier row. The
    // 100-byte cover is always one part.
    for (const Row& r : {Row{2 * kMiB5, 2}, Row{2 * kMiB5 + 1, 3}}) {
        const size_t before = Wire().size();
        ASSERT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", r.size)), 0) << AllLog();
        const std::vector<std::string> all = Wire();
        // The count is cast to long so it can be added to the iterator.
        const std::vector<std::string> wire(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(Count(wire, "part guts"), r.parts) << r.size;
        EXPECT_EQ(Count(wire, "part cover"), 1);
    }
}

TEST_F(UploadTest, PartReplyFaults) {
    struct Row {
        const char* name;
        bool omitETag;
        int status;
        const char* logged;
        bool chunkFileKept;
    };
    // A 200 without an ETag deletes the cover's chunk file; a 201 keeps it. In both rows the cover
    // fails, so no finish and no pages part is sent, and Upload returns 1.
    const Row rows[] = {
        {"200 without ETag", true, 0, "ERROR: [CURLHE_MISSING] in PGXUploader::UploadOneChunkV2()", false},
        {"201 on a part", false, 201,
         "ERROR: Unexpected HTTP status code [201] returned for chunk NUMBER 1 (INDEX = 0). "
         "[PGXUploader::UploadOneChunkV2]",
         true},
    };
    for (const auto& r : rows) {
        auto s = Settings();
        s.omitETag = r.omitETag;
        SetSettings(s);
        // Clearing first keeps the 201 from one row out of the next.
        fStandIn.Service().ClearMisbehaviour();
        if (r.status) fStandIn.Service().SetMisbehaviour("part", {.status = r.status});
        const size_t before = Wire().size();
        EXPECT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 1) << r.name;
        EXPECT_EQ(fOutcome, PGXUploadOutcome::kFailed);
        EXPECT_TRUE(Logged(r.logged)) << r.name << "\n" << AllLog();
        EXPECT_TRUE(Logged("ERROR: UploadChunkedPDFFileV2() for the cover failed")) << r.name;
        const std::vector<std::string> all = Wire();
        const std::vector<std::string> wire(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(Count(wire, "finish"), 0) << r.name;
        EXPECT_EQ(Count(wire, "part guts"), 0) << r.name;
        // The cover's chunk file: deleted after a 200, kept otherwise.
        bool found = false;
        std::error_code ec;
        // Walks the whole home, using the error_code overload so it does not throw. It looks for
        // Chunk_1.lkfchunk in a directory whose name starts with "cover_".
        for (const auto& e : std::filesystem::recursive_directory_iterator(fHome.Root(), ec)) {
            found = found || (e.path().filename() == "Chunk_1.lkfchunk" &&
                              e.path().parent_path().filename().string().rfind("cover_", 0) == 0);
        }
        EXPECT_EQ(found, r.chunkFileKept) << r.name;
        // This row's chunk files are removed so that the next row's search cannot find them.
        std::filesystem::remove_all(fHome.LocalAppData(), ec);
    }
}

TEST_F(UploadTest, StallIsResentWithAFreshClockAfterAPause) {
    // The clock jumps while the first try of the cover's chunk waits for its first byte.
    fEnv.limits.resendWindowSeconds = 100000;
    std::atomic<bool> stalling{true};
    auto base = fEnv.now;
    // While stalling, each clock read adds 100 to fAdvance before reading the base clock.
    fEnv.now = [this, base, &stalling] {
        if (stalling) fAdvance += 100;
        return base();
    };
    auto log = fEnv.log;
    // The first "timed out" log line ends the advance, so the resend runs on a steady clock.
    fEnv.log = [log, &stalling](const std::string& l) {
        if (l.find("Chunk upload timed out.") != std::string::npos) stalling = false;
        log(l);
    };
    ASSERT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 0) << AllLog();
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kProcessed);
    EXPECT_TRUE(Logged("Chunk upload timed out. Chunk will need to be resent."));
    EXPECT_TRUE(Logged("Resending chunk 1"));
    ASSERT_FALSE(fSleeps.empty());
    // The first pause is the resend wait from the limits.
    EXPECT_EQ(fSleeps.front(), fEnv.limits.resendWaitMs);
    EXPECT_EQ(Wire().front(), "part cover 1");
}

TEST_F(UploadTest, EndlessStallStopsAfterTheBoundedTries) {
    // The clock advances on every read, so every try times out. Three tries have two pauses
    // between them, and the upload then fails with no finish and no page opened.
    fEnv.limits.maxTries = 3;
    fEnv.limits.resendWindowSeconds = 1000000;
    auto base = fEnv.now;
    fEnv.now = [this, base] {
        fAdvance += 100;
        return base();
    };
    EXPECT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 1);
    EXPECT_TRUE(Logged("Chunk 1 timed out 3 times"));
    EXPECT_EQ(fSleeps.size(), 2u);
    EXPECT_TRUE(Wire().empty() || Count(Wire(), "finish") == 0);
    EXPECT_TRUE(fOpened.empty());
}

// Once a chunk's first byte has gone, it is waited for however long its bytes and its answer
// take; only a cancel ends the wait.
TEST_F(UploadTest, AChunkIsWaitedForHoweverLongItTakesAfterItsFirstByte) {
    // Each run gets a new book and a cover of the given size.
    CheckLongChunkSends(
        fEnv, fStandIn.Service(), "part", "/part/",
        [this](uint64_t coverSize) {
            NewBook();
            return Upload(MakeFile("c.pdf", coverSize), MakeFile("p.pdf", 100));
        },
        [this] { return fOutcome; });
}

// A chunk that has sent no byte for 180 s, the stall limit, ends the file at once: its resend
// window has passed too.
TEST_F(UploadTest, AChunkWithNoByteForTheStallLimitEndsTheFileInTimeout) {
    // The stall check expects the chunk's "timeout" result to end the upload as a failure.
    CheckStalledChunk(fEnv, "/part/", "resultStr: \"timeout\"",
                      [this] { return Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)); });
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kFailed);
    EXPECT_TRUE(Logged("Progress bar result reported timeout in PGXUploader::UploadOneChunkV2()."));
}

// Chunk sends, finishes and status polls keep their connection checked by TCP keepalive; a
// chunk send and a finish have no limit on the whole request, a status poll its 2 s.
TEST_F(UploadTest, EachRequestOfTheUploadHasItsLimitsAndKeepalive) {
    testsupport::curlrecord::Clear();
    ASSERT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", kMiB5 + 1)), 0) << AllLog();
    // Only the chunk, finish and status-poll transfers are checked, each by its path.
    CheckRequestLimits({
        {"chunk", "/part/", 0, 0, 0, 0},
        {"finish", "/pdf_books/finish/", 180, 0, 0, 0},
        {"status", "/pdf_processing_status/", 0, 2000, 0, 2000},
    });
}

TEST_F(UploadTest, CancelInTheCoverIsNeitherSuccessNorFailure) {
    // Bar 0 is the cover's. A cover of 3 × 5 MiB has three chunks, so the cancel on the first
    // progress call comes inside the file.
    fBars.cancelBar = 0;  // the cover's bar
    fBars.cancelAtCall = 1;
    // A cancel still returns 0; it shows only in the outcome, with no alert, no page opened and
    // one bar aborted.
    EXPECT_EQ(Upload(MakeFile("c.pdf", 3 * kMiB5), MakeFile("p.pdf", 100)), 0);
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kCancelled);
    EXPECT_TRUE(Logged("CANCELLED: UploadChunkedPDFFileV2() user cancelled the cover file upload"));
    EXPECT_EQ(Count(Wire(), "finish"), 0);
    EXPECT_EQ(Count(Wire(), "part guts"), 0);
    EXPECT_TRUE(fAlerts.empty());
    EXPECT_TRUE(fOpened.empty());
    EXPECT_EQ(fBars.aborted, 1);
}

// A file's finish has no time limit; its bar stays open at 100 % while the service puts the
// file together, and a Cancel there ends the upload as a cancel, nothing more sent.
TEST_F(UploadTest, CancelWhileTheServiceHoldsAFinishEndsTheUploadAsACancel) {
    // The cover's finish is answered only after a long while (real time).
    fStandIn.Service().SetMisbehaviour("finish", {.delayMs = 30000, .times = 1});
    // The cancel fires once the service has seen a finish request, while that finish is still
    // held.
    fBars.cancelBar = 0;  // the cover's bar, once the service holds its finish
    fBars.cancelWhen = [this] { return fStandIn.Service().RequestCount("finish") > 0; };
    testsupport::curlrecord::Clear();
    EXPECT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 0) << AllLog();
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kCancelled);
    EXPECT_TRUE(Logged("CANCELLED: FinalizeAllChunksV2() user cancelled the cover file upload")) << AllLog();
    // Only the cover's single chunk reaches the wire; the pages are never sent.
    EXPECT_EQ(Wire(), std::vector<std::string>{"part cover 1"});
    EXPECT_EQ(fStandIn.Service().RequestCount("book_status"), 0);
    EXPECT_TRUE(fAlerts.empty());
    EXPECT_TRUE(fOpened.empty());
    EXPECT_EQ(fBars.titles.size(), 1u);
    ASSERT_FALSE(fBars.positions.empty());
    EXPECT_EQ(fBars.positions.back(), 100);
    EXPECT_EQ(fBars.aborted, 1);
    const std::vector<testsupport::curlrecord::Transfer> finishes =
        testsupport::curlrecord::TransfersTo("/pdf_books/finish/");
    ASSERT_EQ(finishes.size(), 1u);
    // The held finish ended through the progress callback, not through a time limit.
    EXPECT_EQ(finishes[0].result, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(finishes[0].LimitsAfterConnecting(), "");  // still no time limit
}

// The plug-in's own environment shows the host's progress bar for every file and for the
// status poll, and the user can cancel it.
TEST_F(UploadTest, ThePlugInsProgressBarsAreTheHostsAndCanBeCancelled) {
    // Taking the plug-in's own progress function makes the bars appear in the host session's
    // transcript.
    fEnv.progress = PGXMakeBookServiceEnv().progress;
    ASSERT_TRUE(fEnv.progress);
    const struct {
        const char* name;
        bool cancel;
        PGXUploadOutcome outcome;
        size_t bars;
    } cases[] = {
        {"runs to the end", false, PGXUploadOutcome::kProcessed, 3},  // cover, pages, status poll
        {"cancelled in the first bar", true, PGXUploadOutcome::kCancelled, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Session session;
        // One user step cancels the progress at "0", the first bar.
        if (c.cancel) session.User().Append(host::UserStep{"cancel-progress", {{"at", "0"}}, 1});
        EXPECT_EQ(Upload(MakeFile("c.pdf", 3 * kMiB5), MakeFile("p.pdf", 100)), 0) << AllLog();
        EXPECT_EQ(fOutcome, c.outcome);
        const auto lines = session.GetTranscript().Texts("progress");
        auto count = [&](const std::string& part) {
            return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(part) != std::string::npos;
            }));
        };
        // A full run opens and closes three bars: the cover, the pages and the status poll. A
        // cancel in the first bar leaves only that one.
        EXPECT_EQ(count("| open"), c.bars);
        EXPECT_EQ(count("| closed"), c.bars);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().rfind("T(0x16f100kUploadProgressBarTitle) | ", 0), 0u) << lines.front();
        EXPECT_EQ(count("cancelled by the user"), c.cancel ? 1u : 0u);
        // The status poll's bar carries its task text.
        EXPECT_EQ(count("T(0x16f100kLeafcraftKey) | T(0x16f100kUploadedAndProcessingKey) | ") > 0, !c.cancel);
    }
}

TEST_F(UploadTest, UnsoundPlansSendNothing) {
    struct Row {
        const char* name;
        std::string extraPartFor;
        std::string rawPlan;
        const char* logged;
    };
    // The template holds one part whose URL is substituted for "{URL}" (5 characters). The same
    // file entry serves as both guts and cover.
    const std::string part = "{\"part_number\":1,\"upload_url\":\"{URL}\"}";
    auto plan = [&](const std::string& url) {
        std::string p = part;
        p.replace(p.find("{URL}"), 5, url);
        std::string f = "{\"upload_info\":{\"finish_file_url\":\"{BASE}/api/v2/pdf_books/finish/x\",\"file_id\":\"x\","
                        "\"multipart_upload\":{\"upload_id\":\"u\",\"parts\":[" + p + "]}}}";
        return "{\"files\":{\"guts\":" + f + ",\"cover\":" + f + "}}";
    };
    // The first two rows add one part beyond the chunk count computed locally. The last two give a
    // part URL that is plain http or not http at all. In every row the upload returns 1 before any
    // part request.
    const std::vector<Row> rows = {
        {"one cover part too many", "cover", "", "ERROR: The server and LKF disagree on chunk count for cover"},
        {"one pages part too many", "guts", "", "ERROR: The server and LKF disagree on chunk count for guts"},
        {"plain http part", "", plan("http://127.0.0.1:1/upload"), "jsonUploadData constructor failed"},
        {"part elsewhere", "", plan("ftp://127.0.0.1/x"), "jsonUploadData constructor failed"},
    };
    for (const auto& r : rows) {
        auto s = Settings();
        s.extraPartFor = r.extraPartFor;
        s.rawPlan = r.rawPlan;
        SetSettings(s);
        EXPECT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 1) << r.name;
        EXPECT_TRUE(Logged(r.logged)) << r.name << "\n" << AllLog();
        EXPECT_EQ(fStandIn.Service().RequestCount("part"), 0) << r.name;
    }
}

TEST_F(UploadTest, ProcessingOutcomes) {
    using Form = printservice::PageAddressForm;
    struct Row {
        const char* name;
        std::string finalStatus;
        int pollsBeforeFinal;
        bool pdf;
        int statusCode;  // forced on the status endpoint (0: none)
        int32 result;
        PGXUploadOutcome outcome;
        std::vector<std::string> alerts;  // a success without a final status promises no page
        int statusRequests;  // -1: not checked
        Form bookURL = Form::kText;  // how the final status carries "book_url"
        bool cancelWait = false;     // the user cancels the wait as the final status comes
    };
    // The alert expected when the upload finished but processing never ended.
    const std::string notFinal = UploadSuccessful(PGXUploadSuccess::kNotFinal);
    // pollsBeforeFinal n gives n + 1 status requests when a final status comes. "never final"
    // stops after 15 requests with the not-final alert and still returns 0.
    const std::vector<Row> rows = {
        {"success at once", "success", 0, true, 0, 0, PGXUploadOutcome::kProcessed, {}, 1},
        {"failure", "failure", 0, true, 0, 1, PGXUploadOutcome::kFailed, {}, 1},
        {"invalid on demand", "invalid", 1, true, 0, 1, PGXUploadOutcome::kFailed, {}, 2},
        {"not a PDF", "success", 0, false, 0, 1, PGXUploadOutcome::kFailed, {}, 1},
        {"never final", "success", 1000, true, 0, 0, PGXUploadOutcome::kUploadedNotProcessed, {notFinal}, 15},
        {"HTTP 503", "success", 0, true, 503, 1, PGXUploadOutcome::kFailed, {}, 1},
        // The status decides, whatever else the reply holds.
        {"failure with no page address member",
         "failure",
         0,
         true,
         0,
         1,
         PGXUploadOutcome::kFailed,
         {},
         1,
         Form::kOmitted},
        {"invalid with no page address member",
         "invalid",
         1,
         true,
         0,
         1,
         PGXUploadOutcome::kFailed,
         {},
         2,
         Form::kOmitted},
        {"failure with a page address that is a number",
         "failure",
         0,
         true,
         0,
         1,
         PGXUploadOutcome::kFailed,
         {},
         1,
         Form::kNumber},
        {"not a PDF, with no page address member",
         "success",
         0,
         false,
         0,
         1,
         PGXUploadOutcome::kFailed,
         {},
         1,
         Form::kOmitted},
        // A refusal that comes as the user stops waiting is still a refusal.
        {"failure as the wait is cancelled",
         "failure",
         0,
         true,
         0,
         1,
         PGXUploadOutcome::kFailed,
         {},
         1,
         Form::kText,
         true},
        {"success as the wait is cancelled",
         "success",
         0,
         true,
         0,
         0,
         PGXUploadOutcome::kUploadedNotProcessed,
         {notFinal},
         1,
         Form::kText,
         true},
    };
    for (const auto& r : rows) {
        auto s = Settings();
        s.finalStatus = r.finalStatus;
        s.pollsBeforeFinal = r.pollsBeforeFinal;
        s.bookURLForm = r.bookURL;
        SetSettings(s);
        fStandIn.Service().ClearMisbehaviour();
        if (r.statusCode) fStandIn.Service().SetMisbehaviour("book_status", {.status = r.statusCode});
        fAlerts.clear();
        fOpened.clear();
        fBars = BarScript{};
        if (r.cancelWait) {
            // Bars 0 and 1 are the two files' bars, and 2 is the wait's bar.
            fBars.cancelBar = 2;  // the two files' bars, then the wait's
            fBars.cancelAtCall = 1;
        }
        // A fresh book each time, so its poll count starts at 0.
        ASSERT_NO_FATAL_FAILURE(NewBook());
        const int before = fStandIn.Service().RequestCount("book_status");
        EXPECT_EQ(Upload(MakeFile("c.pdf", 100, r.pdf), MakeFile("p.pdf", 100, r.pdf)), r.result) << r.name;
        EXPECT_EQ(fOutcome, r.outcome) << r.name;
        EXPECT_EQ(fAlerts, r.alerts) << r.name;
        // The book page opens only for a processed outcome.
        EXPECT_EQ(fOpened.size(), r.outcome == PGXUploadOutcome::kProcessed ? 1u : 0u) << r.name;
        if (r.statusRequests >= 0) {
            EXPECT_EQ(fStandIn.Service().RequestCount("book_status") - before, r.statusRequests) << r.name;
        }
    }
}

TEST_F(UploadTest, StatusPollTimingAndCancel) {
    // Requests come in the 4th, 8th, ... pass; the cancel button is looked at after a request.
    auto s = Settings();
    s.pollsBeforeFinal = 1000;
    SetSettings(s);
    ASSERT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 0);
    const std::vector<int64_t> sleeps = fSleeps;
    // A never-final wait pauses 60 times: 15 requests, one every 4th pass.
    EXPECT_EQ(sleeps.size(), 60u);
    fSleeps.clear();
    // The bars so far plus 2 skips the next upload's cover and pages bars and targets its status
    // bar.
    fBars.cancelBar = static_cast<int>(fBars.titles.size()) + 2;  // the status bar of the next upload
    fBars.cancelAtCall = 1;
    fAlerts.clear();
    EXPECT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 0);
    EXPECT_EQ(fOutcome, PGXUploadOutcome::kUploadedNotProcessed);
    EXPECT_EQ(fSleeps.size(), 3u);  // three pauses, then the first request, then the cancel
    EXPECT_EQ(fAlerts, std::vector<std::string>{UploadSuccessful(PGXUploadSuccess::kNotFinal)});
    EXPECT_TRUE(Logged("User cancelled getting the book status"));
}

// The end of the wait for processing as the user meets it: the book's page opens, or the
// upload-successful alert says what happened. Processed means the service said "success".
TEST_F(UploadTest, TheEndOfTheWaitIsToldAsItHappened) {
    CheckUploadEnds(
        fEnv, "Could not open the book URL",
        [this](const testsupport::UploadEnd& e) {
            auto s = Settings();
            // noBookURL is set only when the page address is absent but its member is present; a
            // missing member is set through bookURLForm instead.
            s.noBookURL = e.noPageAddress && !e.noPageMember;
            s.bookURLForm = e.noPageMember ? printservice::PageAddressForm::kOmitted
                                           : printservice::PageAddressForm::kText;
            s.pollsBeforeFinal = e.neverFinal ? 1000 : 0;
            SetSettings(s);
            NewBook();
        },
        [this](const testsupport::UploadEnd& e) {
            EXPECT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 0) << AllLog();
            EXPECT_EQ(fOutcome,
                      e.neverFinal ? PGXUploadOutcome::kUploadedNotProcessed : PGXUploadOutcome::kProcessed);
        },
        [this] { return fStandIn.Url() + "/books/" + fGUID; });
}

TEST_F(UploadTest, HttpBookPageGoesToTheBrowserOnly) {
    auto s = Settings();
    s.bookURLIsHttp = true;
    SetSettings(s);
    ASSERT_EQ(Upload(MakeFile("c.pdf", 100), MakeFile("p.pdf", 100)), 0);
    ASSERT_EQ(fOpened.size(), 1u);
    // An http page address is still opened in the browser.
    EXPECT_EQ(fOpened[0].rfind("http://127.0.0.1:", 0), 0u);
}

// A small PDF whose page tree declares `count` pages (with a second level when `nested`).
std::string PagedPDF(int count, bool nested) {
    // The root Pages node declares count. When nested, the inner node declares count / 2 (10 for
    // 20), yet that row expects success, so only the root's /Count decides.
    std::string x = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    x += "2 0 obj\n<< /Type /Pages\n   /Kids [ 3 0 R ]\n   /Count " + std::to_string(count) + "\n>>\nendobj\n";
    if (nested) {
        x += "3 0 obj\n<< /Type/Pages /Parent 2 0 R /Kids [ 4 0 R ] /Count " + std::to_string(count / 2) + " >>\nendobj\n";
        x += "4 0 obj\n<< /Type /Page /Parent 3 0 R >>\nendobj\n";
    } else {
        x += "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n";
    }
    return x + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

TEST_F(UploadTest, ThePagesFileMustDeclareTheBooksPageCount) {
    struct Row {
        const char* name;
        std::string cover;
        std::string pages;  // the book has 20 pages
        PGXUploadOutcome outcome;
    };
    // The book has 20 pages, so 21 fails. The cover's count is ignored, and a compressed page tree
    // that cannot be read is not counted. A cover that is not a PDF fails.
    const std::vector<Row> rows = {
        {"20 pages", PagedPDF(2, false), PagedPDF(20, false), PGXUploadOutcome::kProcessed},
        {"20 pages in a deeper tree", PagedPDF(2, false), PagedPDF(20, true), PGXUploadOutcome::kProcessed},
        {"21 pages", PagedPDF(2, false), PagedPDF(21, false), PGXUploadOutcome::kFailed},
        {"the cover's count does not matter", PagedPDF(20, false), PagedPDF(20, false), PGXUploadOutcome::kProcessed},
        {"a page tree it cannot read is not counted", PagedPDF(2, false), "%PDF-1.5\n(compressed)", PGXUploadOutcome::kProcessed},
        {"the cover is no PDF", "GIF89a", PagedPDF(20, false), PGXUploadOutcome::kFailed},
    };
    for (const Row& r : rows) {
        ASSERT_NO_FATAL_FAILURE(NewBook());
        testsupport::WriteFile(fHome.Root() / "c.pdf", r.cover);
        testsupport::WriteFile(fHome.Root() / "p.pdf", r.pages);
        fOpened.clear();
        // Code 0 is expected for a processed outcome and 1 for any other.
        EXPECT_EQ(Upload(IDFile(fHome.Root() / "c.pdf"), IDFile(fHome.Root() / "p.pdf")),
                  r.outcome == PGXUploadOutcome::kProcessed ? 0 : 1)
            << r.name;
        EXPECT_EQ(fOutcome, r.outcome) << r.name;
        EXPECT_EQ(fOpened.size(), r.outcome == PGXUploadOutcome::kProcessed ? 1u : 0u) << r.name;
    }
}

}  // namespace
}  // namespace servicetest
