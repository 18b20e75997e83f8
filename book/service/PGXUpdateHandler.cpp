/*
 * Fetches the update feed, caches it with a volume-prices file in the support folder, and decides
 * from version numbers whether to offer a plug-in or data update. The constructor runs Initialize,
 * which chooses between the cached feed and a network fetch, parses the feed, reads this
 * platform's versions and download addresses, and sets fIsValid only if it reaches the end.
 * GetIsUserUpdating then checks the cached feed for an end-of-life notice, classifies the update
 * through GetUpdateTypeByVersionNumbers and CompareWithRunningVersion, and asks, downloads or
 * alerts. Alerts, questions, logging and the book-data addresses go through fEnv, whose empty
 * callbacks are skipped or given a default.
 */
#include "book/service/PGXUpdateHandler.h"

#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>

#include "shared/PGXTextUtils.h"
#include "shared/request/PGXRequestCore.h"

namespace {

// After trimming, a Platform entry's name attribute must equal this text exactly for FindPlatform
// to match it.
constexpr const char* kPlatformName = "Win CC19";
// The order matters: fDownloadURLs[i] holds the address for kLanguages[i], and index 0 is the
// installer fallback used in Initialize.
constexpr const char* kLanguages[7] = {"en", "fr", "de", "es", "it", "nl", "pt"};

// Strips the listed whitespace from both ends; for example "  7.2 " gives "7.2". An empty or
// all-whitespace string gives an empty string.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Converts through unsigned char so std::tolower never receives a negative value; the current C
// locale decides how other bytes map.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The text of the element's first child node, or empty when that is no text.
std::string ElementText(const TiXmlElement* e) {
    // A first child that is an element or comment gives empty even when text follows it; for
    // example, an en element holding an empty b element before "x" gives empty.
    if (!e) return {};
    const TiXmlNode* first = e->FirstChild();
    if (!first || !first->ToText()) return {};
    return first->Value();
}

// Answers the first matching Platform child of root, or null; later entries with the same name are
// ignored. root must not be null.
const TiXmlElement* FindPlatform(const TiXmlElement* root) {
    for (const TiXmlElement* p = root->FirstChildElement("Platform"); p; p = p->NextSiblingElement("Platform")) {
        const char* name = p->Attribute("name");
        if (name && Trim(name) == kPlatformName) return p;
    }
    return nullptr;
}

// Prints the whole document into memory and writes it in one platform::WriteFileAtomic call, whose
// answer is returned.
bool SaveDocument(const TiXmlDocument& doc, const std::string& path) {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return platform::WriteFileAtomic(path, printer.Str());
}

// Leading decimal digits of a part; none gives 0.
long long PartNumber(const std::string& part) {
    // Digits stop accumulating once the value reaches 100000000000, so a long part cannot
    // overflow; for example "14b" gives 14 and "b" gives 0.
    long long n = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        if (n < 100000000000LL) n = n * 10 + (c - '0');
    }
    return n;
}

std::vector<std::string> SplitVersion(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.' || c == 'd' || c == 'D') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

}  // namespace

PGXUpdateHandler::PGXUpdateHandler() : PGXUpdateHandler(PGXUpdateEnv::Default()) {}

// Initialize runs here, so constructing a handler can make network requests, write the cache files
// and show alerts.
PGXUpdateHandler::PGXUpdateHandler(const PGXUpdateEnv& env) : fEnv(env) { Initialize(); }

PGXUpdateHandler::~PGXUpdateHandler() = default;

void PGXUpdateHandler::Log(const std::string& line) const {
    if (fEnv.log) fEnv.log(line);
}

std::string PGXUpdateHandler::LanguageCode(int32_t id) { return pgx::UILanguageCode(id); }

// Built afresh for each request. The book-data reader is asked again for validateHTTPS, which
// keeps its default when there is no reader or the reader fails.
PGXRequestContext PGXUpdateHandler::RequestContext() const {
    PGXUpdateURLs urls;
    if (fEnv.bookData) fEnv.bookData(urls);
    PGXRequestContext ctx;
    ctx.log = fEnv.log;
    ctx.caFile = fEnv.caFile ? fEnv.caFile() : std::string();
    ctx.validateHTTPS = urls.validateHTTPS;
    ctx.debugProxy = fEnv.debugProxy ? fEnv.debugProxy() : std::string();
    return ctx;
}

