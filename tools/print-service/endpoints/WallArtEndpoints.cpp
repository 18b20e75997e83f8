// The wall-art endpoints:
//   GET  /printableProduct/sizes                                   "wallart_sizes"
//   GET  /api/v2/printable_product_prices?currency_id=..&locale=..&quantity=1&price_option=total_price
//                                                                  "wallart_prices"
//   POST /api/v2/printable_products.json (upload IDs, JSON body)   "wallart_ids"
//   POST /api/v2/printable_products/start_upload/<id> (JSON body)  "wallart_start_upload"
//   POST /api/v2/printable_products/upload/<file id>/chunk?session_id=..&api_key=..&sig=..
//        &chunkNumber=n&flowChunkNumber=n+1 (the chunk's bytes)    "wallart_chunk"
//   POST /api/v2/printable_products/finish/<file id> (form body session_id, api_key, sig)
//                                                                  "wallart_finish"
//   GET  /api/v2/printable_products/status/<id>?session_id=..&api_key=..&sig=..
//                                                                  "wallart_status"
// The feed ("wallart_feed") is in UpdateEndpoints.cpp, the archive in DownloadEndpoints.cpp.
#include <fcntl.h>
#include <httplib.h>
#include <jansson.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../PrintService.h"
#include "Endpoints.h"
#include "JsonReplies.h"
#include "endpoints/BookService.h"
#include "endpoints/WallArtService.h"
#include "platform/UniqueFd.h"

namespace printservice {

namespace {

// With accepted202 set, every success answered through Ok becomes 202 instead of 200. Raw replies
// and Status always answer 200.
int Ok(const WallArtServiceSettings& s) { return s.accepted202 ? 202 : 200; }

// Replaces each occurrence left to right and resumes after the inserted text, so the inserted text
// is never scanned again.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
    return s;
}

// A raw setting is sent as the reply after its {BASE} markers are filled in, always with status
// 200.
Reply Raw(const Call& c, const std::string& raw) {
    return Reply{200, ReplaceAll(raw, "{BASE}", c.service.BaseUrl()), "application/json", {}};
}

// A missing value or one that is not a string reads as "", so comparisons against the expected
// text fail.
std::string Str(json_t* obj, const char* key) {
    json_t* v = json_object_get(obj, key);
    return json_is_string(v) ? json_string_value(v) : std::string();
}

// Sessions come from the book service's state, shared with the book endpoints; an empty session is
// refused without a lookup.
bool SessionKnown(PrintService& service, const std::string& session) {
    auto& state = BookService(service);
    std::lock_guard<std::mutex> lock(state.mutex);
    return !session.empty() && state.sessions.count(session) > 0;
}

// Regex group i of the route, or "" when the route has fewer groups.
std::string Match(const Call& c, size_t i) { return c.req.matches.size() > i ? c.req.matches[i].str() : std::string(); }

// The service's ids: letters, digits and "-" only, so they are safe in paths.
bool SafeID(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char ch : id) {
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-')) return false;
    }
    return true;
}

// Value of one hex digit in either case, or -1 for any other character.
int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// A field of the query, else of an application/x-www-form-urlencoded body.
std::string Field(const httplib::Request& req, const std::string& key) {
    // A query parameter wins over the body, and the body is searched only when its Content-Type
    // starts with the form type.
    if (req.has_param(key)) return req.get_param_value(key);
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) return {};
    size_t pos = 0;
    // Walks the body pair by pair, split at "&"; pos <= size lets an empty last pair be examined
    // too.
    while (pos <= req.body.size()) {
        size_t end = req.body.find('&', pos);
        if (end == std::string::npos) end = req.body.size();
        const std::string pair = req.body.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        // The name before "=" must equal key exactly and is compared as written, without decoding.
        // The first matching pair wins.
        if (eq != std::string::npos && pair.compare(0, eq, key) == 0 && eq == key.size()) {
            std::string out;
            for (size_t i = eq + 1; i < pair.size(); ++i) {
                // "+" becomes a blank and "%" followed by two hex digits becomes that byte; any
                // other "%" is kept as written. Example: "a+b%2Fc" gives "a b/c".
                if (pair[i] == '+') {
                    out.push_back(' ');
                } else if (pair[i] == '%' && i + 2 < pair.size() && HexValue(pair[i + 1]) >= 0 && HexValue(pair[i + 2]) >= 0) {
                    out.push_back(static_cast<char>(HexValue(pair[i + 1]) * 16 + HexValue(pair[i + 2])));
                    i += 2;
                } else {
                    out.push_back(pair[i]);
                }
            }
            return out;
        }
        pos = end + 1;
    }
    return {};
}

