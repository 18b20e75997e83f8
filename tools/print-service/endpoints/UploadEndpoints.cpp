// Multipart uploads: PUT /upload/<file id>/part/<n> (writes the part at its place in the
// file and answers the quoted MD5 of the part as its ETag), POST
// /api/v2/pdf_books/finish/<file id> (checks the ETag list against the parts received and
// that the file is whole), and PUT /raw/<name> (streams one whole body to
// disk; the benchmark's reference upload).
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>
#include <jansson.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../PrintService.h"
#include "platform/UniqueFd.h"
#include "endpoints/BookService.h"
#include "Endpoints.h"

namespace printservice {

namespace {

// Plain-text reply with a trailing newline, so Text(200, "") sends the body "\n".
Reply Text(int status, const std::string& text) { return Reply{status, text + "\n", "text/plain", {}}; }

// 5 MiB (5 * 1024 * 1024). Part n starts at byte (n - 1) * kPartSize of the assembled file.
constexpr uint64_t kPartSize = 5242880;

std::string AssembledPath(PrintService& service, const std::string& fileID) {
    return bookservice::UploadsFolder(service) + "/" + fileID + "/assembled";
}

// Accepts 1 to 64 characters that isalnum counts as letters or digits, or "-". The id therefore
// holds no "/" or ".", which matters because it becomes a folder name.
bool SafeID(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char ch : id) {
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-')) return false;
    }
    return true;
}

// Checks the file, number and token under the lock, writes the body with the lock released, then
// takes the lock again to record the part's MD5.
Reply PutPart(const Call& c) {
    auto& state = BookService(c.service);
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    // The route's regex groups: group 1 is the file id and group 2 the part number, digits only.
    const std::string fileID = c.req.matches.size() > 1 ? c.req.matches[1].str() : std::string();
    const std::string number = c.req.matches.size() > 2 ? c.req.matches[2].str() : std::string();
    // At most nine digits keeps stoull in range and keeps (n - 1) * kPartSize far below the
    // uint64_t and off_t limits.
    if (!SafeID(fileID) || number.empty() || number.size() > 9) return Text(404, "no such part");
    const uint64_t n = std::stoull(number);
    uint64_t expected = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.files.find(fileID);
        // Part numbers run from 1 to numParts; part 0, a number above numParts and an unknown file
        // all answer 404.
        if (it == state.files.end() || n < 1 || n > it->second.numParts) return Text(404, "no such part");
        // The token is the first 12 hex characters of MD5(uploadID + the number as written in the
        // path), so "07" and "7" need different tokens.
        if (bookservice::Query(c.req, "token") != bookservice::MD5Hex(it->second.uploadID + number).substr(0, 12)) {
            return Text(403, "part address not valid");
        }
        if (it->second.finalized) return Text(409, "file already finalized");
        // Worked example: a 12 MiB file has 3 parts; parts 1 and 2 expect 5 MiB, and part 3 at
        // offset 10 MiB expects the remaining 2 MiB. An offset at or past the size expects 0
        // bytes.
        const uint64_t offset = (n - 1) * kPartSize;
        expected = offset >= it->second.size ? 0 : std::min<uint64_t>(kPartSize, it->second.size - offset);
    }
    // Every part but the last is exactly 5 MiB: each one lands at its place in the file.
    if (c.req.body.size() != expected) {
        return Text(400, "part " + number + " has " + std::to_string(c.req.body.size()) + " bytes, not " +
                             std::to_string(expected));
    }
    std::error_code ec;
    // Errors from create_directories are ignored here; if the folder is missing, the open below
    // fails and the request answers 500.
    std::filesystem::create_directories(bookservice::UploadsFolder(c.service) + "/" + fileID, ec);
    {
        // No O_TRUNC: a part sent late or sent again overwrites only its own range and leaves the
        // other parts in place.
        platform::UniqueFd fd(::open(AssembledPath(c.service, fileID).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        const off_t at = static_cast<off_t>((n - 1) * kPartSize);
        size_t done = 0;
        // pwrite may write less than asked, so the loop continues from where it stopped and gives
        // up on an error or a zero-byte write.
        while (fd.Valid() && done < c.req.body.size()) {
            const ssize_t w = ::pwrite(fd.Get(), c.req.body.data() + done, c.req.body.size() - done,
                                       at + static_cast<off_t>(done));
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        if (!fd.Valid() || done != c.req.body.size()) return Text(500, "could not store the part");
    }
    const std::string md5 = bookservice::MD5Hex(c.req.body);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // A part sent again replaces its earlier MD5, so Finish compares ETags against the last
        // body received for that number.
        state.files[fileID].partMD5[n] = md5;
        // The wire list gets one entry per stored part, as "part <kind> <n>", in the order
        // requests finish.
        state.wire.push_back("part " + state.files[fileID].kind + " " + std::to_string(n));
    }
    Reply r = Text(200, "");
    // omitETag only leaves out the header; the part is still stored and its MD5 recorded.
    if (!s.omitETag) r.headers.push_back({"ETag", "\"" + md5 + "\""});
    return r;
}

// Checks run in order: api_key, signature, session, a JSON body, a known file, matching ids, the
// ETag list against the stored MD5s, and last the assembled size.
Reply Finish(const Call& c) {
    auto& state = BookService(c.service);
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    const std::string fileID = c.req.matches.size() > 1 ? c.req.matches[1].str() : std::string();
    if (bookservice::Query(c.req, "api_key") != s.apiKey) return Text(401, "api_key invalid");
    if (!bookservice::SignatureValid(c, bookservice::Query(c.req, "sig"), s.signatureMaxAge, s.signatureWindow)) return Text(401, "signature invalid");
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.sessions.count(bookservice::Query(c.req, "session_id"))) return Text(401, "session invalid");
    }
    json_error_t err;
    json_t* body = json_loadb(c.req.body.data(), c.req.body.size(), 0, &err);
    // hold releases the parsed JSON on every return path below.
    std::unique_ptr<json_t, void (*)(json_t*)> hold(body, [](json_t* j) { json_decref(j); });
    if (!json_is_object(body)) return Text(400, "body is no JSON object");
    UploadedFile file;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.files.find(fileID);
        if (it == state.files.end()) return Text(404, "no such file");
        // The record is copied so the checks below run without holding the lock.
        file = it->second;
    }
    json_t* fid = json_object_get(body, "file_id");
    json_t* uid = json_object_get(body, "upload_id");
    if (!json_is_string(fid) || file.fileID != json_string_value(fid) || !json_is_string(uid) ||
        file.uploadID != json_string_value(uid)) {
        return Text(422, "file_id or upload_id does not match");
    }
    json_t* parts = json_object_get(body, "parts");
    // The list needs exactly numParts entries, ordered so that entry i has PartNumber i + 1; other
    // fields in an entry are not read.
    if (!json_is_array(parts) || json_array_size(parts) != file.numParts) return Text(422, "part count differs");
    for (size_t i = 0; i < json_array_size(parts); ++i) {
        json_t* p = json_array_get(parts, i);
        json_t* etag = json_object_get(p, "ETag");
        json_t* number = json_object_get(p, "PartNumber");
        if (!json_is_string(etag) || !json_is_integer(number) || json_integer_value(number) != static_cast<json_int_t>(i + 1)) {
            return Text(422, "parts must be listed 1..n with their ETags");
        }
        auto got = file.partMD5.find(i + 1);
        if (got == file.partMD5.end()) return Text(422, "part " + std::to_string(i + 1) + " never arrived");
        // The ETag must be the stored MD5 in double quotes, exactly as PutPart sent it in its
        // header.
        if (std::string(json_string_value(etag)) != "\"" + got->second + "\"") {
            return Text(422, "ETag of part " + std::to_string(i + 1) + " differs");
        }
    }
    // The parts were written at their places; the file is whole when it has its announced size.
    const std::string out = AssembledPath(c.service, fileID);
    std::error_code ec;
    // A zero-size file has no parts, so nothing has written the assembled file; opening it in
    // append mode creates it empty for the size check.
    if (file.size == 0) {
        std::ofstream touch(out, std::ios::binary | std::ios::app);
    }
    const uint64_t size = std::filesystem::file_size(out, ec);
    if (ec || size != file.size) return Text(422, "assembled size differs from the announced size");
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // finalized makes any later PutPart for this file answer 409.
        state.files[fileID].finalized = true;
        state.wire.push_back("finish " + file.kind);
        state.files[fileID].assembledPath = out;
    }
    return Reply{200, "{\"status\":\"ok\"}", "application/json", {}};
}

}  // namespace

