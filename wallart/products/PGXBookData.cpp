/*
 * Holds the plug-in's per-session data: the service addresses, the wall-art product list and the
 * locale size texts. The constructor fills the address table in three steps: built-in hosts, then
 * translated account-page strings, then an optional override file on the Desktop. The last two
 * steps keep only addresses that pgx::IsAllowedServiceURL accepts. LoadBookData checks the data
 * folder, builds the product list through the maker installed by SetItemDataMgrMaker, and reads
 * the size text tables; fValid becomes true only when every step succeeds. The product list is
 * freed only through the installed deleter, in DeleteItemDataMgr.
 */
#include "wallart/products/PGXBookData.h"

#include <tinyxml.h>

#include <filesystem>
#include <map>

#include "host/CAlert.h"
#include "host/Dialogs.h"
#include "platform/Platform.h"
#include "shared/PGXURLOverrides.h"
#include "shared/PGXServiceHosts.h"
#include "shared/XmlFiles.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/KVRNWallArtItemData.h"


namespace {

// Looked for on the Desktop by LoadURLs. The file's presence alone turns fURLOverridesEnabled on,
// until a parse failure turns it off again.
const char kOverrideFileName[] = "debug_KVRN_plugin_url_overrides.xml";

// Shared by every PGXBookData. While these are null, LoadBookData skips the product list and
// DeleteItemDataMgr frees nothing.
PGXBookData::ItemDataMgrMaker gMakeItemDataMgr = nullptr;
PGXBookData::ItemDataMgrDeleter gDeleteItemDataMgr = nullptr;

// Returns the UTF-8 translation of a string key; LoadURLs treats a result equal to the key itself
// as no translation.
std::string Translated(const char* key) {
    PMString s(key, PMString::kTranslateDuringCall);
    s.Translate();
    return s.GetUTF8String();
}

}  // namespace

const char* PGXBookData::URLKeyName(URLKey key) {
    static const char* const kNames[kURLKeyCount] = {
        "login_url",           "help_url",          "generic_url",          "prices_url",
        "dimensions_url",      "tolva_ids_url",     "tolva_print_prods_url", "updates_file_url",
        "download_updater_url", "join_today_url",   "forgot_password_url",  "validate_https",
        "ctevents_url"};
    // Indexes by enum value, so kJoinToday (9) gives "join_today_url". kURLKeyCount or anything
    // above it gives an empty name, which matches no override entry.
    return key < kURLKeyCount ? kNames[key] : "";
}

// Static, so it affects every instance's next LoadBookData but not data already loaded. The
// deleter must pair with the maker, because DeleteItemDataMgr hands it exactly what the maker
// returned.
void PGXBookData::SetItemDataMgrMaker(ItemDataMgrMaker maker, ItemDataMgrDeleter deleter) {
    gMakeItemDataMgr = maker;
    gDeleteItemDataMgr = deleter;
}

// Addresses are ready from construction on; the product data waits for LoadBookData.
PGXBookData::PGXBookData(IPMUnknown* boss) : CPMUnknown<IPGXBookData>(boss) { LoadURLs(); }

PGXBookData::~PGXBookData() {
    DeleteItemDataMgr();
    fValid = false;
}

WideString PGXBookData::GetTestString() const { return WideString(std::u16string(u"Got it!")); }

void PGXBookData::GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID,
                               bool& logInPending, bool& rememberMe) const {
    userName = fLogIn.userName;
    password = fLogIn.password;
    sessionID = fLogIn.sessionID;
    logInPending = fLogIn.pending;
    rememberMe = fLogIn.remember;
}

void PGXBookData::SetKVRNDialogState(bool enabled) { pgx::SetDialogActiveState(fKVRNDialog, enabled); }

bool PGXBookData::GetKVRNDialogState() const { return pgx::GetDialogActiveState(fKVRNDialog); }

// The pointer is cleared in every case, so later calls and GetWallArtItemDataMgr see null; the
// deleter runs only when both a manager and a deleter exist.
void PGXBookData::DeleteItemDataMgr() {
    if (fWallArtItemDataMgr && gDeleteItemDataMgr) gDeleteItemDataMgr(fWallArtItemDataMgr);
    fWallArtItemDataMgr = nullptr;
}

// Resets only the product list and the valid flag; addresses, log-in state and size texts stay in
// place.
void PGXBookData::UnloadBookData() {
    DeleteItemDataMgr();
    fValid = false;
}

