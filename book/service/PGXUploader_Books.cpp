// Processing status, prices, new book and start upload.
#include <jansson.h>

#include <cmath>

#include "book/data/IPGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/request/PGXRequestErrors.h"
#include "shared/events/PGXJson.h"

namespace {

// Serialises compactly with keys in insertion order; the buffer jansson allocates is released with
// free, and a failed dump yields an empty string.
std::string Dump(json_t* value) {
    char* text = json_dumps(value, JSON_COMPACT | JSON_PRESERVE_ORDER);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// Adds one slash unless the text already ends with one: "x" gives "x/", "x/" stays, and an empty
// text becomes "/".
std::string AppendSlashIfMissing(const std::string& s) { return !s.empty() && s.back() == '/' ? s : s + "/"; }

}  // namespace

// Polls the status URL with one reused handle. Each loop pass is one tick, and only every fourth
// tick sends a request: with c at 0, ticks one to three only raise c to 2, 4 and 6 and pause, and
// tick four sends and resets c, so at most 15 requests go out over 60 ticks. Every early return
// leaves result at its "timeout" default unless it sets "error" or "cancel".
void PGXUploader::GetBookStatusFromServerV2(std::string* result, std::string bookGUID, std::string* bookURL,
                                            bool* saidSuccess) {
    std::string localResult, localURL;
    bool localSaid = false;
    // Null outputs are pointed at locals so every later step can write through them
    // unconditionally.
    if (!result) result = &localResult;
    if (!bookURL) bookURL = &localURL;
    if (!saidSuccess) saidSuccess = &localSaid;
    *result = "timeout";
    bookURL->clear();
    *saidSuccess = false;
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        Log("Could not initialize cURL. [PGXUploader::GetBookStatusFromServerV2]");
        return;
    }
    // Without a book-data source, as with a failed handle, the call ends as "timeout", not
    // "error".
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log("bookData is nil. [PGXUploader::GetBookStatusFromServerV2]");
        return;
    }
    const PGXRequestContext ctx = Context(bookData);
    std::string guid, session, apiKey, sig;
    // An escape failure is ignored here; the part then stays empty in the URL.
    EscapeForURL(bookGUID, guid);
    EscapeForURL(bookData->GetSessionID(), session);
    EscapeForURL(fEnv.secrets.apiKey, apiKey);
    EscapeForURL(Signature(ctx), sig);
    // The GUID is a path step after a slash: base "s" and GUID "g" give "s/g?session_id=...".
    const std::string url = AppendSlashIfMissing(bookData->GetBookStatusURL()) + guid + "?session_id=" + session +
                            "&" + "api_key=" + apiKey + "&" + "sig=" + sig + "&" + "subset=progress";
    PGXCurlHeaders headers(curl_slist_append(nullptr, "Accept: application/json"), &curl_slist_free_all);
    std::string replyText;
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::GetBookStatusFromServerV2");
    curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteStringCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &replyText);
    // Both limits are two seconds per request, so a slow reply ends as a timed-out transfer and
    // the poll goes on.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, 2000L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 2000L);
    PGXRequestCore::SetUpKeepAlive(curl.get());

    // The bar is optional; without a progress hook the poll runs with no display and cannot be
    // cancelled by the user.
    std::unique_ptr<PGXProgressBar> bar;
    if (fEnv.progress) {
        bar = fEnv.progress(Translate("0x16f100kLeafcraftKey"), Translate("0x16f100kUploadedAndProcessingKey"));
    }
    double t = 0.0;
    int c = 0;
    bool success = false;
    bool noURL = false;  // the last reply read had no "book_url" text
    std::string status, lastURL;
    // Each tick waits statusPauseMs when a sleep hook exists; without one the ticks run back to
    // back.
    auto pause = [this] {
        if (fEnv.sleepMs) fEnv.sleepMs(fEnv.limits.statusPauseMs);
    };
    do {
        // Position is the share of the 60 ticks gone so far: tick 0 shows 0, tick 30 shows 50, and
        // the last tick, 59, shows 98.
        if (bar) bar->SetPosition(static_cast<int32>(std::lround(t / 60.0 * 100.0)));
        t += 1.0;
        if (c < 6) {
            c += 2;
            pause();
            continue;
        }
        c = 0;
        replyText.clear();
        const CURLcode rc = curl_easy_perform(curl.get());
        long http = 0;
        // A timed-out request is not fatal: the status is cleared so neither the failure nor the
        // success branch fires, and the loop waits for the next request.
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            Log("CURLE_OPERATION_TIMEDOUT in PGXUploader::GetBookStatusFromServerV2().");
            status.clear();
            success = false;
        } else if (rc != CURLE_OK) {
            Log("cURL error in PGXUploader::GetBookStatusFromServerV2(). Error: " +
                pgxservice::Quoted(curl_easy_strerror(rc)) + " [Error Num: " + std::to_string(static_cast<int>(rc)) +
                "]");
            return;
        } else {
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &http);
            // Any HTTP status other than 200 ends the poll as "error", whatever the body says.
            if (http != 200) {
                Log("   Failed: HTTP status code of " + std::to_string(http) +
                    " in PGXUploader::GetBookStatusFromServerV2().");
                *result = "error";
                return;
            }
            // An empty body leaves the status, URL and noURL flag of the previous reply in force.
            if (!replyText.empty()) {
                json_error_t err{};
                PGXJsonRef root(json_loadb(replyText.data(), replyText.size(), 0, &err));
                // Unparsable JSON, or a status that is not a string, ends the poll as "timeout".
                if (!root) {
                    Log("JSON statusJSON error in PGXUploader::GetBookStatusFromServerV2():");
                    Log("   JSON Error: Line " + std::to_string(err.line) + ":" + " " + pgxservice::Quoted(err.text) + ".");
                    return;
                }
                json_t* s = json_object_get(root.get(), "status");
                if (!json_is_string(s)) {
                    Log(pgxservice::Quoted("status") + " is not a string in PGXUploader::GetBookStatusFromServerV2().");
                    return;
                }
                status = json_string_value(s);
                json_t* u = json_object_get(root.get(), "book_url");
                // A reply without a string "book_url" ends the poll below even when its status is
                // still pending.
                noURL = !json_is_string(u);
                if (noURL)
                    Log(pgxservice::Quoted("book_url") + " is not a string in PGXUploader::GetBookStatusFromServerV2().");
                lastURL = noURL ? std::string() : json_string_value(u);
            }
        }
        // The service's refusal is told as one, whatever else its reply holds and even when the
        // user stopped waiting as it came.
        if (status == "failure" || status == "invalid") {
            Log("Book status == " + pgxservice::Quoted(status) +
                " in PGXUploader::GetBookStatusFromServerV2(). Treating this as an error.");
            *result = "error";
            return;
        }
        if (noURL) {
            // The poll ends as "timeout", but a service that said "success" had processed the book.
            *saidSuccess = status == "success";
            return;
        }
        // Cancel is seen only on ticks that sent a request, since the other ticks continue before
        // reaching it, so a press can wait up to four pauses.
        if (bar && bar->WasCancelled(true)) {
            *result = "cancel";
            return;
        }
        // Success continues straight to the loop test, which then ends the loop without a further
        // pause.
        if (status == "success") {
            success = true;
            continue;
        }
        pause();
    } while (t < 60.0 && !success);
    // Reached on success or when 60 ticks have passed; in the latter case result stays "timeout"
    // and the URL stays empty.
    if (success) {
        *bookURL = lastURL;
        *result = "success";
        *saidSuccess = true;
    }
}