void RegisterUploadEndpoints(PrintService& service) {
    service.Add("PUT", R"(/upload/([^/]+)/part/(\d+))", "part", PutPart);
    service.Add("POST", R"(/api/v2/pdf_books/finish/([^/]+))", "finish", Finish);
    // Not recorded, no switches: a whole body streamed to disk with its MD5 in the reply.
    service.Raw().Put(R"(/raw/([A-Za-z0-9._-]+))", [&service](const httplib::Request& req, httplib::Response& res,
                                                            const httplib::ContentReader& reader) {
        // The name comes from the regex group, limited to letters, digits, ".", "_" and "-". It is
        // written as UploadsFolder/raw-<name>, replacing any earlier file of that name.
        const std::string path = bookservice::UploadsFolder(service) + "/raw-" + req.matches[1].str();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        EVP_DigestInit_ex(md, EVP_md5(), nullptr);
        uint64_t total = 0;
        // Each piece is written and hashed as it arrives, so the body is never held in memory as a
        // whole; returning false after a failed write stops the reading.
        reader([&](const char* data, size_t n) {
            out.write(data, static_cast<std::streamsize>(n));
            EVP_DigestUpdate(md, data, n);
            total += n;
            return static_cast<bool>(out);
        });
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned int dn = 0;
        EVP_DigestFinal_ex(md, d, &dn);
        EVP_MD_CTX_free(md);
        std::string hex;
        // The digest is turned into lowercase hex, high nibble first; MD5 gives 16 bytes, so 32
        // characters.
        static const char* kHex = "0123456789abcdef";
        for (unsigned int i = 0; i < dn; ++i) {
            hex.push_back(kHex[d[i] >> 4]);
            hex.push_back(kHex[d[i] & 15]);
        }
        res.set_header("ETag", "\"" + hex + "\"");
        // The body is the number of bytes received, followed by a newline.
        res.set_content(std::to_string(total) + "\n", "text/plain");
    });
}

}  // namespace printservice
