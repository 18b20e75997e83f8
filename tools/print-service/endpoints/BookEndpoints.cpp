// Books: POST /api/v2/pdf_books.json (new book), POST /api/v2/pdf_books/start_upload/<guid>
// (the upload plan) and GET /api/v2/pdf_books/pdf_processing_status/<guid> (processing).
#include <fcntl.h>
#include <httplib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <jansson.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "../PrintService.h"
#include "endpoints/BookService.h"
#include "Endpoints.h"
#include "JsonReplies.h"

namespace printservice {

namespace {

// Parts are 5 MiB (5 × 1024 × 1024 bytes); StartUpload divides a declared file size by this to get
// its part count.
constexpr uint64_t kPartSize = 5242880;

// Gives an empty string both when the key is missing and when its value is not a string, so a
// missing "api_key" or "session_id" fails the comparisons below.
std::string Str(json_t* obj, const char* key) {
    json_t* v = json_object_get(obj, key);
    return json_is_string(v) ? json_string_value(v) : std::string();
}

// Takes state.mutex itself, so callers must not already hold it; the mutex is not recursive.
bool SessionKnown(BookServiceState& state, const std::string& session) {
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.sessions.count(session) > 0;
}

// The text after the last "/" of the path.
std::string LastStep(const std::string& path) {
    const size_t at = path.rfind('/');
    // A path without "/" comes back whole, and a path ending in "/" gives an empty GUID, which no
    // stored book has.
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A file shorter than five bytes, or one that cannot be opened, leaves gcount below 5 and counts
// as no PDF.
bool StartsWithPDF(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    return in.gcount() == 5 && std::string(head, 5) == "%PDF-";
}

// The PDF white-space characters, NUL included.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\0'; }

// The page count a PDF declares: the largest "/Count" of its "/Type /Pages" objects (the root
// of the page tree counts every page). -1 when no such object can be found, as in a PDF whose
// objects are compressed into object streams.
int64_t DeclaredPageCount(std::string_view pdf) {
    int64_t best = -1;
    // Each "/Type" is tried in turn; the search restarts five characters on, past the matched key.
    for (size_t pos = pdf.find("/Type"); pos != std::string::npos; pos = pdf.find("/Type", pos + 5)) {
        size_t p = pos + 5;
        while (p < pdf.size() && IsBlank(pdf[p])) ++p;
        // Only the exact name "/Pages" qualifies: "/Page " fails the compare, and "/PagesX" is
        // skipped because a letter or digit follows.
        if (pdf.compare(p, 6, "/Pages") != 0 || (p + 6 < pdf.size() && std::isalnum(static_cast<unsigned char>(pdf[p + 6])))) {
            continue;
        }
        // The object is taken as running from the nearest " obj" before the key to the next
        // "endobj" after it; without either, the search runs from the document start or to its
        // end.
        const size_t begin = pdf.rfind(" obj", pos);
        const size_t end = pdf.find("endobj", pos);
        // Only the first "/Count" inside that object that has digits after it is used, so a nested
        // dictionary's count further on is ignored.
        for (size_t at = pdf.find("/Count", begin == std::string::npos ? 0 : begin);
             at != std::string::npos && at < (end == std::string::npos ? pdf.size() : end); at = pdf.find("/Count", at + 6)) {
            size_t d = at + 6;
            while (d < pdf.size() && IsBlank(pdf[d])) ++d;
            int64_t n = 0;
            size_t digits = 0;
            // At most nine digits are read, so n stays below 10^9 and cannot overflow.
            while (d < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf[d])) && digits < 9) {
                n = n * 10 + (pdf[d++] - '0');
                ++digits;
            }
            if (digits > 0) {
                // The largest count wins: a root with /Count 120 and a child node with /Count 60
                // give 120.
                best = std::max(best, n);
                break;
            }
        }
    }
    return best;
}

// Whether an assembled file is what the book needs: a PDF, and for the pages ("guts") one
// that declares the book's page count.
bool FileFitsBook(const UploadedFile& f, const Book& b) {
    // Every kind needs the "%PDF-" header; only the pages file is checked further.
    if (!StartsWithPDF(f.assembledPath)) return false;
    if (f.kind != "guts") return true;
    constexpr uint64_t kMaxRead = 256u * 1024u * 1024u;
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(f.assembledPath, ec);
    // A size that cannot be read, or a file above 256 MiB, is accepted without counting.
    if (ec || size > kMaxRead) return true;
    // The file is looked at where it lies (mapped), never copied into memory first.
    int64_t pages = -1;
    const int fd = ::open(f.assembledPath.c_str(), O_RDONLY | O_CLOEXEC);
    // A zero-length file never gets here, because StartsWithPDF has already refused it, and mmap
    // is skipped for size 0.
    if (fd >= 0 && size > 0) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            pages = DeclaredPageCount(std::string_view(static_cast<const char*>(map), size));
            ::munmap(map, size);
        }
    }
    if (fd >= 0) ::close(fd);
    // An unreadable page tree (-1) is accepted; otherwise the declared count must equal the
    // "pages" of the new-book request.
    return pages < 0 || pages == b.pages;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
    return s;
}