// Uses language id 1 when no uiLanguageId callback is set.
std::string PGXUpdateHandler::UIlanguage() const { return LanguageCode(fEnv.uiLanguageId ? fEnv.uiLanguageId() : 1); }

size_t PGXUpdateHandler::WriteStringCallback(char* data, size_t size, size_t count, void* target) {
    return PGXRequestCore::WriteStringCallback(data, size, count, target);
}

void PGXUpdateHandler::Initialize() {
    // 1.
    fIsValid = false;
    fFeedDoc.reset();
    fVolumeDoc.reset();
    for (std::string& s : fDownloadURLs) s.clear();
    fInstallerURL.clear();
    fDataArchiveURL.clear();
    fAvailableVersion.clear();
    fMinimumVersion.clear();

    // 2.
    std::string support;
    // Without a support folder, nothing is fetched or alerted and the handler stays invalid.
    if (!fEnv.supportFolder || fEnv.supportFolder(support) != 0) {
        Log("GetPGXSupportFolder() error in PGXUpdateHandler::Initialize().");
        return;
    }
    const std::string feedPath = (std::filesystem::path(support) / "Last Update Check.xml").string();
    const std::string volumePath = (std::filesystem::path(support) / "Last Volume Prices.xml").string();
    std::error_code ec;
    const bool updaterLogValid = fEnv.updaterLogValid ? fEnv.updaterLogValid() : false;

    // 3.
    bool fresh = false;
    // There are three cases. With no cached feed, the folder is created and a fetch follows. A
    // cached feed with no valid updater log is used as it is. Otherwise the cache counts as fresh
    // only when the last logged success is 0 to 0.25 hours old: 0.1 hours uses the cache, 0.3
    // hours fetches. A missing hoursBetween gives -1, which forces a fetch.
    bool cachedExists = std::filesystem::is_regular_file(feedPath, ec);
    if (!cachedExists) {
        std::filesystem::create_directories(support, ec);
    } else if (!updaterLogValid) {
        fresh = true;
    } else {
        const std::string last = GetLastSuccessfulCheckTime();
        const std::string now = fEnv.nowDateTimeStr ? fEnv.nowDateTimeStr() : std::string();
        const double hours = fEnv.hoursBetween ? fEnv.hoursBetween(last, now) : -1.0;
        fresh = hours >= 0.0 && hours <= 0.25;
    }

    // 4.
    PGXUpdateURLs urls;
    // Without the book-data addresses it returns before any request or alert, and finish does not
    // run. Debug URL overrides always force a network fetch.
    if (!fEnv.bookData || !fEnv.bookData(urls)) return;
    if (urls.overridesEnabled) fresh = false;

    bool requestFailed = false;
    bool fromNetwork = false;
    bool cantConnectShown = false;
    bool feedParsed = false;
    bool feedCached = false;
    std::string reply;

    // Runs at every exit after this point. It also drops both documents whenever the handler ends
    // invalid.
    auto finish = [&]() {
        // 13. The updater log says "success" only once a fetched feed was parsed and cached.
        if (fromNetwork && feedParsed && feedCached && fEnv.updaterLog) fEnv.updaterLog("success", true);
        if (!fIsValid) {
            // When the handler ends invalid, this alert covers two cases: a failed request, and a
            // fetched reply that did not parse. It is not shown after the can't-connect alert, and
            // a bad cache read with no request behind it shows nothing.
            if (!cantConnectShown && (requestFailed || (fromNetwork && !feedParsed)) && fEnv.alert) {
                fEnv.alert(PGXUpdateAlert::kUpdaterUnexpectedError, "Error:[UH:001]");
            }
            fFeedDoc.reset();
            fVolumeDoc.reset();
        }
    };

    // 5., 6.
    if (!fresh) {
        // Uses a 15-second timeout. An empty reply, whatever its cause, counts as a failed
        // request.
        reply = GetStringDataFromHTTP(urls.updatesFileURL, 15);
        if (reply.empty()) {
            requestFailed = true;
        } else {
            fromNetwork = true;
        }
    }
    // Reached when the cache was fresh or the request failed. Either way the feed is loaded from
    // the cache, and the updater log records "fail".
    if (!fromNetwork) {
        cachedExists = std::filesystem::is_regular_file(feedPath, ec);
        // Only a failed request with no cache stops here. A fresh cache that has since vanished
        // goes on and ends in the load error below, with no alert.
        if (requestFailed && !cachedExists) {
            Log("Version check skipped: Could not contact: \"" + PGXRequestCore::MaskSecrets(urls.updatesFileURL) +
                "\", and cached updates XML file does not exist. [PGXUpdateHandler::Initialize]");
            if (fEnv.alert) fEnv.alert(PGXUpdateAlert::kCantConnectToTolvaUpdates, {});
            cantConnectShown = true;
            finish();
            return;
        }
        if (fEnv.updaterLog) fEnv.updaterLog("fail", false);
    }

    // 7.
    fFeedDoc = std::make_unique<TiXmlDocument>(feedPath.c_str());
    if (fromNetwork) {
        fFeedDoc->Parse(reply.c_str());
    } else {
        fFeedDoc->LoadFile();
    }
    if (fFeedDoc->Error()) {
        Log("Updates XML load error in PGXUpdateHandler::Initialize() [row-" + std::to_string(fFeedDoc->ErrorRow()) +
            ":col-" + std::to_string(fFeedDoc->ErrorCol()) + "]: Error " + feedPath + ": \"" + fFeedDoc->ErrorDesc() +
            "\". [PGXUpdateHandler::Initialize]");
        finish();
        return;
    }
    // 8.
    const TiXmlElement* root = fFeedDoc->FirstChildElement("TolvaIndesign");
    // Without this root the feed counts as unparsed, so a fetched reply leads to the
    // unexpected-error alert in finish.
    if (!root) {
        Log("Didn't find the first child node named <TolvaIndesign> in XML updater file. [PGXUpdateHandler::Initialize]");
        finish();
        return;
    }
    // From this point the handler always ends valid, even when this platform has no entry.
    feedParsed = true;

    // 9.
    if (const TiXmlElement* platformEntry = FindPlatform(root)) {
        // The flag is true exactly when the platform entry has no DownloadUrlsAlt child.
        if (fEnv.setAnalyticsFlag) fEnv.setAnalyticsFlag(platformEntry->FirstChildElement("DownloadUrlsAlt") == nullptr);
        // Trimmed and lower-cased so that the feed's padding and case do not defeat the plain
        // equality test against the running version.
        fAvailableVersion = Lower(Trim(ElementText(platformEntry->FirstChildElement("PluginVersion"))));
        fMinimumVersion = Lower(Trim(ElementText(platformEntry->FirstChildElement("MinimumPluginVersion"))));
        if (const TiXmlElement* urlsEl = platformEntry->FirstChildElement("DownloadUrlsR1")) {
            // A language missing from DownloadUrlsR1 leaves its slot empty.
            for (int i = 0; i < 7; ++i) fDownloadURLs[i] = Trim(ElementText(urlsEl->FirstChildElement(kLanguages[i])));
        }
        if (const TiXmlElement* data = platformEntry->FirstChildElement("DownloadTolvaDataUrl")) {
            // Only the English data-archive address is read, whatever the UI language.
            fDataArchiveURL = Trim(ElementText(data->FirstChildElement("en")));
        }
    }

    // 10.
    if (fromNetwork) {
        // Only a fetched feed is written back. A failed save leaves feedCached false, so finish
        // logs no success.
        if (SaveDocument(*fFeedDoc, feedPath)) {
            feedCached = true;
        } else {
            Log("PGXUpdateHandler::Initialize() [1] failed to save XML file: \"" + feedPath);
        }
    }

    // 11. A failing volume-discount reply is logged; the cached file or the defaults stay.
    const bool volumeCached = std::filesystem::is_regular_file(volumePath, ec);
    // Fetched only after a network feed or when no cached file exists. A failed fetch keeps
    // whatever file is already there.
    if (fromNetwork || !volumeCached) {
        const std::string volumeReply = GetStringDataFromHTTP(urls.volumeDiscountsURL, 15);
        if (volumeReply.empty()) {
            if (!volumeCached) {
                Log("Volume Updates download skipped: Could not contact: \"" +
                    PGXRequestCore::MaskSecrets(urls.volumeDiscountsURL) +
                    "\", and cached Volume Updates XML file does not exist. [PGXUpdateHandler::Initialize]");
            }
        } else {
            fVolumeDoc = std::make_unique<TiXmlDocument>(volumePath.c_str());
            fVolumeDoc->Parse(volumeReply.c_str());
            // The reply is saved only when it parses and has a VolumePrices root with a USD child.
            // Otherwise the cached file stays as it was, although fVolumeDoc still holds the
            // rejected reply.
            const TiXmlElement* vroot = fVolumeDoc->Error() ? nullptr : fVolumeDoc->FirstChildElement("VolumePrices");
            if (fVolumeDoc->Error()) {
                Log(std::string("Volume Discount XML load error in PGXUpdateHandler::Initialize(): Error  ") + volumePath +
                    ": \"" + fVolumeDoc->ErrorDesc() + "\". [PGXUpdateHandler::Initialize]");
            } else if (!vroot) {
                Log("Didn't find the first child node named <VolumePrices> in volume discounts XML file. "
                    "[PGXUpdateHandler::Initialize]");
            } else if (!vroot->FirstChildElement("USD")) {
                Log("Didn't find the first child node named <USD> in volume discounts XML file in "
                    "[PGXUpdateHandler::Initialize].");
            } else if (!SaveDocument(*fVolumeDoc, volumePath)) {
                Log("PGXUpdateHandler::Initialize() [2] failed to save XML file: \"" + volumePath);
            }
        }
    }

    // 12.
    const std::string lang = UIlanguage();
    // The UI language picks its slot, and an unmatched language or empty slot falls back to
    // English; for example "fr" with an empty slot takes fDownloadURLs[0]. A download-updater
    // address from the book data then replaces either choice.
    for (int i = 0; i < 7; ++i) {
        if (lang == kLanguages[i]) fInstallerURL = fDownloadURLs[i];
    }
    if (fInstallerURL.empty()) fInstallerURL = fDownloadURLs[0];
    if (!urls.downloadUpdaterURL.empty()) fInstallerURL = urls.downloadUpdaterURL;
    // Set before finish so that finish keeps both documents and shows no alert.
    fIsValid = true;
    finish();
}

