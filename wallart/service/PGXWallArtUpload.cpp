/*
 * Runs one wall-art upload from start to finish. It first checks that both files exist and that
 * the material is known. It then posts the upload-IDs request and keeps the reply's "quillbase_id"
 * as the piece ID. A start-upload request announces both files, and the reply gives each file's
 * chunk and finish URLs. The JPEG is sent chunked before the metadata file, and then the status
 * poll runs. Run bundles the environment's log, event and translate callbacks and copes with any
 * of them being empty. PGXUploadWallArtFiles returns 0 or 1 and reports the finer result through
 * outcome. Every early failure leaves outcome at kFailed.
 */
#include "wallart/service/PGXWallArtUpload.h"

#include <jansson.h>

#include <filesystem>

#include "shared/events/PGXJson.h"
#include "shared/request/PGXRequestCore.h"
#include "wallart/service/PGXUploader.h"
#include "wallart/service/PGXWallArtEvents.h"

namespace {

// Appended to log lines so each one names the routine it came from.
const char kWhere[] = " in PGXProjectDialogObserver::DoUploadWallArtFiles().";

using PGXWallArtEvents::UploadFile;

// Holds a reference to env, so a Run must not outlive that environment. Log masks secrets before
// writing, and Translate falls back to the key itself when no translator is set.
struct Run {
    const PGXServiceEnv& env;
    void Log(const std::string& line) const {
        if (env.log) env.log(PGXRequestCore::MaskSecrets(line));
    }
    void Event(const PGXWallArtEvent& e) const {
        if (env.event) env.event(e.name, e.fields);
    }
    std::string Translate(const std::string& key) const { return env.translate ? env.translate(key) : key; }
};

// Pretty-prints with a two-space indent in insertion order. An empty string comes back when
// json_dumps fails.
std::string Dump(json_t* v) {
    char* text = json_dumps(v, JSON_INDENT(2) | JSON_PRESERVE_ORDER);
    std::string out = text ? text : "";
    free(text);  // NOLINT(cppcoreguidelines-no-malloc): the JSON library's buffer
    return out;
}

// Writes two log lines: which reply failed to parse, then the parser's line number and text.
void LogJSONError(const Run& run, const char* name, const json_error_t& err) {
    run.Log(std::string("JSON ") + name + " error in PGXProjectDialogObserver::DoUploadWallArtFiles():");
    run.Log("   JSON Error: Line " + std::to_string(err.line) + ": \"" + err.text + "\".");
}

// The chunk and finish URLs of one file of the start-upload reply.
bool ReadUploadInfo(const Run& run, json_t* files, const char* member, const char* label, std::string& chunk,
                    std::string& finish) {
    // Follows files[member].upload_info and checks that both URLs there are strings. The first
    // missing or mistyped level is logged with label and returns false. chunk and finish are
    // written only when all four checks pass.
    json_t* file = json_object_get(files, member);
    if (!json_is_object(file)) {
        run.Log("\"" + std::string(member) + "\" is not an object" + kWhere);
        return false;
    }
    json_t* info = json_object_get(file, "upload_info");
    if (!json_is_object(info)) {
        run.Log(std::string(label) + " INFO: \"upload_info\" is not an object" + kWhere);
        return false;
    }
    json_t* c = json_object_get(info, "chunk_upload_url");
    if (!json_is_string(c)) {
        run.Log(std::string(label) + " INFO: \"chunk_upload_url\" is not a string" + kWhere);
        return false;
    }
    json_t* f = json_object_get(info, "finish_file_url");
    if (!json_is_string(f)) {
        run.Log(std::string(label) + " INFO: \"finish_file_url\" is not a string" + kWhere);
        return false;
    }
    chunk = json_string_value(c);
    finish = json_string_value(f);
    return true;
}

}  // namespace