// Fetches the price list with a GET built from escaped query values; the reply is collected
// through the capped writer and handed over whole when the transfer completes.
int32 PGXUploader::GetPriceXMLStrFromServer(const std::string& bookType, const std::string& paperType,
                                            const std::string& coverType, const std::string& pages,
                                            const std::string& linenType, const std::string& endsheetType,
                                            std::string* xml) {
    std::string local;
    if (!xml) xml = &local;
    xml->clear();
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        Log("Could not initalize cURL. [PGXUploader::GetPriceXMLStrFromServer]");
        return 1;
    }
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) return 1;
    const PGXRequestContext ctx = Context(bookData);
    // An escape failure turns the value into an empty one rather than aborting the request.
    auto q = [](const std::string& v) {
        std::string e;
        return EscapeForURL(v, e) ? e : std::string();
    };
    std::string url = bookData->GetPricingURL() + "?api_key=" + q(fEnv.secrets.apiKey) + "&book_type=" + q(bookType) +
                      "&cover_type=" + q(coverType) + "&pages=" + q(pages) + "&paper_type=" + q(paperType);
    // Linen and endsheet types are optional and are left out of the query when empty.
    if (!linenType.empty()) url += "&linen_type=" + q(linenType);
    if (!endsheetType.empty()) url += "&endsheet_type=" + q(endsheetType);
    PGXCurlHeaders headers(curl_slist_append(nullptr, "Accept: application/xml"), &curl_slist_free_all);
    if (!headers) {
        Log("Failed to add header 'Accept:' in PGXUploader::GetPriceXMLStrFromServer()");
        return 1;
    }
    PGXCappedReply reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::GetPriceXMLStrFromServer");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    // Five-second limits on both connecting and the whole transfer keep the price lookup short.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 5L);
    const CURLcode rc = curl_easy_perform(curl.get());
    // On a transfer error the URL is logged and xml is left empty.
    if (rc != CURLE_OK) {
        Log("cURL result error = " + std::to_string(static_cast<int>(rc)) + ". error msg = " +
            pgxservice::Quoted(curl_easy_strerror(rc)) + ". [PGXUploader::GetPriceXMLStrFromServer]");
        Log("cURL URL that errored: " + pgxservice::Quoted(url) + " [PGXUploader::GetPriceXMLStrFromServer]");
        xml->clear();
        return 1;
    }
    *xml = std::move(reply.text);
    return 0;
}