// Uses only the first line of the updater log. That line must contain "success" and be at least 19
// characters long, and its first 19 characters come back as the time. Otherwise the answer is
// empty, which Initialize still passes to hoursBetween.
std::string PGXUpdateHandler::GetLastSuccessfulCheckTime() {
    std::vector<std::string> lines;
    if (!fEnv.readUpdaterLog || !fEnv.readUpdaterLog(lines) || lines.empty()) return {};
    const std::string& first = lines.front();
    if (first.size() < 7 || first.find("success") == std::string::npos || first.size() < 19) return {};
    return first.substr(0, 19);
}

std::string PGXUpdateHandler::GetStringDataFromHTTP(const std::string& url, int32_t seconds) {
    const std::string place = "PGXUpdateHandler::GetStringDataFromHTTP()";
    // Reply size is capped by fEnv.maxReplyBytes. On a curl failure the callback passes the error
    // to logCurlError with the tag "[Alert:GSDFH]".
    return PGXRequestCore::GetStringData(url, seconds, RequestContext(), fEnv.maxReplyBytes, place,
                                         [this, &place](CURL* curl, CURLcode code, const std::string& u) {
                                             if (fEnv.logCurlError)
                                                 fEnv.logCurlError(curl, code, u, place, "[Alert:GSDFH]", true);
                                         });
}