// Matches materialCode exactly and case-sensitively against the table. An unknown code returns
// false and leaves out untouched; "canvas_matte", for instance, yields two empty attribute
// strings.
bool PGXGetWallArtMaterialAttributes(const std::string& materialCode, PGXWallArtMaterialAttributes& out) {
    static const struct {
        const char* code;
        PGXWallArtMaterialAttributes attributes;
    } kMaterials[] = {
        {"acrylic_gloss", {"flush_mount", "acrylic_print", "square", "standard"}},
        {"metal_gloss", {"flush_mount", "metal_print", "square", ""}},
        {"canvas_matte", {"cable", "canvas_print", "", ""}},
    };
    for (const auto& m : kMaterials) {
        if (materialCode == m.code) {
            out = m.attributes;
            return true;
        }
    }
    return false;
}

int32 PGXUploadWallArtFiles(const PGXServiceEnv& env, const std::string& sessionID, const IDFile& jpegFile,
                            const IDFile& reportFile, const PGXWallArtProductIDs& product,
                            PGXUploadOutcome* outcome) {
    // outcome is set to kFailed before any check, so every early return of 1 reports a failure. A
    // null outcome is redirected to a local so the later writes need no null checks.
    PGXUploadOutcome localOutcome = PGXUploadOutcome::kFailed;
    if (!outcome) outcome = &localOutcome;
    *outcome = PGXUploadOutcome::kFailed;
    const Run run{env};
    // exists with an error code returns false on a failed look-up, so a path that cannot be
    // examined counts as missing.
    std::error_code ec;
    if (!std::filesystem::exists(jpegFile.GetPath(), ec)) {
        run.Log(std::string("theJPEGFile does not exist") + kWhere);
        return 1;
    }
    // Both files are checked before any request: the service never gets half a piece.
    if (!std::filesystem::exists(reportFile.GetPath(), ec)) {
        run.Log(
            "myXMLFile does not exist in PGXProjectDialogObserver::DoUploadWallArtFiles(). No XML metadata "
            "will be uploaded.");
        return 1;
    }
    PGXWallArtMaterialAttributes attributes{};
    if (!PGXGetWallArtMaterialAttributes(product.materialCode, attributes)) {
        run.Log("Unknown material type (\"" + product.materialCode +
                "\")encountered in PGXProjectDialogObserver::DoUploadWallArtFiles()");
        return 1;
    }
    // The uploader is made only after the local checks, so a missing file or unknown material
    // sends nothing to the service.
    PGXUploader uploader(env);

    // Upload IDs.
    PGXJsonRef ids(json_object());
    json_object_set_new(ids.get(), "api_key", json_string(env.secrets.apiKey.c_str()));
    json_object_set_new(ids.get(), "color_profile", json_string("None"));
    json_object_set_new(ids.get(), "color_space", json_string("RGB"));
    json_object_set_new(ids.get(), "corner_type", json_string(attributes.corner));
    json_object_set_new(ids.get(), "creation_tool", json_string(env.creationTool.c_str()));
    json_object_set_new(ids.get(), "creation_tool_version", json_string(env.creationToolVersion.c_str()));
    json_object_set_new(ids.get(), "finish_type", json_string(product.materialCode.c_str()));
    json_object_set_new(ids.get(), "hanging_hardware_type", json_string(attributes.hangingHardware));
    json_object_set_new(ids.get(), "paper_base_type", json_string(attributes.paperBase));
    json_object_set_new(ids.get(), "printable_product_dimension", json_string(product.sizeCode.c_str()));
    json_object_set_new(ids.get(), "printable_product_type", json_string(attributes.productType));
    json_object_set_new(ids.get(), "session_id", json_string(sessionID.c_str()));
    // The title is passed with its length.
    json_object_set_new(ids.get(), "title", json_stringn(product.title.data(), product.title.size()));
    std::string reply;
    // Any result other than 0 means a failed transfer or an HTTP status other than 200 or 202.
    if (uploader.GetTolvaUploadIDsFromServer(Dump(ids.get()), reply) != 0) {
        run.Log("GetTolvaUploadIDsFromServer() failed in PGXProjectDialogObserver::DoUploadWallArtFiles()");
        return 1;
    }
    json_error_t err{};
    // The reply must parse. "printable_product_id" and "project_id" must be integers, but only
    // their types are checked; only "quillbase_id" is kept.
    PGXJsonRef idsReply(json_loads(reply.c_str(), 0, &err));
    if (!idsReply) {
        LogJSONError(run, "tolvaIDsJSONStr", err);
        return 1;
    }
    if (!json_is_integer(json_object_get(idsReply.get(), "printable_product_id"))) {
        run.Log(std::string("\"printable_product_id\" is not an integer") + kWhere);
        return 1;
    }
    json_t* quillbase = json_object_get(idsReply.get(), "quillbase_id");
    if (!json_is_string(quillbase)) {
        run.Log(std::string("\"quillbase_id\" is not a string") + kWhere);
        return 1;
    }
    if (!json_is_integer(json_object_get(idsReply.get(), "project_id"))) {
        run.Log(std::string("\"project_id\" is not an integer") + kWhere);
        return 1;
    }
    // Copied into a std::string, so pieceID no longer depends on the parsed reply.
    const std::string pieceID = json_string_value(quillbase);

    // Start upload.
    const std::string productID = "wallart-" + product.materialCode + "-" + product.sizeCode;
    // With no createUUID, both names lack the middle part, for example "wallart_upload..jpg".
    const std::string uuid1 = env.createUUID ? env.createUUID() : std::string();
    const std::string uuid2 = env.createUUID ? env.createUUID() : std::string();
    // A size that cannot be read is logged as a missing JPEG and stops the upload before any start
    // request.
    const auto jpegSize = std::filesystem::file_size(jpegFile.GetPath(), ec);
    if (ec) {
        run.Log(std::string("theJPEGFile does not exist") + kWhere);
        return 1;
    }
    // The report is checked again because the IDs request came in between. On success this call
    // also clears ec for the size read that follows.
    if (!std::filesystem::exists(reportFile.GetPath(), ec)) {
        run.Log(
            "myXMLFile does not exist in PGXProjectDialogObserver::DoUploadWallArtFiles(). No XML metadata "
            "will "
            "be uploaded.");
        return 1;
    }
    // A failed size read is not fatal here: ec stays set and the size sent becomes 0.
    const auto reportSize = std::filesystem::file_size(reportFile.GetPath(), ec);
    PGXJsonRef start(json_object());
    json_object_set_new(start.get(), "api_key", json_string(env.secrets.apiKey.c_str()));
    // Once added with json_object_set_new, files is owned by start and freed with it.
    json_t* files = json_object();
    json_object_set_new(files, "image",
                        json_pack("{s:s,s:I}", "filename", ("wallart_upload." + uuid1 + ".jpg").c_str(),
                                  "size", static_cast<json_int_t>(jpegSize)));
    json_object_set_new(
        files, "metadata_file",
        json_pack("{s:s,s:I,s:s}", "filename", ("indesign_preflight." + uuid2 + ".xml").c_str(), "size",
                  static_cast<json_int_t>(ec ? 0 : reportSize), "media_type", "application/xml"));
    json_object_set_new(start.get(), "files", files);
    json_object_set_new(start.get(), "id", json_string(pieceID.c_str()));
    json_object_set_new(start.get(), "product_id", json_string(productID.c_str()));
    json_object_set_new(start.get(), "session_id", json_string(sessionID.c_str()));
    // Cleared so that a failed request cannot leave the IDs reply's text to be parsed as the start
    // reply.
    reply.clear();
    if (uploader.GetStartUploadInfoFromServer(Dump(start.get()), pieceID, reply) != 0) {
        run.Log("GetStartUploadInfoFromServer() failed in PGXProjectDialogObserver::DoUploadWallArtFiles()");
        return 1;
    }
    PGXJsonRef startReply(json_loads(reply.c_str(), 0, &err));
    if (!startReply) {
        LogJSONError(run, "tolvaStartUploadJSONStr", err);
        return 1;
    }
    json_t* replyFiles = json_object_get(startReply.get(), "files");
    if (!json_is_object(replyFiles)) {
        run.Log(std::string("\"files\" is not an object") + kWhere);
        return 1;
    }
    std::string jpegChunkURL, jpegFinishURL, xmlChunkURL, xmlFinishURL;
    // Both files' URLs must be read before any chunk is sent; the || stops at the first file that
    // fails.
    if (!ReadUploadInfo(run, replyFiles, "image", "JPEG", jpegChunkURL, jpegFinishURL) ||
        !ReadUploadInfo(run, replyFiles, "metadata_file", "XML", xmlChunkURL, xmlFinishURL)) {
        return 1;
    }

    // The two files.
    const std::string base =
        run.Translate("0x184600kUploadProgressText") + " " + jpegFile.GetPath().stem().string();
    std::string result = uploader.UploadWallArtFilesChunked(sessionID, jpegFile, base + ".jpg", true,
                                                            jpegChunkURL, jpegFinishURL);
    if (!result.empty()) {
        run.Log(
            "UploadWallArtFilesChunked did not complete uploading of the JPEG in "
            "PGXProjectDialogObserver::DoUploadWallArtFiles() and returned an error of: \"" +
            result + "\".");
        // Cancelling during the JPEG returns 0 with outcome kCancelled, and the metadata file is
        // never sent.
        if (result == "cancel") {
            run.Event(PGXWallArtEvents::UserCancelledUpload(product.projectID, UploadFile::kJPEG));
            run.Log("User cancelled JPEG upload.");
            *outcome = PGXUploadOutcome::kCancelled;
            return 0;
        }
        // Only "notPrepared" changes the outcome; "timeout" and other messages leave kFailed. The
        // failure event is sent in every one of these cases.
        if (result == "notPrepared") *outcome = PGXUploadOutcome::kNotPrepared;
        run.Event(PGXWallArtEvents::UploadFailed(product.projectID, UploadFile::kJPEG));
        run.Log("Error uploading JPEG. Error: \"" + result + "\".");
        return 1;
    }
    result = uploader.UploadWallArtFilesChunked(sessionID, reportFile, base + " <metadata>", false,
                                                xmlChunkURL, xmlFinishURL);
    if (!result.empty()) {
        run.Log(
            "UploadWallArtFilesChunked did not complete uploading of the XML preflight file in "
            "PGXProjectDialogObserver::DoUploadWallArtFiles() and returned an error of: \"" +
            result + "\".");
        // Cancelling during the metadata file returns 1, though outcome is still kCancelled.
        if (result == "cancel") {
            run.Event(PGXWallArtEvents::UserCancelledUpload(product.projectID, UploadFile::kReport));
            run.Log("User cancelled preflight data upload.");
            *outcome = PGXUploadOutcome::kCancelled;
            return 1;
        }
        if (result == "notPrepared") *outcome = PGXUploadOutcome::kNotPrepared;
        run.Event(PGXWallArtEvents::UploadFailed(product.projectID, UploadFile::kReport));
        run.Log("Error uploading preflight data. Error: \"" + result + "\".");
        return 1;
    }
    // The success event waits for the final status: processing can still fail. A wait that
    // ran out or was cancelled counts, as the files are on the service by then.
    bool processed = false;
    // A failed poll, or a "failure" or "invalid" status, returns here with outcome still kFailed
    // and no success event.
    if (uploader.GoToOrderPageAfterUpload(sessionID, pieceID, &processed) != 0) {
        run.Log(
            "GoToOrderPageAfterUpload returned an error in "
            "PGXProjectDialogObserver::DoUploadWallArtFiles().");
        return 1;
    }
    run.Event(PGXWallArtEvents::UploadSuccess(product.projectID));
    *outcome = processed ? PGXUploadOutcome::kProcessed : PGXUploadOutcome::kUploadedNotProcessed;
    return 0;
}