// Creates a book from a JSON body and answers with its IDs and state "created".
Reply NewBook(const Call& c) {
    auto& state = BookService(c.service);
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    // A raw reply set in the settings is returned before any check, whatever the body holds.
    if (!s.rawNewBook.empty()) return Reply{200, s.rawNewBook, "application/json", {}};
    json_error_t err;
    Json body(json_loadb(c.req.body.data(), c.req.body.size(), 0, &err));
    if (!body || !json_is_object(body.get())) return Error(400, "body is no JSON object");
    // Checks run in a fixed order, and the first failure decides the reply: parse (400), api_key
    // and session (401), then field types (422).
    if (Str(body.get(), "api_key") != s.apiKey) return Error(401, "api_key invalid");
    if (!SessionKnown(state, Str(body.get(), "session_id"))) return Error(401, "session invalid");
    // Only the types of these fields are checked, and only title and pages are kept.
    for (const char* key : {"author", "book_type", "cover_type", "creation_tool", "creation_tool_version", "isbn",
                            "logo", "paper_type", "title"}) {
        if (!json_is_string(json_object_get(body.get(), key))) return Error(422, std::string(key) + " must be a string");
    }
    if (!json_is_integer(json_object_get(body.get(), "pages"))) return Error(422, "pages must be an integer");
    if (!json_is_boolean(json_object_get(body.get(), "provide_isbns"))) return Error(422, "provide_isbns must be a boolean");
    Book b;
    int64_t projectID = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The book and project IDs are two consecutive values of the shared counter, which log-ins
        // and uploads also advance.
        b.bookID = ++state.nextID;
        projectID = ++state.nextID;
        // The GUID is the first 20 hex characters of MD5("book" + book ID), so it is unique only
        // as long as the counter never repeats.
        b.guid = "bk-" + bookservice::MD5Hex("book" + std::to_string(b.bookID)).substr(0, 20);
        b.title = Str(body.get(), "title");
        b.pages = json_integer_value(json_object_get(body.get(), "pages"));
        state.books[b.guid] = b;
    }
    // Derived from the book GUID and not stored, so it is the same on every call for that book.
    const std::string coverGUID = "cd-" + bookservice::MD5Hex("cover" + b.guid).substr(0, 20);
    return JsonReply(200, json_pack("{s:I,s:s,s:s,s:I,s:s}", "book_id", static_cast<json_int_t>(b.bookID), "book_guid",
                                    b.guid.c_str(), "cover_design_guid", coverGUID.c_str(), "project_id",
                                    static_cast<json_int_t>(projectID), "state", "created"));
}

Reply StartUpload(const Call& c) {
    auto& state = BookService(c.service);
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    const std::string base = c.service.BaseUrl();
    // A raw plan bypasses every check, the book's existence included; each "{BASE}" becomes the
    // service's base URL.
    if (!s.rawPlan.empty()) return Reply{200, ReplaceAll(s.rawPlan, "{BASE}", base), "application/json", {}};
    const std::string guid = LastStep(c.req.path);
    json_error_t err;
    Json body(json_loadb(c.req.body.data(), c.req.body.size(), 0, &err));
    if (!body || !json_is_object(body.get())) return Error(400, "body is no JSON object");
    if (Str(body.get(), "api_key") != s.apiKey) return Error(401, "api_key invalid");
    if (!SessionKnown(state, Str(body.get(), "session_id"))) return Error(401, "session invalid");
    // The body's "id" must equal the GUID at the end of the address.
    if (Str(body.get(), "id") != guid) return Error(422, "id differs from the address");
    if (Str(body.get(), "upload_service_version") != "2") return Error(422, "upload_service_version must be \"2\"");
    json_t* files = json_object_get(body.get(), "files");
    if (!json_is_object(files)) return Error(422, "files missing");
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The lock is released before the plan is built, because the file loop takes it again for
        // each kind.
        if (!state.books.count(guid)) return Error(404, "no such book");
    }
    Json plan(json_object());
    json_t* planFiles = json_object();
    json_object_set_new(plan.get(), "files", planFiles);
    for (const char* kind : {"guts", "cover"}) {
        json_t* f = json_object_get(files, kind);
        json_t* size = json_object_get(f, "size");
        // Both "guts" and "cover" are required, each with a string filename and a non-negative
        // integer size.
        if (!json_is_object(f) || !json_is_string(json_object_get(f, "filename")) || !json_is_integer(size) ||
            json_integer_value(size) < 0) {
            return Error(422, std::string("files.") + kind + " needs a filename and an integer size");
        }
        UploadedFile up;
        up.bookGUID = guid;
        up.kind = kind;
        up.fileName = Str(f, "filename");
        up.size = static_cast<uint64_t>(json_integer_value(size));
        // Sizes round up to whole parts: 12,000,000 bytes gives (12,000,000 + 5,242,879) /
        // 5,242,880 = 3 parts, and an empty file still gets one part.
        up.numParts = up.size == 0 ? 1 : (up.size + kPartSize - 1) / kPartSize;
        if (s.extraPartFor == kind) ++up.numParts;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // The file ID comes from a fresh counter value, so every start-upload call makes new
            // file and upload IDs even for the same book.
            up.fileID = "f-" + bookservice::MD5Hex(guid + kind + std::to_string(++state.nextID)).substr(0, 16);
            up.uploadID = "u-" + bookservice::MD5Hex(up.fileID).substr(0, 16);
            state.files[up.fileID] = up;
        }
        json_t* parts = json_array();
        for (uint64_t n = 1; n <= up.numParts; ++n) {
            // Parts are numbered from 1, and each part's token is the first 12 hex characters of
            // MD5(upload ID + part number).
            const std::string url = base + "/upload/" + up.fileID + "/part/" + std::to_string(n) + "?token=" +
                                    bookservice::MD5Hex(up.uploadID + std::to_string(n)).substr(0, 12);
            json_array_append_new(parts, json_pack("{s:I,s:s}", "part_number", static_cast<json_int_t>(n), "upload_url",
                                                   url.c_str()));
        }
        const std::string finish = base + "/api/v2/pdf_books/finish/" + up.fileID;
        // The "o" format hands the parts array's reference to the packed object, which then
        // belongs to planFiles.
        json_object_set_new(planFiles, kind,
                            json_pack("{s:{s:s,s:s,s:{s:s,s:o}}}", "upload_info", "finish_file_url", finish.c_str(),
                                      "file_id", up.fileID.c_str(), "multipart_upload", "upload_id",
                                      up.uploadID.c_str(), "parts", parts));
    }
    // release() passes ownership to JsonReply, which frees the plan after dumping it.
    return JsonReply(200, plan.release());
}