int32_t PGXUpdateHandler::CompareWithRunningVersion(const std::string& version, bool& pluginNewer, bool& dataNewer) {
    pluginNewer = true;
    dataNewer = false;
    const std::string running = fEnv.runningVersion ? fEnv.runningVersion() : std::string();
    std::vector<std::string> mine = SplitVersion(running);
    std::vector<std::string> theirs = SplitVersion(version);
    if (mine.size() == 5) mine.emplace_back("0");
    if (theirs.size() == 5) theirs.emplace_back("0");
    if (mine.size() != 6 || theirs.size() != 6) return 1;
    pluginNewer = false;
    for (int i = 0; i < 4; ++i) {
        const long long a = PartNumber(theirs[i]);
        const long long b = PartNumber(mine[i]);
        if (a > b) {
            pluginNewer = true;
            return 0;
        }
        if (a < b) break;
    }
    for (int i = 4; i < 6; ++i) {
        const long long a = PartNumber(theirs[i]);
        const long long b = PartNumber(mine[i]);
        if (a != b) {
            dataNewer = a > b;
            break;
        }
    }
    return 0;
}

int32_t PGXUpdateHandler::GetUpdateTypeByVersionNumbers(const std::string& available, const std::string& minimum) {
    const std::string running = fEnv.runningVersion ? fEnv.runningVersion() : std::string();
    if (available == running) return 0;
    bool p = false, d = false, pm = false, dm = false;
    if (CompareWithRunningVersion(available, p, d) != 0) {
        Log("ERROR: Checking Available Version in GetUpdateTypeByVersionNumbers().");
        return 5;
    }
    if (CompareWithRunningVersion(minimum, pm, dm) != 0) {
        Log("ERROR: Checking Minimum Version in GetUpdateTypeByVersionNumbers().");
        return 5;
    }
    if (p) return (pm || dm) ? 2 : 1;
    if (!d) return 0;
    return dm ? 4 : 3;
}