// api_key, session and the signature of a signed request (query, or a form body).
std::string SignedRequestRefusal(const Call& c) {
    // Returns the first failed check, in the order key, session, signature, or "" when all pass.
    // Callers answer 401 with the returned text.
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    if (Field(c.req, "api_key") != s.apiKey) return "api_key invalid";
    if (!SessionKnown(c.service, Field(c.req, "session_id"))) return "session invalid";
    if (!bookservice::SignatureValid(c, Field(c.req, "sig"), s.signatureMaxAge, s.signatureWindow)) {
        return "signature invalid";
    }
    return {};
}

// --- Catalogue -----------------------------------------------------------------------------

Reply Sizes(const Call& c) {
    // A non-empty raw sizes setting replaces the generated dimensions list.
    const WallArtServiceSettings s = GetWallArtServiceSettings(c.service);
    if (!s.rawSizes.empty()) return Raw(c, s.rawSizes);
    return Reply{200, wallart::DimensionsJSON(), "application/json", {}};
}

Reply Prices(const Call& c) {
    const WallArtServiceSettings s = GetWallArtServiceSettings(c.service);
    // A raw prices setting is answered before the currency is checked, so any currency_id passes
    // then.
    if (!s.rawPrices.empty()) return Raw(c, s.rawPrices);
    const std::string currency = bookservice::Query(c.req, "currency_id");
    bool known = false;
    // currency_id must equal one of the codes exactly; lower case or a missing parameter gives
    // 422.
    for (const auto& cur : wallart::Currencies()) known = known || currency == cur.code;
    if (!known) return Error(422, "currency_id must be one of AUD, CAD, EUR, GBP, USD");
    return Reply{200, wallart::PricesJSON(currency), "application/json", {}};
}

// --- Upload IDs and start upload ---------------------------------------------------------------

