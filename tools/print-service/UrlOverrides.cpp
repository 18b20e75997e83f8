/*
 * Builds an XML file that points a plug-in's service URLs at a given base URL, one element per
 * key, and writes it into a desktop folder. Each value is baseUrl followed by that key's path,
 * e.g. login_url becomes "<base>/api/v1_1/logins". generic_url has an empty path, so its value is
 * the base URL itself. The book and wall-art variants differ only in their key lists and file
 * names.
 */
#include "UrlOverrides.h"

#include <fstream>
#include <utility>

namespace printservice {

std::string BookUrlOverridesXML(const std::string& baseUrl) {
    const std::pair<const char*, const char*> kPaths[] = {
        {"login_url", "/api/v1_1/logins"},
        {"generic_url", ""},
        {"pricing_url", "/api/v2/book_prices"},
        {"volume_pricing_url", "/volume-pricing"},
        {"updates_file_url", "/downloads/indesign/prod-updates-lkf-2.9.0.14.xml"},
        {"volume_discounts_url", "/api/v4/volume_prices"},
        {"start_book_upload_url", "/api/v2/pdf_books/start_upload"},
        {"create_book_id_url", "/api/v2/pdf_books.json"},
        {"get_book_status_url", "/api/v2/pdf_books/pdf_processing_status"},
        {"join_today_url", "/join"},
        {"forgot_password_url", "/forgot-password"},
        {"ctevents_url", "/notice"},
    };
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<url_overrides>\n";
    for (const auto& [key, path] : kPaths) {
        // baseUrl and the paths go in as they are, with no XML escaping.
        x += std::string("  <") + key + ">" + baseUrl + path + "</" + key + ">\n";
    }
    return x + "</url_overrides>\n";
}

std::string WallArtUrlOverridesXML(const std::string& baseUrl) {
    const std::pair<const char*, const char*> kPaths[] = {
        {"login_url", "/api/v1_1/logins"},
        {"generic_url", ""},
        {"prices_url", "/api/v2/printable_product_prices"},
        {"dimensions_url", "/printableProduct/sizes"},
        {"tolva_ids_url", "/api/v2/printable_products.json"},
        {"tolva_print_prods_url", "/api/v2/printable_products"},
        {"updates_file_url", "/downloads/indesign/prod-updates-kvrn-1.0.0.0.xml"},
        {"join_today_url", "/join"},
        {"forgot_password_url", "/forgot-password"},
        {"ctevents_url", "/notice"},
    };
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<url_overrides>\n";
    for (const auto& [key, path] : kPaths) {
        x += std::string("  <") + key + ">" + baseUrl + path + "</" + key + ">\n";
    }
    return x + "</url_overrides>\n";
}

namespace {

// Writes "<name>.tmp" first and then renames it over the target, so the target never holds
// half-written text. The stream closes at the end of the block, before the rename. A failed
// directory creation shows up as a failed open.
bool WriteAtomically(const std::filesystem::path& desktop, const std::string& name, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(desktop, ec);
    const auto target = desktop / name;
    const auto tmp = desktop / (name + ".tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        // The flush brings out a write error while the stream is still open; returning false then
        // leaves the target untouched.
        if (!out) return false;
    }
    std::filesystem::rename(tmp, target, ec);
    return !ec;
}

}  // namespace

bool WriteBookUrlOverrides(const std::filesystem::path& desktop, const std::string& baseUrl) {
    return WriteAtomically(desktop, kBookUrlOverridesFileName, BookUrlOverridesXML(baseUrl));
}

bool WriteWallArtUrlOverrides(const std::filesystem::path& desktop, const std::string& baseUrl) {
    return WriteAtomically(desktop, kWallArtUrlOverridesFileName, WallArtUrlOverridesXML(baseUrl));
}

}  // namespace printservice