// Reads the cached feed from disk rather than fFeedDoc. The plug-in is end-of-life when this
// platform's entry has an EOLText element. The message is that element's child for the UI
// language, or failing that the same language's child of the root EOLTextShared, and it may stay
// empty. Every failure leaves isEOL false; a failure before the language lookup logs an empty
// language.
void PGXUpdateHandler::GetIsPluginEOL(bool& isEOL, std::string& message) {
    isEOL = false;
    message.clear();
    std::string lang;
    auto undetermined = [&]() { Log("Could not determine EOL for " + std::string(kPlatformName) + "<" + lang + ">."); };
    std::string support;
    if (!fEnv.supportFolder || fEnv.supportFolder(support) != 0) {
        Log("GetCachedUpdatesXMLFile() failed in PGXUpdateHandler::GetIsPluginEOL()");
        undetermined();
        return;
    }
    const std::string feedPath = (std::filesystem::path(support) / "Last Update Check.xml").string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(feedPath, ec)) {
        Log("updateXMLFile does not exist in PGXUpdateHandler::GetIsPluginEOL()");
        undetermined();
        return;
    }
    lang = UIlanguage();
    TiXmlDocument doc(feedPath.c_str());
    if (!doc.LoadFile()) {
        Log("XML load error in PGXUpdateHandler::GetIsPluginEOL(): Error parsing XML in " + feedPath + ": \"" +
            doc.ErrorDesc() + "\".");
        undetermined();
        return;
    }
    const TiXmlElement* root = doc.FirstChildElement("TolvaIndesign");
    if (!root) {
        Log("Didn't find the prod-updates XML root node named <TolvaIndesign> in XML updater file. "
            "[PGXUserMessages::LoadMessagesFromUpdatesXML]");
        undetermined();
        return;
    }
    const TiXmlElement* platformEntry = FindPlatform(root);
    if (platformEntry) {
        if (const TiXmlElement* eol = platformEntry->FirstChildElement("EOLText")) {
            isEOL = true;
            message = ElementText(eol->FirstChildElement(lang.c_str()));
        }
    }
    if (isEOL && message.empty()) {
        const TiXmlElement* shared = root->FirstChildElement("EOLTextShared");
        if (!shared) {
            Log("No <EOLTextShared> node found in XML updater file. No messages to load.");
        } else {
            message = ElementText(shared->FirstChildElement(lang.c_str()));
        }
    }
}

