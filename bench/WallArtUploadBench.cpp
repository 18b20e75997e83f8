// A wall-art JPEG and its report uploaded through the wall-art upload driver to the stand-in
// (in its own process): upload IDs, announcement, 5 MiB chunks of both files, finish and
// status; in pairs with the reference that does the same work without the plug-in: after
// the same upload IDs and announcement, libcurl on one connection splits both files into
// 5 MiB chunk files on disk, sends them through the wall-art chunk endpoint in order and calls
// finish. Both sides keep their chunk files through the timed run (the plug-in keeps them until
// its next start); both sides' chunk folders are removed after it. Every run is checked: the
// driver's outcome is success and the stand-in holds both files with the sources' sizes and
// hashes. The driver runs in a process of its own (this program, started again with
// --upload); its peak resident memory is printed, and so is the data the kernel had not yet
// written to disk at the end of the timed runs (Dirty), which weighs on both sides alike.
//
//   scripts/bench upload-wallart              (300 MiB; PGX_BENCH_UPLOAD_MIB=1024 for 1 GiB)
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
#include "shared/Edition.h"
#include "endpoints/WallArtService.h"
#include "testing/StandIn.h"
#include "tests/support/DataBoss.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/service/PGXUploader.h"
#include "wallart/service/PGXWallArtUpload.h"

namespace {

using benchkit::Require;
using benchkit::SourceFile;
using testsupport::NoBoss;

const PGXWallArtProductIDs kProduct{"bench", "acrylic_gloss", "portrait_8x10", "Bench"};

std::string Dump(json_t* v) {
    char* text = json_dumps(v, JSON_COMPACT);
    std::string s = text ? text : "";
    std::free(text);
    json_decref(v);
    return s;
}

std::string Str(json_t* o, const char* key) {
    json_t* v = json_object_get(o, key);
    return json_is_string(v) ? json_string_value(v) : "";
}

// The child's role: one run of the upload driver; prints "rc=.. outcome=.. seconds=..".
int UploadChild(const std::string& session, const std::string& jpeg, const std::string& report) {
    NoBoss boss;
    PGXBookData data(&boss);
    PGXServiceEnv env = PGXMakeWallArtServiceEnv();
    uploadbench::QuietServiceEnv(env);
    env.bookData = [&data]() -> IPGXBookData* { return &data; };
    env.progress = nullptr;
    env.event = nullptr;
    benchkit::Stopwatch sw;
    PGXUploadOutcome outcome = PGXUploadOutcome::kFailed;
    const int rc = PGXUploadWallArtFiles(env, session, IDFile(jpeg), IDFile(report), kProduct, &outcome);
    const double seconds = sw.Seconds();
    std::cout << benchkit::UploadReport(rc, outcome, seconds);
    return 0;
}

struct World {
    BenchHome home;
    std::unique_ptr<printservice::testing::StandInProcess> standIn;
    NoBoss boss;
    std::unique_ptr<PGXBookData> data;
    PGXServiceEnv env;
    uint64_t mib = uploadbench::FileMiB(300);
    std::filesystem::path uploads;
    SourceFile jpeg, report;
    std::string session;
    long peakRSSKiB = 0;
    long projectDirtyKiB = 0, referenceDirtyKiB = 0;  // the most seen at the end of a timed run

    World() {
        standIn = std::make_unique<printservice::testing::StandInProcess>(home.Root() / "standin");
        Require(standIn->Start(), "the stand-in did not start");
        uploads = home.Root() / "standin" / "uploads";
        printservice::WriteWallArtUrlOverrides(home.Root() / "Desktop", standIn->Url());
        data = std::make_unique<PGXBookData>(&boss);
        env = PGXMakeWallArtServiceEnv();
        uploadbench::QuietServiceEnv(env);
        env.bookData = [this]() -> IPGXBookData* { return data.get(); };
        env.progress = nullptr;
        env.event = nullptr;
        const auto jpegPath = home.Root() / "art.jpg";
        const auto reportPath = home.Root() / "report.xml";
        // portrait_8x10 at 150 ppi, so the stand-in's pixel check passes
        Require(uploadbench::WriteBenchFile(jpegPath,
                                            printservice::wallart::JPEGHeadWithPixelSize(1238, 1538), mib) &&
                    uploadbench::WriteBenchFile(reportPath, "<?xml version=\"1.0\"?><report/>\n", 0),
                "cannot write the files to upload");
        jpeg = SourceFile::Of(jpegPath);
        report = SourceFile::Of(reportPath);
        PGXUploader up(env);
        std::string message;
        up.DoTolvaLogIn("reader@tolva.test", "open sesame", &session, &message);
        Require(!session.empty(), "the log-in at the stand-in failed: " + message);
    }

    double Project() {
        benchkit::EmptyFolder(uploads);
        const benchkit::ChildRun run = benchkit::RunProgram(
            {benchkit::SelfPath(), "--upload", session, jpeg.path.string(), report.path.string()});
        const double seconds = benchkit::RequireUploadRun(run);
        projectDirtyKiB = std::max(projectDirtyKiB, benchkit::DirtyKiB());
        // The chunk files the plug-in keeps until its next start, removed as the reference's are.
        const pgx::Edition& e = pgx::kPanelcraft;
        std::filesystem::remove_all(home.LocalAppData() / e.productFolder / e.cachesFolderName /
                                    e.tempItemsFolderName / e.chunkParentFolder);
        benchkit::RequireStoredCopy(uploads, jpeg, "the JPEG");
        benchkit::RequireStoredCopy(uploads, report, "the report");
        peakRSSKiB = std::max(peakRSSKiB, run.peakRSSKiB);
        return seconds;
    }

