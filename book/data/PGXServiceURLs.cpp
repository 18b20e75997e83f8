// The service addresses of the session book data: built-in defaults, three addresses from
// the plug-in's translated strings, and the debug override file on the user's desktop.
#include <tinyxml.h>

#include <map>

#include "book/data/PGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "shared/PGXURLOverrides.h"

namespace {

// This file is looked for only in the desktop folder; when it is absent, the defaults and
// translated addresses stand.
const char kOverrideFileName[] = "debug_pgx_plugin_url_overrides.xml";

}  // namespace

bool PGXIsAllowedServiceURL(const std::string& key, const std::string& value) {
    return pgx::IsAllowedServiceURL(key, value);
}

void PGXBookData::LoadURLs() {
    using namespace PGXBookDataEnv;
    const std::string api = std::string("https://") + PGX_SERVICE_API_HOST;
    const std::string web = std::string("https://") + PGX_SERVICE_WEB_HOST;
    const std::string downloads = std::string("https://") + PGX_SERVICE_DOWNLOAD_HOST;
    const std::string events = std::string("https://") + PGX_SERVICE_EVENTS_HOST;

    // 1. Defaults.
    SetLoginURL(api + "/api/v1_1/logins");
    SetGenericURL(web);
    SetPricingURL(api + "/api/v2/book_prices");
    SetStartBookUploadURL(api + "/api/v2/pdf_books/start_upload");
    SetCreateBookIDURL(api + "/api/v2/pdf_books.json");
    SetBookStatusURL(api + "/api/v2/pdf_books/pdf_processing_status");
    // The updater address has no default and stays empty unless the override file supplies one.
    SetDownloadUpdaterURL("");
    SetUpdatesFileURL(downloads + "/downloads/indesign/prod-updates-lkf-2.9.0.14.xml");
    SetVolumeDiscountsURL(web + "/api/v4/volume_prices");
    SetValidateHTTPS("true");
    SetCTEventsURL(events + "/notice");

    // 2. Addresses from the translated strings. A key without a translation, or a translation
    // that is not an address the setting may hold, leaves the setting empty.
    struct Translated {
        const char* key;
        const char* setting;
        void (PGXBookData::*set)(std::string);
    };
    // Each entry pairs a translation key with the setting name used for the address check and with
    // the setter to call.
    const Translated translated[] = {
        {"0x16f100kCreateAccountURL", "join_today_url", &PGXBookData::SetJoinTodayURL},
        {"0x16f100kForgotPasswordURL", "forgot_password_url", &PGXBookData::SetForgotPasswordURL},
        {"0x16f100kVolumePricingURL", "volume_pricing_url", &PGXBookData::SetVolumePricingURL},
    };
    for (const Translated& t : translated) {
        // A result equal to the key is treated as meaning that no translation exists.
        std::string value = Translate(t.key);
        if (value == t.key) {
            value.clear();  // no translation: no address
        } else if (!PGXIsAllowedServiceURL(t.setting, value)) {
            Log(std::string("Translated address for \"") + t.setting +
                "\" is not an https address and is not used in BookData::LoadURLs().");
            value.clear();
        }
        (this->*t.set)(std::move(value));
    }

    // 3. The override file on the desktop.
    IDFile file;
    // Without a desktop folder the override step is skipped silently, and the settings made above
    // hold.
    if (!GetDesktopFolder(file)) return;
    if (int32 err = AppendPath(file, kOverrideFileName); err != 0) {
        Log(std::string("PGXAppendPath error in BookData::LoadURLs() appending \"") + kOverrideFileName +
            "\". [Err: " + std::to_string(err) + "]");
        return;
    }
    std::error_code ec;
    // A missing file, or an error while checking for it, ends here without enabling overrides.
    if (!std::filesystem::exists(file.GetPath(), ec)) return;

    // 4. Load it.
    fDebugURLOverridesEnabled = true;
    TiXmlDocument doc;
    std::string error;
    // The flag is set before parsing and cleared when the file cannot be loaded or its values
    // cannot be read; once the file is read, the flag stays true even if no override applies.
    if (!LoadXMLFile(file, doc, error)) {
        fDebugURLOverridesEnabled = false;
        return;
    }

    // 5.-6. The root, and name -> text; later elements replace earlier ones.
    std::map<std::string, std::string> values;
    // Only the names listed in overrides are looked up later; any other element in values is
    // ignored.
    if (!pgx::ReadURLOverrideValues(doc, values)) {
        WarningAlert("Invalid XML in debug override file. File ignored.");
        fDebugURLOverridesEnabled = false;
        return;
    }

    // 7. The settings in their order.
    struct Override {
        const char* key;
        void (PGXBookData::*set)(std::string);
    };
    // Because these are applied last, an accepted entry replaces both the default and the
    // translated value.
    const Override overrides[] = {
        {"login_url", &PGXBookData::SetLoginURL},
        {"generic_url", &PGXBookData::SetGenericURL},
        {"pricing_url", &PGXBookData::SetPricingURL},
        {"volume_pricing_url", &PGXBookData::SetVolumePricingURL},
        {"updates_file_url", &PGXBookData::SetUpdatesFileURL},
        {"volume_discounts_url", &PGXBookData::SetVolumeDiscountsURL},
        {"start_book_upload_url", &PGXBookData::SetStartBookUploadURL},
        {"create_book_id_url", &PGXBookData::SetCreateBookIDURL},
        {"get_book_status_url", &PGXBookData::SetBookStatusURL},
        {"download_updater_url", &PGXBookData::SetDownloadUpdaterURL},
        {"join_today_url", &PGXBookData::SetJoinTodayURL},
        {"forgot_password_url", &PGXBookData::SetForgotPasswordURL},
        {"validate_https", &PGXBookData::SetValidateHTTPS},
        {"ctevents_url", &PGXBookData::SetCTEventsURL},
    };
    for (const Override& o : overrides) {
        auto it = values.find(o.key);
        // An absent or empty value never clears a setting; the earlier value stays.
        if (it == values.end() || it->second.empty()) continue;
        // Every entry, validate_https included, passes the same check under its own key; a
        // rejected entry is logged and the earlier value is kept.
        if (!PGXIsAllowedServiceURL(o.key, it->second)) {
            Log(std::string("Debug URL override \"") + o.key +
                "\" ignored: not an https address. [BookData::LoadURLs]");
            continue;
        }
        (this->*o.set)(it->second);
    }
}