// Creates the book on the service with a JSON POST and joins the four ids it returns.
int PGXUploader::GetNewBookIDFromServerV2(const std::string& sessionID, const std::string& bookType,
                                          const std::string& coverType, const std::string& paperType,
                                          const std::string& pages, const std::string& title,
                                          const std::string& author, const std::string& logo, bool isbn,
                                          bool provideISBNs, std::string& result) {
    static const char kPlace[] = "[PGXUploader::GetNewBookIDFromServerV2]";
    result.clear();
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        Log(std::string("Could not initialize cURL. ") + kPlace);
        return 1;
    }
    curl_slist* list = curl_slist_append(nullptr, "Accept: application/json");
    if (!list) {
        Log("Failed to add header 'Accept:' in PGXUploader::GetNewBookIDFromServerV2()");
        return 1;
    }
    PGXCurlHeaders headers(list, &curl_slist_free_all);
    // The second header is appended to the list that headers already owns, so an early return here
    // still frees the first.
    if (!(list = curl_slist_append(headers.get(), "Content-Type: application/json"))) {
        Log("Failed to add header 'Content-Type' in PGXUploader::GetNewBookIDFromServerV2()");
        return 1;
    }
    // The page count must be a whole number that fits 32 bits; anything else is refused here.
    char* end = nullptr;
    errno = 0;
    // Example: "120" passes, while "", "12a", "-3" and "3000000000" are refused; strtoll also
    // accepts leading spaces and a plus sign, as in " +12".
    const long long pageCount = std::strtoll(pages.c_str(), &end, 10);
    if (pages.empty() || !end || *end != '\0' || errno != 0 || pageCount < 0 || pageCount > 0x7FFFFFFF) {
        Log("Page count " + pgxservice::Quoted(pages) + " is not a number. " + kPlace);
        return 1;
    }
    // The book type sent is mapped: "layflat" becomes "photo", then everything up to the first
    // '~', and after that up to the first '%', is dropped, so "a~b%c" becomes "c" and "x%y"
    // becomes "y".
    std::string type = bookType == "layflat" ? std::string("photo") : bookType;
    if (const size_t t = type.find('~'); t != std::string::npos) type = type.substr(t + 1);
    if (const size_t p = type.find('%'); p != std::string::npos) type = type.substr(p + 1);

    // The body is built before the book-data check, and its keys go out in the order they are set,
    // since Dump preserves it.
    PGXJsonRef body(json_object());
    json_t* b = body.get();
    json_object_set_new(b, "api_key", json_string(fEnv.secrets.apiKey.c_str()));
    json_object_set_new(b, "author", json_stringn(author.data(), author.size()));
    json_object_set_new(b, "book_type", json_stringn(type.data(), type.size()));
    json_object_set_new(b, "cover_type", json_stringn(coverType.data(), coverType.size()));
    json_object_set_new(b, "creation_tool", json_string(fEnv.creationTool.c_str()));
    json_object_set_new(b, "creation_tool_version", json_string(fEnv.creationToolVersion.c_str()));
    // isbn is sent as the string "true" or "false", while provide_isbns is a JSON boolean.
    json_object_set_new(b, "isbn", json_string(isbn ? "true" : "false"));
    json_object_set_new(b, "logo", json_stringn(logo.data(), logo.size()));
    json_object_set_new(b, "pages", json_integer(pageCount));
    json_object_set_new(b, "paper_type", json_stringn(paperType.data(), paperType.size()));
    json_object_set_new(b, "provide_isbns", json_boolean(provideISBNs));
    json_object_set_new(b, "session_id", json_stringn(sessionID.data(), sessionID.size()));
    json_object_set_new(b, "title", json_stringn(title.data(), title.size()));
    const std::string bodyText = Dump(b);

    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log(std::string("bookData is nil. ") + kPlace);
        return 1;
    }
    const PGXRequestContext ctx = Context(bookData);
    const std::string url = bookData->GetCreateBookIDURL();
    PGXCappedReply reply;
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, bodyText.c_str());
    PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::GetNewBookIDFromServerV2");
    curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    // A three-minute limit applies both to connecting and to the whole request.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 180L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 180L);
    const CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        if (pgxservice::IsTLSError(rc)) Log("Curl SSL failed in PGXUploader::GetNewBookIDFromServerV2().");
        Log("cURL error in PGXUploader::GetNewBookIDFromServerV2(). Error: " +
            pgxservice::Quoted(curl_easy_strerror(rc)) + " [Error Num: " + std::to_string(static_cast<int>(rc)) + "]");
        return 1;
    }
    long http = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &http);
    // A non-200 reply logs the service's body text and returns 1 with result empty.
    if (http != 200) {
        Log("Failed: HTTP status code of " + std::to_string(http) + " in PGXUploader::GetNewBookIDFromServerV2().\n" +
            "    Server Msg: " + pgxservice::Quoted(reply.text));
        return 1;
    }
    json_error_t err{};
    PGXJsonRef root(json_loadb(reply.text.data(), reply.text.size(), 0, &err));
    if (!root) {
        Log(std::string("Invalid JSON ") + kPlace + ". Error: " + pgxservice::Quoted(err.text));
        Log("JSON text:");
        Log(reply.text);
        return 1;
    }
    // All four fields must be present with the right JSON type; any mismatch returns 1 with result
    // still empty.
    if (!json_is_object(root.get())) {
        Log(std::string("JSON is not an object. ") + kPlace);
        return 1;
    }
    json_t* bookID = json_object_get(root.get(), "book_id");
    if (!json_is_integer(bookID)) {
        Log(std::string("book_id value is not an integer. ") + kPlace);
        return 1;
    }
    json_t* bookGUID = json_object_get(root.get(), "book_guid");
    if (!json_is_string(bookGUID)) {
        Log(std::string("book_guid value is not a string. ") + kPlace);
        return 1;
    }
    json_t* coverGUID = json_object_get(root.get(), "cover_design_guid");
    if (!json_is_string(coverGUID)) {
        Log(std::string("cover_design_guid value is not a string. ") + kPlace);
        return 1;
    }
    json_t* projectID = json_object_get(root.get(), "project_id");
    if (!json_is_integer(projectID)) {
        Log(std::string("project_id value is not an integer. ") + kPlace);
        return 1;
    }
    // Example: book_id 12, GUIDs "g1" and "g2" and project_id 7 give "12", BEL, "g1", BEL, "g2",
    // BEL, "7".
    result = std::to_string(json_integer_value(bookID)) + '\x07' + json_string_value(bookGUID) + '\x07' +
             json_string_value(coverGUID) + '\x07' + std::to_string(json_integer_value(projectID));
    return 0;
}