    // One file: split into chunk files, the chunks in order through the chunk endpoint, finish.
    void SendFile(uploadbench::Connection& connection, json_t* info, const SourceFile& file,
                  const std::filesystem::path& folder) {
        const std::string chunkURL = Str(info, "chunk_upload_url");
        const std::string finishURL = Str(info, "finish_file_url");
        Require(!chunkURL.empty() && !finishURL.empty(), "the announcement gave no chunk or finish address");
        const auto chunks = uploadbench::SplitPlain(file.path, folder, env.limits.chunkSize);
        for (size_t i = 0; i < chunks.size(); ++i) {
            connection.Send("POST",
                            chunkURL + "?" + uploadbench::SignedQuery(session) + "&chunkNumber=" +
                                std::to_string(i) + "&flowChunkNumber=" + std::to_string(i + 1),
                            chunks[i]);
        }
        const std::string reply = connection.Post(finishURL, uploadbench::SignedQuery(session),
                                                  "application/x-www-form-urlencoded");
        Require(reply.find("\"ok\"") != std::string::npos, "the finish did not answer ok: " + reply);
    }

    double SameChunks() {
        benchkit::EmptyFolder(uploads);
        const auto folder = home.Root() / "reference-chunks";
        benchkit::Stopwatch sw;
        PGXWallArtMaterialAttributes a{};
        Require(PGXGetWallArtMaterialAttributes(kProduct.materialCode, a), "unknown material");
        const std::string apiKey = env.secrets.apiKey;
        std::string reply;
        PGXUploader up(env);
        Require(up.GetTolvaUploadIDsFromServer(
                    Dump(json_pack("{s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s,s:s}", "api_key",
                                   apiKey.c_str(), "color_profile", "None", "color_space", "RGB",
                                   "corner_type", a.corner, "creation_tool", env.creationTool.c_str(),
                                   "creation_tool_version", env.creationToolVersion.c_str(), "finish_type",
                                   kProduct.materialCode.c_str(), "hanging_hardware_type", a.hangingHardware,
                                   "paper_base_type", a.paperBase, "printable_product_dimension",
                                   kProduct.sizeCode.c_str(), "printable_product_type", a.productType,
                                   "session_id", session.c_str(), "title", kProduct.title.c_str())),
                    reply) == 0,
                "the reference got no upload IDs: " + reply);
        json_error_t err;
        json_t* ids = json_loads(reply.c_str(), 0, &err);
        const std::string pieceID = Str(ids, "quillbase_id");
        json_decref(ids);
        Require(!pieceID.empty(), "the reference got no piece ID");
        json_t* files = json_pack("{s:{s:s,s:I},s:{s:s,s:I,s:s}}", "image", "filename",
                                  "wallart_upload.bench.jpg", "size", static_cast<json_int_t>(jpeg.size),
                                  "metadata_file", "filename", "indesign_preflight.bench.xml", "size",
                                  static_cast<json_int_t>(report.size), "media_type", "application/xml");
        const std::string productID = "wallart-" + kProduct.materialCode + "-" + kProduct.sizeCode;
        reply.clear();
        Require(up.GetStartUploadInfoFromServer(
                    Dump(json_pack("{s:s,s:o,s:s,s:s,s:s}", "api_key", apiKey.c_str(), "files", files, "id",
                                   pieceID.c_str(), "product_id", productID.c_str(), "session_id",
                                   session.c_str())),
                    pieceID, reply) == 0,
                "the reference's announcement failed: " + reply);
        json_t* start = json_loads(reply.c_str(), 0, &err);
        json_t* replyFiles = json_object_get(start, "files");
        json_t* image = json_object_get(json_object_get(replyFiles, "image"), "upload_info");
        json_t* metadata = json_object_get(json_object_get(replyFiles, "metadata_file"), "upload_info");
        uploadbench::Connection connection;
        try {
            SendFile(connection, image, jpeg, folder / "image");
            SendFile(connection, metadata, report, folder / "metadata");
        } catch (...) {
            json_decref(start);
            throw;
        }
        json_decref(start);
        const double seconds = sw.Seconds();
        referenceDirtyKiB = std::max(referenceDirtyKiB, benchkit::DirtyKiB());
        std::filesystem::remove_all(folder);
        benchkit::RequireStoredCopy(uploads, jpeg, "the JPEG (reference)");
        benchkit::RequireStoredCopy(uploads, report, "the report (reference)");
        return seconds;
    }
};

void Bench() {
    World w;
    const std::vector<benchkit::Figure> figures = {
        {"wall-art upload, " + uploadbench::SizeText(w.mib) + ", vs the same-chunks reference", true, 1.0},
    };
    const auto ratios = benchkit::RunPairs(figures, benchkit::PairCount(), 1, [&] { return w.Project(); },
                                           {[&] { return w.SameChunks(); }});
    const uint64_t bytes = w.jpeg.size + w.report.size;
    benchkit::Report(std::cout, figures[0], ratios[0],
                     [bytes](double s) { return uploadbench::Throughput(s, bytes); });
    std::printf("peak RSS of the wall-art uploading process, %s: %.1f MiB\n",
                uploadbench::SizeText(w.mib).c_str(), static_cast<double>(w.peakRSSKiB) / 1024.0);
    std::printf("data not yet written to disk (Dirty) at the end of a timed run, most seen: project %.1f MiB, "
                "reference %.1f MiB\n",
                static_cast<double>(w.projectDirtyKiB) / 1024.0, static_cast<double>(w.referenceDirtyKiB) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--upload") return UploadChild(argv[2], argv[3], argv[4]);
    return benchkit::Main("bench_upload-wallart", Bench);
}