void PGXBookData::LoadURLs() {
    // Built-in addresses come first, so every key has a value even when the later steps fail.
    // kHelp and kDownloadUpdater start empty, and only an override can fill them.
    const std::string api = std::string("https://") + PGX_SERVICE_API_HOST;
    fURLs[kLogIn] = api + "/api/v1_1/logins";
    fURLs[kHelp] = "";
    fURLs[kGeneric] = std::string("https://") + PGX_SERVICE_WEB_HOST;
    fURLs[kPrices] = api + "/api/v2/printable_product_prices";
    fURLs[kDimensions] = std::string("https://") + PGX_SERVICE_SIZES_HOST + "/printableProduct/sizes";
    fURLs[kTolvaIDs] = api + "/api/v2/printable_products.json";
    fURLs[kTolvaPrintProds] = api + "/api/v2/printable_products";
    fURLs[kDownloadUpdater] = "";
    fURLs[kUpdatesFile] =
        std::string("https://") + PGX_SERVICE_DOWNLOAD_HOST + "/downloads/indesign/prod-updates-kvrn-1.0.0.0.xml";
    // Not an address but a flag stored as text in the same table; GetValidateHTTPS reads it and
    // the override file can change it like any other slot.
    fURLs[kValidateHTTPS] = "true";
    fURLs[kCTEvents] = std::string("https://") + PGX_SERVICE_EVENTS_HOST + "/notice";
    // The two account pages come from the translated strings; one that is not a web address
    // is not used.
    struct Page {
        URLKey key;
        const char* stringKey;
    };
    for (const Page& page : {Page{kJoinToday, "0x184600kCreateAccountURL"},
                             Page{kForgotPassword, "0x184600kForgotPasswordURL"}}) {
        std::string value = Translated(page.stringKey);
        // The value is cleared when translation returned the key unchanged or the address is
        // refused. In either case GetJoinTodayURL or GetForgotPasswordURL returns an empty string.
        if (value == page.stringKey || !pgx::IsAllowedServiceURL(URLKeyName(page.key), value)) value.clear();
        fURLs[page.key] = value;
    }

    IDFile file;
    // No Desktop: no override file.
    if (PGXFileUtils::GetSpecialFolderIDFile(PGXFileUtils::kDesktopFolder, file) != 0) return;
    if (const int32 err = PGXFileUtils::PGXAppendPath(file, PMString(kOverrideFileName), false, false); err != 0) {
        LogMessage(std::string("PGXAppendPath error in BookData::LoadURLs() appending \"") + kOverrideFileName +
                   "\". [Err: " + std::to_string(err) + "]");
        return;
    }
    std::error_code ec;
    // A missing file is the usual case and leaves overrides off; passing ec keeps filesystem
    // errors from throwing.
    if (!std::filesystem::exists(file.GetPath(), ec)) return;
    // Set before parsing so the flag records that the file exists; each failure path below turns
    // it back off. A readable file with no usable entries leaves it on.
    fURLOverridesEnabled = true;
    TiXmlDocument doc;
    if (!std::filesystem::is_regular_file(file.GetPath(), ec) || !pgx::LoadXmlFile(doc, file.GetPath())) {
        fURLOverridesEnabled = false;
        return;
    }
    std::map<std::string, std::string> values;
    // A file that parses as XML but whose override entries cannot be read is refused as a whole,
    // with a warning alert.
    if (!pgx::ReadURLOverrideValues(doc, values)) {
        CAlert::WarningAlert(PMString("Invalid XML in debug override file. File ignored.", PMString::kDontTranslateDuringCall));
        fURLOverridesEnabled = false;
        return;
    }
    // Each key looks up its own element name. Empty values and refused addresses keep the built-in
    // or translated value; an accepted https value for help_url, for example, fills the empty
    // kHelp slot.
    for (int k = 0; k < kURLKeyCount; ++k) {
        const URLKey key = static_cast<URLKey>(k);
        auto it = values.find(URLKeyName(key));
        if (it == values.end() || it->second.empty()) continue;
        if (!pgx::IsAllowedServiceURL(URLKeyName(key), it->second)) {
            LogMessage(std::string("Debug URL override \"") + URLKeyName(key) +
                       "\" ignored: not an https address. [BookData::LoadURLs]");
            continue;
        }
        fURLs[key] = it->second;
    }
}