// Announces the two PDFs to the service, naming each file and sending its byte size, and returns
// the upload plan as raw JSON text.
int PGXUploader::GetChunkUploadInfoJSONFromServerV2(const std::string& sessionID, const std::string& bookGUID,
                                                    const IDFile& coverPDF, const IDFile& pagesPDF,
                                                    const std::string& productID, std::string nameBase,
                                                    std::string& reply) {
    static const char kPlace[] = "[PGXUploader::GetChunkUploadInfoJSONFromServerV2]";
    reply.clear();
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        // Only this failure, a transfer error and a non-200 reply leave text in reply; the other
        // failures leave it empty.
        reply = "error [1]";
        return 1;
    }
    // Without a UUID hook every uuid() is empty: nameBase "b" and productID "p" then give
    // "b_lkf_cover_upload.p.pdf" and "b_lkf_guts_upload..pdf", and an empty nameBase stays empty.
    auto uuid = [this] { return fEnv.createUUID ? fEnv.createUUID() : std::string(); };
    if (nameBase.empty()) nameBase = uuid();
    // uuid() is called once for the base when it is empty and once per file name, and productID
    // goes only into the cover name.
    const std::string coverName = nameBase + "_lkf_cover_upload." + uuid() + productID + ".pdf";
    const std::string pagesName = nameBase + "_lkf_guts_upload." + uuid() + ".pdf";
    std::error_code ec;
    // Sizes are read from disk before any request; a file that cannot be measured stops the call
    // with reply empty.
    const uint64_t coverSize = std::filesystem::file_size(coverPDF.GetPath(), ec);
    if (ec) {
        Log("Could not read the size of the cover PDF. " + std::string(kPlace));
        return 1;
    }
    const uint64_t pagesSize = std::filesystem::file_size(pagesPDF.GetPath(), ec);
    if (ec) {
        Log("Could not read the size of the pages PDF. " + std::string(kPlace));
        return 1;
    }
    std::string guidStep;
    EscapeForURL(bookGUID, guidStep);
    const std::string url = bookData->GetStartBookUploadURL() + "/" + guidStep;

    PGXJsonRef body(json_object());
    json_t* b = body.get();
    json_object_set_new(b, "api_key", json_string(fEnv.secrets.apiKey.c_str()));
    json_object_set_new(b, "id", json_stringn(bookGUID.data(), bookGUID.size()));
    json_object_set_new(b, "product_id", json_stringn(productID.data(), productID.size()));
    json_object_set_new(b, "session_id", json_stringn(sessionID.data(), sessionID.size()));
    json_object_set_new(b, "upload_service_version", json_string("2"));
    // "settings" and "metadata_file" are sent as JSON null; the sizes are cast to json_int_t,
    // jansson's signed integer type.
    json_object_set_new(b, "settings", json_null());
    json_t* files = json_object();
    json_object_set_new(files, "metadata_file", json_null());
    json_t* cover = json_object();
    json_object_set_new(cover, "filename", json_stringn(coverName.data(), coverName.size()));
    json_object_set_new(cover, "size", json_integer(static_cast<json_int_t>(coverSize)));
    json_object_set_new(files, "cover", cover);
    json_t* guts = json_object();
    json_object_set_new(guts, "filename", json_stringn(pagesName.data(), pagesName.size()));
    json_object_set_new(guts, "size", json_integer(static_cast<json_int_t>(pagesSize)));
    json_object_set_new(files, "guts", guts);
    json_object_set_new(b, "files", files);
    const std::string bodyText = Dump(b);

    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        Log("curl failed to initialize in PGXUploader::GetChunkUploadInfoJSONFromServerV2().");
        return 1;
    }
    curl_slist* list = curl_slist_append(nullptr, "Accept: application/json");
    if (!list) {
        Log("Failed to add header 'Accept:' in PGXUploader::GetChunkUploadInfoJSONFromServerV2()");
        return 1;
    }
    PGXCurlHeaders headers(list, &curl_slist_free_all);
    if (!curl_slist_append(headers.get(), "Content-Type: application/json")) {
        Log("Failed to add header 'Content-Type' in PGXUploader::GetChunkUploadInfoJSONFromServerV2()");
        return 1;
    }
    const PGXRequestContext ctx = Context(bookData);
    PGXCappedReply capped;
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::GetChunkUploadInfoJSONFromServerV2");
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, bodyText.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &capped);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 180L);
    // The whole-request limit comes from the environment, while connecting is capped at three
    // minutes.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, fEnv.limits.startUploadTimeoutSeconds);
    const CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
        if (pgxservice::IsTLSError(rc)) Log("Curl SSL failed in PGXUploader::GetChunkUploadInfoJSONFromServerV2().");
        Log("cURL result error = " + std::to_string(static_cast<int>(rc)) + ". error msg = " +
            pgxservice::Quoted(curl_easy_strerror(rc)) + ". " + kPlace);
        Log("cURL post data that errored: " + pgxservice::Quoted(bodyText) + " | " + kPlace);
        // Example: a timed-out transfer (rc 28) leaves reply as "error [28]", after the posted
        // body has been logged.
        reply = "error [" + std::to_string(static_cast<int>(rc)) + "]";
        return 1;
    }
    // The body is kept before the status check, so a non-200 reply returns 1 with the service's
    // text in reply.
    reply = std::move(capped.text);
    long http = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &http);
    if (http != 200) {
        Log("Failed: HTTP status code of " + std::to_string(http) +
            " in PGXUploader::GetChunkUploadInfoJSONFromServerV2().\n    Server Msg: " + pgxservice::Quoted(reply));
        return 1;
    }
    return 0;
}