Reply Status(const Call& c) {
    auto& state = BookService(c.service);
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    const std::string guid = LastStep(c.req.path);
    // The signature may be up to signatureMaxAge seconds old but only signatureWindow seconds
    // ahead.
    if (bookservice::Query(c.req, "api_key") != s.apiKey) return Error(401, "api_key invalid");
    if (!SessionKnown(state, bookservice::Query(c.req, "session_id"))) return Error(401, "session invalid");
    if (!bookservice::SignatureValid(c, bookservice::Query(c.req, "sig"), s.signatureMaxAge, s.signatureWindow)) return Error(401, "signature invalid");
    std::string status = "processing";
    std::string url;
    PageAddressForm form = PageAddressForm::kText;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.books.find(guid);
        if (it == state.books.end()) return Error(404, "no such book");
        // Recorded only after the book is found, so a poll for an unknown GUID leaves the wire log
        // unchanged.
        state.wire.push_back("status");
        int finalized = 0;
        for (const auto& [id, f] : state.files) finalized += f.bookGUID == guid && f.finalized;
        // Every poll counts, the waiting ones included. With pollsBeforeFinal 2 and both files
        // finished before the first poll, polls 1 and 2 read "processing" and poll 3 is final;
        // after two waiting polls, the first poll after finishing is already final.
        const int polls = ++it->second.polls;
        // Fewer than two finalized files of this book gives this status; which kinds they are is
        // not checked.
        if (finalized < 2) {
            status = "waiting for files";
        } else if (polls > s.pollsBeforeFinal) {
            status = s.finalStatus;
            form = s.bookURLForm;
            // The files are looked at once, when the book is first processed.
            if (it->second.filesFit < 0) {
                bool fit = true;
                for (const auto& [id, f] : state.files) {
                    if (f.bookGUID == guid && f.finalized) fit = fit && FileFitsBook(f, it->second);
                }
                it->second.filesFit = fit ? 1 : 0;
            }
            // A failed file check only overrides "success"; "failure" and "invalid" pass through
            // unchanged.
            if (status == "success" && it->second.filesFit == 0) status = "failure";
            if (status == "success" && !s.noBookURL) {
                url = (s.bookURLIsHttp ? "http://127.0.0.1:" + std::to_string(c.service.Port()) : c.service.BaseUrl()) +
                      "/books/" + guid;
            }
        }
    }
    return JsonReply(200, StatusReply(status, "book_url", url, form));
}

}  // namespace

void RegisterBookEndpoints(PrintService& service) {
    service.Add("POST", "/api/v2/pdf_books.json", "new_book", NewBook);
    // The handlers take the GUID from the last step of the path, not from the regex capture.
    service.Add("POST", R"(/api/v2/pdf_books/start_upload/([^/]+))", "start_upload", StartUpload);
    service.Add("GET", R"(/api/v2/pdf_books/pdf_processing_status/([^/]+))", "book_status", Status);
}

}  // namespace printservice