Reply UploadIDs(const Call& c) {
    auto& state = WallArtService(c.service);
    const WallArtServiceSettings s = GetWallArtServiceSettings(c.service);
    if (!s.rawUploadIDs.empty()) return Raw(c, s.rawUploadIDs);
    json_error_t err;
    Json body(json_loadb(c.req.body.data(), c.req.body.size(), 0, &err));
    if (!body || !json_is_object(body.get())) return Error(400, "body is no JSON object");
    // The key and the session are checked against the book service's settings and sessions.
    if (Str(body.get(), "api_key") != GetBookServiceSettings(c.service).apiKey) return Error(401, "api_key invalid");
    if (!SessionKnown(c.service, Str(body.get(), "session_id"))) return Error(401, "session invalid");
    // All eleven keys must be present as strings; an empty string passes, including for "title".
    for (const char* key : {"color_profile", "color_space", "corner_type", "creation_tool", "creation_tool_version",
                            "finish_type", "hanging_hardware_type", "paper_base_type", "printable_product_dimension",
                            "printable_product_type", "title"}) {
        if (!json_is_string(json_object_get(body.get(), key))) return Error(422, std::string(key) + " must be a string");
    }
    const std::string material = Str(body.get(), "finish_type");
    const std::string size = Str(body.get(), "printable_product_dimension");
    wallart::MaterialAttributes a;
    // The material decides the four attributes checked below, and the size must be one offered for
    // that material.
    if (!wallart::AttributesOf(material, a)) return Error(422, "unknown finish_type");
    if (!wallart::FindSize(material, size)) return Error(422, "printable_product_dimension not offered for " + material);
    // Each of these four body values must equal the material's attribute exactly; for example,
    // corner_type must be a.corner.
    const std::pair<const char*, std::string> expected[] = {{"hanging_hardware_type", a.hangingHardware},
                                                            {"printable_product_type", a.productType},
                                                            {"corner_type", a.corner},
                                                            {"paper_base_type", a.paperBase}};
    for (const auto& [key, value] : expected) {
        if (Str(body.get(), key) != value) return Error(422, std::string(key) + " does not fit " + material);
    }
    WallArtPiece p;
    int64_t productID = 0, projectID = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Two consecutive values from the shared counter: with nextID at 4, the product id is 5
        // and the project id 6.
        productID = ++state.nextID;
        projectID = ++state.nextID;
        // The piece id is "qb-" plus the first 20 hex characters of MD5("piece" + product id), so
        // it depends only on the counter.
        p.id = "qb-" + bookservice::MD5Hex("piece" + std::to_string(productID)).substr(0, 20);
        p.material = material;
        p.size = size;
        p.title = Str(body.get(), "title");
        // Every call makes a new piece; sending the same body twice gives two pieces with
        // different ids.
        state.pieces[p.id] = p;
        state.wire.push_back("ids");
    }
    // The "I" format of json_pack takes a json_int_t, hence the casts.
    return JsonReply(Ok(s), json_pack("{s:I,s:s,s:I}", "printable_product_id", static_cast<json_int_t>(productID),
                                      "quillbase_id", p.id.c_str(), "project_id", static_cast<json_int_t>(projectID)));
}

// Announces a piece's two files once. It checks key, session, the id in the body against the
// address, the product id and each file's name and size, then creates one upload record per file
// and answers each file's chunk and finish URLs.
Reply StartUpload(const Call& c) {
    auto& state = WallArtService(c.service);
    const WallArtServiceSettings s = GetWallArtServiceSettings(c.service);
    if (!s.rawStartUpload.empty()) return Raw(c, s.rawStartUpload);
    const std::string id = Match(c, 1);
    json_error_t err;
    Json body(json_loadb(c.req.body.data(), c.req.body.size(), 0, &err));
    if (!body || !json_is_object(body.get())) return Error(400, "body is no JSON object");
    if (Str(body.get(), "api_key") != GetBookServiceSettings(c.service).apiKey) return Error(401, "api_key invalid");
    if (!SessionKnown(c.service, Str(body.get(), "session_id"))) return Error(401, "session invalid");
    if (Str(body.get(), "id") != id) return Error(422, "id differs from the address");
    WallArtPiece piece;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.pieces.find(id);
        if (it == state.pieces.end()) return Error(404, "no such printable product");
        // announced makes a second start answer 409. The check runs before the lock is released,
        // but the flag is only set later under a second lock.
        if (it->second.announced) return Error(409, "files already announced");
        piece = it->second;
    }
    // The product_id must join the piece's stored material and size; for example, material "m" and
    // size "s" need "wallart-m-s".
    if (Str(body.get(), "product_id") != "wallart-" + piece.material + "-" + piece.size) {
        return Error(422, "product_id does not name the product's material and size");
    }
    json_t* files = json_object_get(body.get(), "files");
    if (!json_is_object(files)) return Error(422, "files missing");
    json_t* image = json_object_get(files, "image");
    json_t* metadata = json_object_get(files, "metadata_file");
    if (!json_is_object(image) || !json_is_object(metadata)) return Error(422, "files needs image and metadata_file");
    if (Str(metadata, "media_type") != "application/xml") return Error(422, "metadata_file.media_type must be application/xml");
    const std::string base = c.service.BaseUrl();
    std::vector<WallArtFile> made;
    // The image comes first and the metadata second, so made[0] below is the image.
    for (const auto& [kind, f] : {std::pair<const char*, json_t*>{"image", image}, {"metadata_file", metadata}}) {
        json_t* size = json_object_get(f, "size");
        // Each size must be a positive integer. numChunks rounds up, so a size of kChunkSize + 1
        // needs two chunks.
        if (Str(f, "filename").empty() || !json_is_integer(size) || json_integer_value(size) <= 0) {
            return Error(422, std::string("files.") + kind + " needs a filename and a positive integer size");
        }
        WallArtFile w;
        w.pieceID = id;
        w.kind = kind;
        w.fileName = Str(f, "filename");
        w.size = static_cast<uint64_t>(json_integer_value(size));
        w.numChunks = (w.size + wallart::kChunkSize - 1) / wallart::kChunkSize;
        made.push_back(w);
    }
    // The ".jpg" test is case sensitive, so ".JPG" is refused. It runs only after both files have
    // passed the checks above.
    if (made[0].fileName.size() < 4 || made[0].fileName.compare(made[0].fileName.size() - 4, 4, ".jpg") != 0) {
        return Error(422, "files.image.filename must end in .jpg");
    }
    Json reply(json_object());
    json_t* replyFiles = json_object();
    json_object_set_new(reply.get(), "files", replyFiles);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        for (WallArtFile& w : made) {
            // Each file id mixes the piece id, the kind and a fresh counter value, keeping 16 hex
            // characters. The record's path is that id inside the uploads folder.
            const std::string fileID = "wf-" + bookservice::MD5Hex(id + w.kind + std::to_string(++state.nextID)).substr(0, 16);
            w.path = bookservice::UploadsFolder(c.service) + "/" + fileID;
            state.files[fileID] = w;
            const std::string chunk = base + "/api/v2/printable_products/upload/" + fileID + "/chunk";
            const std::string finish = base + "/api/v2/printable_products/finish/" + fileID;
            // Reply shape: files.<kind>.upload_info holds chunk_upload_url and finish_file_url.
            json_object_set_new(replyFiles, w.kind.c_str(),
                                json_pack("{s:{s:s,s:s}}", "upload_info", "chunk_upload_url", chunk.c_str(),
                                          "finish_file_url", finish.c_str()));
        }
        state.pieces[id].announced = true;
        state.wire.push_back("start");
    }
    return JsonReply(Ok(s), reply.release());
}