void PGXBookData::LoadBookData() {
    // On a reload, the previous product list is freed first.
    if (fValid) UnloadBookData();
    fValid = false;
    // The do/while(false) lets each failed step break to the single cleanup after the loop.
    do {
        IDFile dataFolder;
        if (PGXFileUtils::GetTolvaDataFolderIDFile(dataFolder) != 0) break;
        bool attempted = false, fresh = false;
        // Both the handler's success and an actual directory on disk are required; the attempted
        // and fresh flags are not read here.
        if (PGXFileUtils::HandleTolvaDataFileMissing(dataFolder, &attempted, &fresh) != 0 ||
            !std::filesystem::is_directory(dataFolder.GetPath())) {
            LogMessage("Tolva Data folder missing in PGXBookData::LoadBookData().");
            break;
        }
        // Without an installed maker, the product list is skipped and the load can still succeed.
        if (gMakeItemDataMgr) {
            // Frees any manager left from before, so the new one replaces it instead of
            // overwriting the pointer.
            DeleteItemDataMgr();
            fWallArtItemDataMgr = gMakeItemDataMgr("photo_print");
            if (!fWallArtItemDataMgr) {
                LogMessage("fWallArtItemDataMgr instantiation failed in PGXBookData::LoadBookData().");
                break;
            }
        }
        if (LoadSizeTypeCodeToLocaleStringsData() != 0) {
            LogMessage("LoadSizeTypeCodeToLocaleStringsData instantiation failed in PGXBookData::LoadBookData().");
            break;
        }
        // Success is set only after the size texts load, and the override alert appears only on a
        // successful load.
        fValid = true;
        if (fURLOverridesEnabled)
            CAlert::InformationAlert(PMString("Debug URL overrides are enabled.", PMString::kDontTranslateDuringCall));
    } while (false);
    // Any failed step leaves no product list behind.
    if (!fValid) UnloadBookData();
}

int32 PGXBookData::LoadSizeTypeCodeToLocaleStringsData() {
    struct SizeFile {
        const char* name;
        std::map<std::string, WideString>* texts;
    };
    for (const SizeFile& f : {SizeFile{"DimensionsInches.txt", &fInchTexts}, SizeFile{"DimensionsCMs.txt", &fCentimetreTexts},
                              SizeFile{"DimensionsCombo.txt", &fComboTexts}}) {
        // Each table is cleared just before its file is read, and any failure returns its code at
        // once. With DimensionsCMs.txt missing, for example, the inch table is filled, the
        // centimetre table is empty and the combo table keeps what it held before.
        f.texts->clear();
        IDFile file;
        if (const int32 code = PGXFileUtils::GetFileFromCurrentLocaleUIFolder(f.name, file); code != 0) {
            LogMessage("Failed to get file in PGXFileUtils::GetLocaleMaterialNames().");
            return code;
        }
        if (const int32 code = PGXFileUtils::LoadTabDelLocalizationsFromUTF8File(file, *f.texts, nullptr); code != 0) {
            LogMessage("Failed to get map in PGXFileUtils::GetLocaleMaterialNames().");
            return code;
        }
    }
    return 0;
}

PMString& PGXBookData::GetLocaleSizeStringFromSizeCode(PMString& out, const std::string& sizeCode, int units) const {
    // Units 0 means inches, 1 centimetres and 2 the combination; any other value logs and uses the
    // combination. An unknown size code gives an empty string, not an error.
    const std::map<std::string, WideString>* texts = &fComboTexts;
    if (units == 0) {
        texts = &fInchTexts;
    } else if (units == 1) {
        texts = &fCentimetreTexts;
    } else if (units != 2) {
        LogMessage("Unknown SizeTextLocaleUnits value detected in PGXBookData::GetLocaleSizeStringFromSizeCode(). "
                   "Using inches/CMs combo text. ");
    }
    auto it = texts->find(sizeCode);
    out = it == texts->end() ? PMString() : PMString(it->second);
    out.SetTranslatable(false);
    return out;
}

int32 PGXBookData::GetSizeCodesForMaterial(const std::string& materialCode, std::vector<std::string>& sizeCodes) const {
    // The output is cleared first, so on failure (return 1) it is empty. On success it holds each
    // item's size code in the manager's order, possibly none.
    sizeCodes.clear();
    if (!fWallArtItemDataMgr || !fWallArtItemDataMgr->IsValid()) {
        LogMessage("fWallArtItemDataMgr is NULL or not valid.");
        return 1;
    }
    for (const KVRNWallArtItemData* item : fWallArtItemDataMgr->GetItemsForMaterial(materialCode))
        sizeCodes.push_back(item->GetSizeCode());
    return 0;
}
