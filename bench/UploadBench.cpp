// A pages PDF uploaded through the book upload driver to the stand-in (in its own process),
// in pairs with references that do the same work:
// - the same protocol without the plug-in: libcurl on one connection, after the new book and
//   the upload plan, splits both files into 5 MiB chunk files on disk, PUTs the parts in
//   order, and calls finish, so that the stand-in checks the ETags and assembles the file;
// - the single-stream limit: one `curl -T` of the whole file (no split, no parts, no finish).
// The three take turns in a rotating order (the kit's runner): the run right after the
// single-stream one writes its parts while the disk is still busy with that run's whole file,
// and no side always gets that place. Every run is checked: the driver's outcome is success
// (not only its return code) and the stand-in holds the assembled files with the sources'
// sizes and hashes. The driver runs in a process of its own (this program, started again with
// --upload), whose peak resident memory is the upload's alone.
//
//   scripts/bench upload                 (1 GiB; PGX_BENCH_UPLOAD_MIB=256 or 4096 for others;
//                                         PGX_BENCH_RSS_ONLY=1: two checked project runs, memory only)
#include <jansson.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "BenchKit.h"
#include "PrintService.h"
#include "UploadBenchKit.h"
#include "UrlOverrides.h"
#include "book/data/BookItem.h"
#include "book/data/PGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/service/PGXServerUploadData.h"
#include "testing/StandIn.h"