// --- Chunks, finalize, status ----------------------------------------------------------------

bool ParseIndex(const std::string& text, uint64_t& out) {
    // Accepts 1 to 9 decimal digits; leading zeros are allowed, so "007" reads as 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(text);
    return true;
}

// Order of checks: busy refusals, the file id's form, the signed request, Content-Type, the chunk
// numbers, the file's state, order and length. Only then is the chunk written at n * kChunkSize
// and counted.
Reply Chunk(const Call& c) {
    auto& state = WallArtService(c.service);
    const std::string fileID = Match(c, 1);
    if (!SafeID(fileID)) return Error(404, "no such file");
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Each busyChunks count refuses one chunk request with 503 before any other check, and the
        // count drops by one per refusal; with 2, the first two chunk requests are refused.
        if (state.settings.busyChunks > 0) {
            --state.settings.busyChunks;
            return Error(503, "busy, send the chunk again");
        }
    }
    if (const std::string refusal = SignedRequestRefusal(c); !refusal.empty()) return Error(401, refusal);
    const std::string type = c.req.get_header_value("Content-Type");
    if (type != "application/octet-stream") return Error(415, "Content-Type must be application/octet-stream");
    uint64_t n = 0, flow = 0;
    // chunkNumber counts from 0 and flowChunkNumber is the same chunk counted from 1; chunkNumber
    // 2 needs flowChunkNumber 3.
    if (!ParseIndex(bookservice::Query(c.req, "chunkNumber"), n) ||
        !ParseIndex(bookservice::Query(c.req, "flowChunkNumber"), flow) || flow != n + 1) {
        return Error(422, "chunkNumber n and flowChunkNumber n+1 are required");
    }
    WallArtFile file;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.files.find(fileID);
        if (it == state.files.end()) return Error(404, "no such file");
        file = it->second;
    }
    if (file.finalized) return Error(409, "file already finalized");
    // Checking n against numChunks keeps the offset below the size, so the remainder computed
    // below is always positive.
    if (n >= file.numChunks) return Error(422, "chunk " + std::to_string(n) + " is beyond the announced size");
    // In order: the next chunk, or one that arrived already (sent again after a lost answer).
    if (n > file.received) {
        // received is the number of chunks stored in order from 0. Here n is further ahead, while
        // a smaller n is a repeat and is written again.
        return Error(409, "chunk " + std::to_string(n) + " arrived before chunk " + std::to_string(file.received));
    }
    const uint64_t offset = n * wallart::kChunkSize;
    // The last chunk expects only the rest of the file; for a size of 2.5 chunks, chunk 2 expects
    // half a chunk.
    const uint64_t expected = std::min<uint64_t>(wallart::kChunkSize, file.size - offset);
    if (c.req.body.size() != expected) {
        return Error(422, "chunk " + std::to_string(n) + " has " + std::to_string(c.req.body.size()) + " bytes, not " +
                              std::to_string(expected));
    }
    {
        // No O_TRUNC: a chunk sent again overwrites only its own range of the file.
        platform::UniqueFd fd(::open(file.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        size_t done = 0;
        while (fd.Valid() && done < c.req.body.size()) {
            const ssize_t w = ::pwrite(fd.Get(), c.req.body.data() + done, c.req.body.size() - done,
                                       static_cast<off_t>(offset + done));
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        if (!fd.Valid() || done != c.req.body.size()) return Error(500, "could not store the chunk");
    }
    const WallArtServiceSettings s = GetWallArtServiceSettings(c.service);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto& f = state.files[fileID];
        // Checked again under the lock against the current count, so a repeated chunk never raises
        // received.
        if (n == f.received) ++f.received;
        state.wire.push_back("chunk " + f.kind + " " + std::to_string(n));
    }
    return JsonReply(Ok(s), json_pack("{s:s}", "status", "ok"));
}

Reply Finish(const Call& c) {
    auto& state = WallArtService(c.service);
    const std::string fileID = Match(c, 1);
    // The signed-request fields may come from the query or from the form body, as Field reads
    // them.
    if (const std::string refusal = SignedRequestRefusal(c); !refusal.empty()) return Error(401, refusal);
    WallArtFile file;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.files.find(fileID);
        if (it == state.files.end()) return Error(404, "no such file");
        file = it->second;
    }
    const WallArtServiceSettings s = GetWallArtServiceSettings(c.service);
    // Every chunk must have arrived in order; for example, with 3 of 4 stored the reply is "3 of 4
    // chunks arrived".
    if (file.received != file.numChunks) {
        return Error(422, std::to_string(file.received) + " of " + std::to_string(file.numChunks) + " chunks arrived");
    }
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(file.path, ec);
    // The size on disk must also match, so a file removed or changed after its chunks arrived is
    // refused.
    if (ec || size != file.size) return Error(422, "the file's size differs from the announced size");
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // finalized is not tested first, so a finish sent again passes the checks again and adds
        // another "finish" entry to the wire list.
        state.files[fileID].finalized = true;
        state.wire.push_back("finish " + file.kind);
    }
    return JsonReply(Ok(s), json_pack("{s:s}", "status", "ok"));
}

