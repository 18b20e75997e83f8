// The book service of the stand-in: accounts and sessions, books, multipart uploads and
// their processing. Shared by the log-in, book, upload and price endpoint groups; tests
// reach it through BookService(service).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "PageAddressForm.h"

namespace httplib {
struct Request;
}

namespace printservice {

class PrintService;
struct Call;

struct BookServiceSettings {
    // The one account the service knows.
    std::string userName = "reader@tolva.test";
    std::string password = "open sesame";
    // A refused log-in carries this message text; empty: the error node has none.
    std::string refusalMessage = "The user name or password is not correct.";
    // The service's API key and signing value (by default those the build issued).
    std::string apiKey;
    std::string signingValue;
    // The service clock in seconds since 1970 (real time unless a test sets it); each
    // endpoint's "date_skew" switch moves it further.
    std::function<int64_t()> clock;
    // Log-in signatures more than this many seconds from the service clock are refused.
    int64_t signatureWindow = 4;
    // Other signed requests (finalize, status) may be this old: the status poll repeats its
    // address, signature included, for about two minutes.
    int64_t signatureMaxAge = 300;
    // Processing: the status reads "processing" for this many polls, then finalStatus
    // ("success", "failure" or "invalid"); "success" turns into "failure" when an assembled
    // file is no PDF, or when the pages file declares another page count than the book's
    // (a page tree this stand-in cannot read, or a file above 256 MiB, is not counted).
    int pollsBeforeFinal = 2;
    std::string finalStatus = "success";
    bool bookURLIsHttp = false;  // the book page's address uses plain http
    bool noBookURL = false;      // "success" comes with an empty "book_url"
    // How every final status carries "book_url" (left out, or a number, in place of its text).
    PageAddressForm bookURLForm = PageAddressForm::kText;
    // Part uploads answer without an "ETag" header.
    bool omitETag = false;
    // Start upload: the plan lists one part too many for this kind ("guts"/"cover").
    std::string extraPartFor;
    // Start upload: served as it is when set ("{BASE}" becomes the base URL).
    std::string rawPlan;
    // New book: served as it is when set.
    std::string rawNewBook;
    // Book prices: served as they are when set.
    std::string rawBookPrices;
};

struct UploadedFile {
    std::string bookGUID;
    std::string kind;      // "guts" or "cover"
    std::string fileID;
    std::string uploadID;
    std::string fileName;
    uint64_t size = 0;
    uint64_t numParts = 0;
    std::map<uint64_t, std::string> partMD5;  // part number -> hex MD5 of what arrived
    bool finalized = false;
    std::string assembledPath;
};

struct Book {
    std::string guid;
    int64_t bookID = 0;
    std::string title;
    int64_t pages = 0;  // "pages" of the new-book request
    int polls = 0;
    int filesFit = -1;  // the finalized files were looked at: 1 fit, 0 not; -1 not yet
};

struct BookServiceState {
    std::mutex mutex;
    BookServiceSettings settings;
    std::set<std::string> sessions;
    std::map<std::string, Book> books;          // by GUID
    std::map<std::string, UploadedFile> files;  // by file id
    int64_t nextID = 1000;
    // What the upload endpoints received, in arrival order: "part <kind> <n>", "finish <kind>",
    // "status".
    std::vector<std::string> wire;
};

// The state of the book service of this stand-in (made with its defaults on first use).
BookServiceState& BookService(PrintService& service);
BookServiceSettings GetBookServiceSettings(PrintService& service);
void SetBookServiceSettings(PrintService& service, const BookServiceSettings& settings);

namespace bookservice {

// The service clock for one request: the settings' clock plus the endpoint's date skew.
int64_t Now(const Call& c);
// "sig" of the query: MD5 hex of api key + signing value + a time from `before` seconds
// before the service clock to `after` seconds after it.
bool SignatureValid(const Call& c, const std::string& sig, int64_t before, int64_t after);
// The query value of a key ("" when missing).
std::string Query(const httplib::Request& req, const std::string& key);
// HTTP date text of a time.
std::string HttpDate(int64_t seconds);
std::string MD5Hex(const std::string& bytes);
// The state folder for uploads ("<folder>/uploads"); created when needed.
std::string UploadsFolder(PrintService& service);

}  // namespace bookservice
}  // namespace printservice