namespace {

using benchkit::Require;
using benchkit::SourceFile;

const char kUser[] = "reader@tolva.test";

// The book's GUID from the new-book reply (four ids joined by BEL, the GUID second).
std::string GuidOf(const std::string& ids) {
    const size_t a = ids.find('\x07');
    if (a == std::string::npos) return {};
    const size_t b = ids.find('\x07', a + 1);
    return ids.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

std::string NewBook(PGXUploader& up, const std::string& session) {
    std::string ids;
    if (up.GetNewBookIDFromServerV2(session, "trade", "hard", "matte", "200", "Bench", "Bench", "none", false,
                                    false, ids) != 0) {
        return {};
    }
    return GuidOf(ids);
}

// The child's role: one run of the upload driver; prints "rc=.. outcome=.. seconds=..".
int UploadChild(const std::string& session, const std::string& cover, const std::string& pages) {
    PGXBookData bookData;
    PGXServiceEnv env = PGXMakeBookServiceEnv();
    uploadbench::QuietServiceEnv(env);
    env.bookData = [&bookData]() -> IPGXBookData* { return &bookData; };
    bookData.SetLogInSession(kUser, session);
    benchkit::Stopwatch sw;
    if (std::getenv("PGX_BENCH_TRACE")) {  // the driver's log, stamped, to see where the time goes
        env.log = [&sw](const std::string& line) { std::cerr << sw.Seconds() << " " << line << "\n"; };
    }
    PGXUploader up(env);
    const std::string guid = NewBook(up, session);
    if (guid.empty()) {
        std::cout << "rc=new-book-failed\n";
        return 0;
    }
    BookItem item;
    item.SetLKFID("bench");
    PGXUploadOutcome outcome = PGXUploadOutcome::kFailed;
    const int rc =
        up.UploadBookFilesToServerV2(session, guid, IDFile(cover), IDFile(pages), "P", &item, &outcome);
    const double seconds = sw.Seconds();
    std::cout << benchkit::UploadReport(rc, outcome, seconds);
    return 0;
}

struct World {
    BenchHome home;
    std::unique_ptr<printservice::testing::StandInProcess> standIn;
    std::unique_ptr<PGXBookData> bookData;
    PGXServiceEnv env;
    uint64_t mib = uploadbench::FileMiB(1024);
    std::filesystem::path uploads;
    SourceFile pages, cover;
    std::string session;
    long peakRSSKiB = 0;

    World() {
        standIn = std::make_unique<printservice::testing::StandInProcess>(home.Root() / "standin");
        Require(standIn->Start(), "the stand-in did not start");
        uploads = home.Root() / "standin" / "uploads";
        printservice::WriteBookUrlOverrides(home.Root() / "Desktop", standIn->Url());
        bookData = std::make_unique<PGXBookData>();
        env = PGXMakeBookServiceEnv();
        uploadbench::QuietServiceEnv(env);
        env.bookData = [this]() -> IPGXBookData* { return bookData.get(); };
        const auto pagesPath = home.Root() / "pages.pdf";
        const auto coverPath = home.Root() / "cover.pdf";
        Require(uploadbench::WriteBenchFile(pagesPath, "%PDF-1.7\n", mib) &&
                    uploadbench::WriteBenchFile(coverPath, "%PDF-1.7\n", 0),
                "cannot write the files to upload");
        { std::ofstream(coverPath, std::ios::app | std::ios::binary) << std::string(4096, 'c'); }
        pages = SourceFile::Of(pagesPath);
        cover = SourceFile::Of(coverPath);
        PGXUploader up(env);
        std::string message;
        up.DoTolvaLogIn(kUser, "open sesame", &session, &message);
        Require(!session.empty(), "the log-in at the stand-in failed: " + message);
        bookData->SetLogInSession(kUser, session);
    }

    double Project() {
        benchkit::EmptyFolder(uploads);
        const benchkit::ChildRun run = benchkit::RunProgram(
            {benchkit::SelfPath(), "--upload", session, cover.path.string(), pages.path.string()});
        const double seconds = benchkit::RequireUploadRun(run);
        benchkit::RequireStoredCopy(uploads, pages, "the pages PDF");
        benchkit::RequireStoredCopy(uploads, cover, "the cover PDF");
        peakRSSKiB = std::max(peakRSSKiB, run.peakRSSKiB);
        return seconds;
    }

    // One file by the plan: split into chunk files, the parts in order, finish.
    void SendByPlan(uploadbench::Connection& connection, PGXFileUploadInfo& info, const SourceFile& file,
                    const std::filesystem::path& folder) {
        const auto parts = uploadbench::SplitPlain(file.path, folder, env.limits.chunkSize);
        Require(parts.size() == info.GetNumParts(), "the upload plan has " +
                                                        std::to_string(info.GetNumParts()) +
                                                        " parts, the file " + std::to_string(parts.size()));
        json_t* list = json_array();
        for (size_t i = 0; i < parts.size(); ++i) {
            std::string etag;
            connection.Send("PUT", info.GetPartUploadURL(i), parts[i], &etag);
            std::filesystem::remove(parts[i]);
            json_array_append_new(list, json_pack("{s:s,s:I}", "ETag", etag.c_str(), "PartNumber",
                                                  static_cast<json_int_t>(i + 1)));
        }
        json_t* body = json_pack("{s:s,s:s,s:o}", "file_id", info.GetFileID().c_str(), "upload_id",
                                 info.GetUploadID().c_str(), "parts", list);
        char* text = json_dumps(body, JSON_COMPACT);
        const std::string bodyText = text ? text : "";
        std::free(text);
        json_decref(body);
        const std::string reply = connection.Post(
            info.GetFinishFileURL() + "?" + uploadbench::SignedQuery(session), bodyText, "application/json");
        Require(reply.find("\"ok\"") != std::string::npos, "the finish did not answer ok: " + reply);
    }

    double SameProtocol() {
        benchkit::EmptyFolder(uploads);
        const auto folder = home.Root() / "reference-chunks";
        benchkit::Stopwatch sw;
        PGXUploader up(env);
        const std::string guid = NewBook(up, session);
        Require(!guid.empty(), "the reference got no new book");
        std::string reply;
        Require(up.GetChunkUploadInfoJSONFromServerV2(session, guid, IDFile(cover.path), IDFile(pages.path),
                                                      "P", "bench", reply) == 0,
                "the reference got no upload plan");
        PGXServerUploadData plan(reply);
        Require(
            plan.IsValid() && plan.LoadUploadPartsURLs("cover") == 0 && plan.LoadUploadPartsURLs("guts") == 0,
            "the upload plan cannot be read");
        uploadbench::Connection connection;
        SendByPlan(connection, *plan.GetCoverUploadInfo(), cover, folder / "cover");
        SendByPlan(connection, *plan.GetGutsUploadInfo(), pages, folder / "guts");
        const double seconds = sw.Seconds();
        std::filesystem::remove_all(folder);
        benchkit::RequireStoredCopy(uploads, pages, "the pages PDF (reference)");
        benchkit::RequireStoredCopy(uploads, cover, "the cover PDF (reference)");
        return seconds;
    }

    double SingleStream() { return uploadbench::CurlWholeFile(pages, standIn->Url(), uploads); }
};

void Bench() {
    World w;
    const std::string size = uploadbench::SizeText(w.mib);
    if (std::getenv("PGX_BENCH_RSS_ONLY")) {  // the memory figure alone: project runs, each checked
        for (int i = 0; i < 2; ++i) w.Project();
        const double peak = static_cast<double>(w.peakRSSKiB) / 1024.0;
        std::printf("peak RSS of the uploading process, %s: %.1f MiB\n", size.c_str(), peak);
        std::printf("@@rss|%s|%.1f\n", size.c_str(), peak);
        return;
    }
    const std::vector<benchkit::Figure> figures = {
        {"book upload, " + size + ", vs the same-protocol reference", true, 1.0},
        {"book upload, " + size + ", vs one curl -T (the single-stream limit)", true, 0},
    };
    const auto ratios =
        benchkit::RunPairs(figures, benchkit::PairCount(), w.mib <= 1024 ? 1 : 0, [&] { return w.Project(); },
                           {[&] { return w.SameProtocol(); }, [&] { return w.SingleStream(); }});
    const uint64_t bytes = w.pages.size + w.cover.size;
    for (size_t i = 0; i < figures.size(); ++i) {
        benchkit::Report(std::cout, figures[i], ratios[i],
                         [bytes](double s) { return uploadbench::Throughput(s, bytes); });
    }
    const double peak = static_cast<double>(w.peakRSSKiB) / 1024.0;
    std::printf("peak RSS of the uploading process, %s: %.1f MiB\n", size.c_str(), peak);
    std::printf("@@rss|%s|%.1f\n", size.c_str(), peak);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--upload") return UploadChild(argv[2], argv[3], argv[4]);
    return benchkit::Main("bench_upload", Bench);
}