// Tells whether the file starts with head, optionally after blanks, tabs and line breaks. A
// missing or too-short file gives false.
bool StartsWith(const std::string& path, const std::string& head, bool skipBlanks) {
    std::ifstream in(path, std::ios::binary);
    char ch = 0;
    if (skipBlanks) {
        while (in.get(ch) && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) {
        }
        // A file holding only blanks ends the stream and counts as no match.
        if (!in) return false;
        // Puts back the first non-blank character so it is compared with head.
        in.unget();
    }
    std::string got(head.size(), '\0');
    in.read(got.data(), static_cast<std::streamsize>(got.size()));
    return in.gcount() == static_cast<std::streamsize>(head.size()) && got == head;
}

// Every poll of a known piece is logged and its finalized files are checked again. Once both files
// are finalized and more than pollsBeforeFinal such polls have come, the configured final status
// is answered.
Reply Status(const Call& c) {
    auto& state = WallArtService(c.service);
    const WallArtServiceSettings s = GetWallArtServiceSettings(c.service);
    if (!s.rawStatus.empty()) return Raw(c, s.rawStatus);
    const std::string id = Match(c, 1);
    if (const std::string refusal = SignedRequestRefusal(c); !refusal.empty()) return Error(401, refusal);
    std::string status = "processing";
    std::string url;
    PageAddressForm form = PageAddressForm::kText;
    // The lock is held for the rest of the reply, including the file reads below, so chunk and
    // finish requests wait for it meanwhile.
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.pieces.find(id);
    if (it == state.pieces.end()) return Error(404, "no such printable product");
    state.wire.push_back("status");
    int finalized = 0;
    bool contentOK = true;
    // Only finalized files of this piece count. StartUpload makes exactly two files per piece,
    // once, so finalized reaches at most 2.
    for (const auto& [fid, f] : state.files) {
        if (f.pieceID != id || !f.finalized) continue;
        ++finalized;
        if (f.kind != "image") {
            // The metadata file passes when its first non-blank byte is "<".
            contentOK = contentOK && StartsWith(f.path, "<", true);  // the report is XML
            continue;
        }
        // The image is a JPEG whose pixels fit the print: its proportions, enough pixels per inch.
        WallArtPiece& piece = it->second;
        // The pixel size read from the file is stored on the piece on every poll. A readable size
        // is judged by ImageRefusal against the ordered size, and its text is kept as
        // imageRefusal.
        if (!wallart::ReadJPEGPixelSize(f.path, piece.imageWidth, piece.imageHeight)) {
            piece.imageRefusal = "the image is no JPEG with a readable pixel size";
        } else if (const WallArtSize* size = wallart::FindSize(piece.material, piece.size)) {
            piece.imageRefusal = wallart::ImageRefusal(*size, piece.imageWidth, piece.imageHeight);
        }
        contentOK = contentOK && piece.imageRefusal.empty();
    }
    // Polls count once both files are finalized.
    if (finalized == 2 && ++it->second.polls > s.pollsBeforeFinal) {
        status = s.finalStatus;
        form = s.productURLForm;
        // "success" turns into "invalid" when either file failed its content check; any other
        // final status is answered as set.
        if (status == "success" && !contentOK) status = "invalid";
        if (status == "success") {
            url = (s.productURLIsHttp ? "http://127.0.0.1:" + std::to_string(c.service.Port()) : c.service.BaseUrl()) +
                  "/printable_products/" + id;
        }
    }
    // "printable_product_url" is a string (empty until there is a page) unless a test says otherwise.
    return JsonReply(200, StatusReply(status, "printable_product_url", url, form));
}

}  // namespace

// The regex group in each of the last four routes gives Match(c, 1) its id.
void RegisterWallArtEndpoints(PrintService& service) {
    service.Add("GET", "/printableProduct/sizes", "wallart_sizes", Sizes);
    service.Add("GET", "/api/v2/printable_product_prices", "wallart_prices", Prices);
    service.Add("POST", "/api/v2/printable_products.json", "wallart_ids", UploadIDs);
    service.Add("POST", R"(/api/v2/printable_products/start_upload/([^/]+))", "wallart_start_upload", StartUpload);
    service.Add("POST", R"(/api/v2/printable_products/upload/([^/]+)/chunk)", "wallart_chunk", Chunk);
    service.Add("POST", R"(/api/v2/printable_products/finish/([^/]+))", "wallart_finish", Finish);
    service.Add("GET", R"(/api/v2/printable_products/status/([^/]+))", "wallart_status", Status);
}

}  // namespace printservice