// isUpdating stays true after an end-of-life notice, an installed plug-in update, a declined or
// failed mandatory update, or an error type. It turns false when no update is needed, when an
// optional update is declined or fails, or when a data update installs. The return is a failed
// download's code, 1 for an error type, and 0 otherwise.
int32_t PGXUpdateHandler::GetIsUserUpdating(bool& isUpdating, bool& dataUpdated) {
    isUpdating = true;
    dataUpdated = false;
    bool eol = false;
    std::string message;
    GetIsPluginEOL(eol, message);
    if (eol) {
        if (fEnv.alert) fEnv.alert(PGXUpdateAlert::kMessage, message);
        return 0;
    }
    // With no ask callback, every question counts as declined.
    auto ask = [&](PGXUpdateQuestion q) { return fEnv.ask && fEnv.ask(q); };
    auto unexpected = [&](const char* code) {
        if (fEnv.alert) fEnv.alert(PGXUpdateAlert::kUpdaterUnexpectedError, code);
    };
    const std::string says = "GetIsUserUpdating() indicates: ";
    const int32_t type = GetUpdateTypeByVersionNumbers(fAvailableVersion, fMinimumVersion);
    switch (type) {
        case 0:
            isUpdating = false;
            return 0;
        case 1: {
            Log(says + "PLUG-IN UPDATE IS OPTIONAL.");
            if (!ask(PGXUpdateQuestion::kOptionalPlugInUpdate)) {
                isUpdating = false;
                return 0;
            }
            const int32_t rc = DownloadPlugInUpdateAndInstall();
            if (rc == 0) return 0;
            Log(says + "DownloadPlugInUpdateAndInstall() FAILED. [UH:003]");
            unexpected("Error:[UH:003]");
            isUpdating = false;
            return rc;
        }
        case 2: {
            Log(says + "PLUG-IN UPDATE IS MANDITORY.");
            if (!ask(PGXUpdateQuestion::kMandatoryPlugInUpdate)) {
                Log(says + "USER IS **NOT** UPDATING PLUG-IN.");
                return 0;
            }
            Log(says + "USER IS UPDATING PLUG-IN.");
            const int32_t rc = DownloadPlugInUpdateAndInstall();
            if (rc == 0) return 0;
            Log(says + "DownloadPlugInUpdateAndInstall() FAILED. [UH:002].");
            unexpected("Error:[UH:002]");
            return rc;
        }
        case 3:
        case 4: {
            // Types 3 and 4 share one path: declining or failing leaves isUpdating true only for
            // the mandatory update.
            const bool mandatory = type == 4;
            Log(says + (mandatory ? "TOLVA DATA UPDATE IS MANDITORY." : "TOLVA DATA UPDATE IS OPTIONAL."));
            if (!ask(mandatory ? PGXUpdateQuestion::kMandatoryDataUpdate : PGXUpdateQuestion::kOptionalDataUpdate)) {
                Log(says + "USER IS **NOT** UPDATING TOLVA DATA.");
                isUpdating = mandatory;
                return 0;
            }
            Log(says + "USER IS UPDATING TOLVA DATA.");
            const int32_t rc = DownloadTolvaDataUpdateAndInstall(std::string());
            if (rc == 0) {
                dataUpdated = true;
                isUpdating = false;
                return 0;
            }
            Log(says + (mandatory ? "DownloadPlugInUpdateAndInstall() FAILED. [UH:004]"
                                  : "DownloadPlugInUpdateAndInstall() FAILED. [UH:005]"));
            unexpected(mandatory ? "Error:[UH:004]" : "Error:[UH:005]");
            isUpdating = mandatory;
            return rc;
        }
        case 5:
            Log("GetIsUserUpdating() could not determine if an update is needed due to an error.");
            return 1;
        default:
            Log("GetIsUserUpdating() received an unknown UpdateType.");
            return 1;
    }
}
