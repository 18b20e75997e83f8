/*
 * Keeps one BookServiceState per PrintService, found under the group name "bookservice", that the
 * book, log-in, upload and price endpoints share behind its mutex. BookService fills in the
 * built-in API key and signing value whenever they are empty, so no caller ever sees them blank.
 * Settings are handed out as copies taken under the lock, so callers can read them without holding
 * it. The bookservice helpers build on those settings for the request clock, MD5 hex digests,
 * time-window signature checks, query lookups, HTTP dates and the uploads folder.
 */
#include "endpoints/BookService.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <ctime>
#include <filesystem>

#include "PrintService.h"
#include "pgx_standin_keys.h"

namespace printservice {

BookServiceState& BookService(PrintService& service) {
    auto& s = service.GroupState<BookServiceState>("bookservice");
    std::lock_guard<std::mutex> lock(s.mutex);
    // Checked on every call, not only the first, so a blank key set directly in the state is
    // refilled.
    if (s.settings.apiKey.empty()) s.settings.apiKey = pgx_standin_keys::kApiKey;
    if (s.settings.signingValue.empty()) s.settings.signingValue = pgx_standin_keys::kSigningValue;
    return s;
}

BookServiceSettings GetBookServiceSettings(PrintService& service) {
    auto& s = BookService(service);
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy, so a caller's snapshot does not change when settings are set later.
    return s.settings;
}

void SetBookServiceSettings(PrintService& service, const BookServiceSettings& settings) {
    auto& s = BookService(service);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings = settings;
    if (s.settings.apiKey.empty()) s.settings.apiKey = pgx_standin_keys::kApiKey;
    if (s.settings.signingValue.empty()) s.settings.signingValue = pgx_standin_keys::kSigningValue;
}

namespace bookservice {

int64_t Now(const Call& c) {
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    // A test clock, when set, replaces real time; the endpoint's skew is added in either case.
    const int64_t base = s.clock ? s.clock() : static_cast<int64_t>(std::time(nullptr));
    return base + c.misbehaviour.dateSkewSeconds;
}

std::string MD5Hex(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_md5(), nullptr);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        // Each digest byte becomes two lowercase hex digits, high nibble first, so MD5 always
        // yields 32 characters.
        out.push_back(kHex[md[i] >> 4]);
        out.push_back(kHex[md[i] & 15]);
    }
    return out;
}

bool SignatureValid(const Call& c, const std::string& sig, int64_t before, int64_t after) {
    const BookServiceSettings s = GetBookServiceSettings(c.service);
    const int64_t now = Now(c);
    // Tries each whole second in the window: before 4 and after 4 means 9 candidates, and the
    // status poll's 300 and 4 mean 305. An empty sig never matches.
    for (int64_t t = now - before; t <= now + after; ++t) {
        if (MD5Hex(s.apiKey + s.signingValue + std::to_string(t)) == sig) return true;
    }
    return false;
}

std::string Query(const httplib::Request& req, const std::string& key) {
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

std::string HttpDate(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    // Uses UTC, so 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

std::string UploadsFolder(PrintService& service) {
    std::filesystem::path base = service.GetOptions().folder;
    // Without a configured folder, each port gets its own folder under the system temp directory.
    if (base.empty()) base = std::filesystem::temp_directory_path() / ("pgx-standin-" + std::to_string(service.Port()));
    const auto p = base / "uploads";
    std::error_code ec;
    // A creation error is ignored, and the path is returned whether or not the folder exists.
    std::filesystem::create_directories(p, ec);
    return p.string();
}

}  // namespace bookservice
}  // namespace printservice
