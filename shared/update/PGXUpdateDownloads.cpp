// The download operations of PGXUpdateHandler (both editions): one file under the host's
// progress bar, the data folder (companion first, verified, unpacked into a staging folder and
// swapped in by rename) and the plug-in installer (run only when its own companion verifies).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "shared/update/PGXUpdateHandler.h"
#include "shared/PGXDataFolderSwap.h"
#include "shared/request/PGXRequestCore.h"

namespace fs = std::filesystem;

namespace {

// Progress-bar texts: translation keys of the edition's string table.
constexpr const char* kDataTitle = "DownloadDataProgressBarTitle";
constexpr const char* kDataTask = "DownloadingData";
constexpr const char* kInstallerTitle = "DownloadProgressBarTitle";
constexpr const char* kInstallerTask = "DownloadProgressBarTaskText";
constexpr const char* kDataPlace = "[PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall]";

struct Transfer {
    PGXProgress* bar = nullptr;
    const PGXUpdateEnv* env = nullptr;
    int64_t lastTime = 0;
    double lastBytes = 0;
    platform::AtomicFileWriter* file = nullptr;
    int64_t written = 0;
    int64_t cap = 0;
    bool tooBig = false;
};

int64_t Now(const PGXUpdateEnv& env) {
    if (env.monotonicSeconds) return env.monotonicSeconds();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

size_t WriteFileCallback(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->written + static_cast<int64_t>(n) > t->cap) {
        t->tooBig = true;
        return 0;
    }
    if (!t->file->Write(std::string_view(data, n))) return 0;
    t->written += static_cast<int64_t>(n);
    return n;
}

int DownloadProgressCallback(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->bar && t->bar->WasCancelled(true)) {
        t->bar->Abort();
        return 1;
    }
    const int64_t now = Now(*t->env);
    const double received = static_cast<double>(dlnow);
    if (received == t->lastBytes && now - t->lastTime > t->env->stallSeconds) return 1;
    if (received > t->lastBytes) {
        t->lastBytes = received;
        t->lastTime = now;
        if (t->bar && dltotal > 0) t->bar->SetPosition(static_cast<int32_t>(received * 100.0 / static_cast<double>(dltotal)));
    }
    return 0;  // go on (CURL_PROGRESSFUNC_CONTINUE would also print libcurl's own meter)
}

// The text after the URL's last "/", or empty when there is none or it names no file.
std::string FileNameOfURL(const std::string& url) {
    const size_t slash = url.rfind('/');
    if (url.empty() || slash == std::string::npos) return {};
    std::string name = url.substr(slash + 1);
    if (name == "." || name == "..") return {};
    return name;
}

// Downloads are binary files: their check covers their bytes exactly as they are stored and
// unpacked or run, in either edition (a text-mode reading would refuse a correctly signed
// archive whose bytes hold CR LF, and would pass one with a CR added before a LF).
PSSignSettings DownloadSignSettings(const PGXUpdateEnv& env) {
    PSSignSettings sign = env.sign;
    sign.textModeReads = false;
    sign.log = env.log;
    return sign;
}

bool IsTlsError(CURLcode c) {
    switch (static_cast<int>(c)) {
        case 35: case 53: case 54: case 58: case 59: case 60: case 64:
        case 66: case 77: case 80: case 82: case 83: case 90: case 91:
            return true;
        default:
            return false;
    }
}

}  // namespace

int32_t PGXUpdateHandler::GetCreateUpdateFolderIDFile(std::string& folder, bool startEmpty) {
    std::string support;
    if (!fEnv.supportFolder || fEnv.supportFolder(support) != 0) {
        Log(std::string("PGXAppendPath error in PGXUpdateHandler::GetCreateUpdateFolderIDFile() appending \"") +
            Ed().productFolder + "\". [Err: 1]");
        return 1;
    }
    const fs::path updater = fs::path(support) / "Updater";
    folder = updater.string();
    std::error_code ec;
    if (startEmpty && fs::exists(fs::symlink_status(updater, ec))) {
        // Deleted only under its own name, and never through a link.
        if (updater.filename() != "Updater" || fs::is_symlink(updater, ec)) return 1;
        fs::remove_all(updater, ec);
        if (ec) {
            fFolderFailure = {updater, ec.value()};
            return 1;
        }
    }
    fs::create_directories(updater, ec);
    std::error_code look;
    if (fs::is_directory(updater, look)) return 0;
    fFolderFailure = {updater, ec ? ec.value() : ENOTDIR};
    return 1;
}

int32_t PGXUpdateHandler::DownloadFile(const std::string& url, const std::string& path, const std::string& titleKey,
                                       const std::string& taskKey, bool barOption) {
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) return 1;
    // Written aside and renamed when whole: a download cut short leaves no file under the
    // final name, and what a kill leaves aside goes with start-up's sweep of the folder.
    platform::AtomicFileWriter file{fs::path(path)};
    // A file that cannot be made or written is its folder's failure, not the transfer's.
    auto folderFailed = [&] {
        if (file.Failure() == platform::AtomicWriteFailure::None || file.Error() == 0) return;
        fFolderFailure = {fs::path(path).parent_path(), file.Error()};
        Log("The file \"" + path + "\" could not be written in PGXUpdateHandler::DownloadFile(): " +
            pgx::SystemErrorText(file.Error()) + ".");
    };
    if (file.Failure() != platform::AtomicWriteFailure::None) {
        folderFailed();
        return 1;
    }
    std::unique_ptr<PGXProgress> bar = fEnv.progress ? fEnv.progress(titleKey, taskKey, barOption) : nullptr;
    Transfer t;
    t.bar = bar.get();
    t.env = &fEnv;
    t.lastTime = Now(fEnv);
    t.file = &file;
    t.cap = fEnv.maxDownloadBytes;

    const PGXRequestContext ctx = RequestContext();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUpdateHandler::DownloadFile()");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &WriteFileCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &DownloadProgressCallback);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(fEnv.maxDownloadBytes));

    const CURLcode code = curl_easy_perform(curl.get());
    int32_t result = 1;
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    const std::string shownURL = PGXRequestCore::MaskSecrets(url);
    if (code == CURLE_OK && (status == 200 || (fEnv.rules.accepts202 && status == 202))) {
        if (file.Commit()) {
            result = 0;
        } else {
            Log("The downloaded file could not be put in place in PGXUpdateHandler::DownloadFile(): \"" + path + "\".");
            folderFailed();
        }
    } else if (code == CURLE_OK) {
        Log("   Failed: HTTP status code of " + std::to_string(status) + " in PGXUpdateHandler::DownloadFile().");
    } else {
        if (t.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
            Log("Download larger than " + std::to_string(fEnv.maxDownloadBytes) +
                " bytes refused in PGXUpdateHandler::DownloadFile(). URL: " + shownURL);
        }
        if (code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT) {
            Log("DownloadFile() Failed. URL: " + shownURL);
        } else if (IsTlsError(code)) {
            Log("Curl SSL failed in PGXUpdateHandler::DownloadFile().");
        }
        Log(std::string("cURL error in PGXUpdateHandler::DownloadFile(). Error: \"") + curl_easy_strerror(code) +
            "\" [Error Num: " + std::to_string(static_cast<int>(code)) + "]");
        folderFailed();  // the received bytes could not be written
    }
    return result;
}

int32_t PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall(std::string url) {
    fFolderFailure = {};
    if (url.empty()) url = fDataArchiveURL;
    std::string updater;
    if (GetCreateUpdateFolderIDFile(updater, true) != 0) return 1;
    const std::string name = FileNameOfURL(url);
    if (name.empty()) {
        Log(std::string("Couldn't get filename from URL. ") + kDataPlace);
        return 1;
    }
    const std::string archivePath = (fs::path(updater) / name).string();
    const std::string companionPath = archivePath + "_unlock";

    const std::string dataTitle = Ed().StringKey(kDataTitle);
    const std::string dataTask = Ed().StringKey(kDataTask);
    if (DownloadFile(url + "_unlock", companionPath, dataTitle, dataTask, false) != 0) {
        Log(std::string("DownloadFile() failed when downloading the file, \"Tolva_Data.zip_unlock\". ") + kDataPlace);
        return 1;
    }
    Log("The file \"Tolva Data.zip_unlock\", was successfully downloaded PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall().");
    if (DownloadFile(url, archivePath, dataTitle, dataTask, true) != 0) {
        Log(std::string("DownloadFile() failed when downloading the file, \"Tolva_Data.zip\". ") + kDataPlace);
        return 1;
    }
    Log("The file \"Tolva_Data.zip\", was successfully downloaded in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall().");
    if (!PSSignTool(DownloadSignSettings(fEnv)).GetIsFileValid(archivePath)) {
        Log(std::string("The file \"Tolva Data.zip\", failed validation. ") + kDataPlace);
        return 1;
    }
    Log(std::string("The file \"") + Ed().dataArchiveName + "\", was successfully validated. " + kDataPlace);
    // The edition that unpacks only its own archive name refuses another one before anything
    // changes (the installed data folder stays).
    if (fEnv.rules.archiveMustHaveEditionName && name != Ed().dataArchiveName) {
        Log("The .zip file doesn't exist in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall().");
        return 1;
    }
    return InstallDataArchive(archivePath) ? 0 : 1;
}

bool PGXUpdateHandler::InstallDataArchive(const std::string& archivePath) {
    std::string dataPath;
    if (!fEnv.dataFolder || fEnv.dataFolder(dataPath) != 0 || dataPath.empty()) {
        Log(std::string("GetTolvaDataParentFolderIDFile() failed. ") + kDataPlace);
        return false;
    }
    const fs::path data = fs::path(dataPath);
    const pgx::DataFolderPlace place{data.parent_path(), data.filename().string()};
    const fs::path staging = place.Staging();
    std::error_code ec;
    fs::create_directories(place.parent, ec);
    fs::remove_all(staging, ec);

    // Unpacked beside the data folder; the old folder stays whole until the new one is.
    std::string err;
    if (!platform::UnzipToFolder(archivePath, staging, &err, fEnv.unzipLimits)) {
        Log(err.rfind("cannot open", 0) == 0
                ? "zip.OpenZip() failed in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall()."
                : "zip.Unzip() failed in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall().");
        if (!err.empty()) Log("   " + err + " " + kDataPlace);
        fs::remove_all(staging, ec);
        return false;
    }
    // An archive whose only top entry is the data folder (by its name) brings that folder; one with
    // the data files at its top level is the folder itself.
    fs::path fresh = staging;
    int entries = 0;
    for (const auto& e : fs::directory_iterator(staging, ec)) {
        (void)e;
        ++entries;
    }
    if (entries == 1 && fs::is_directory(staging / place.name, ec) && !fs::is_symlink(staging / place.name, ec)) {
        fresh = staging / place.name;
    }
    // Swapped in one step where the file system allows it; a kill at any moment leaves either
    // folder for the next start to put back (pgx::RecoverDataFolder).
    if (!pgx::InstallUnpackedDataFolder(place, fresh, [this](const std::string& line) { Log(line + " " + kDataPlace); })) {
        Log("FileUtils::CreateFolderIfNeeded failed in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall().");
        return false;
    }
    return true;
}

int32_t PGXUpdateHandler::DownloadTolvaData(pgx::FolderFailure& unusable) {
    const int32_t result = DownloadTolvaDataUpdateAndInstall(std::string());
    unusable = result != 0 ? fFolderFailure : pgx::FolderFailure{};
    return result;
}

int32_t PGXUpdateHandler::DownloadPlugInUpdateAndInstall() {
    fFolderFailure = {};
    std::string updater;
    // Without the updater folder nothing is written anywhere else (such as the working folder).
    if (GetCreateUpdateFolderIDFile(updater, true) != 0 || updater.empty()) return 1;
    const std::string appPath = fEnv.appPath ? fEnv.appPath() : std::string();
    if (!platform::WriteFileAtomic(fs::path(updater) / "IDAppPath.txt", appPath)) {
        Log("The file \"IDAppPath.txt\" could not be written in "
            "PGXUpdateHandler::DownloadPlugInUpdateAndInstall().");
        return 1;
    }
    const std::string url = fInstallerURL;
    const size_t dot = url.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : url.substr(dot + 1);
    std::string lowerExt;
    for (char c : ext) lowerExt.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lowerExt != "zip" && lowerExt != "exe") return 1;
    const std::string name = FileNameOfURL(url);
    if (name.empty()) return 1;
    const std::string local = (fs::path(updater) / name).string();

    // The installer runs only when it passes the same check as the data archive.
    const std::string title = Ed().StringKey(kInstallerTitle);
    const std::string task = Ed().StringKey(kInstallerTask);
    const bool haveCompanion = DownloadFile(url + "_unlock", local + "_unlock", title, task, false) == 0;
    if (DownloadFile(url, local, title, task, true) != 0) return 1;
    if (!haveCompanion || !PSSignTool(DownloadSignSettings(fEnv)).GetIsFileValid(local)) {
        Log("The installer \"" + name +
            "\" failed validation and was not started; it is kept in the Updater folder. "
            "[PGXUpdateHandler::DownloadPlugInUpdateAndInstall]");
        if (fEnv.alert) fEnv.alert(PGXUpdateAlert::kInstallerNotVerified, local);
        return 1;
    }
    std::string program = local;
    if (lowerExt == "zip") {
        std::string err;
        if (!platform::UnzipToFolder(local, updater, &err, fEnv.unzipLimits)) {
            Log(err.rfind("cannot open", 0) == 0
                    ? "zip.OpenZip() failed in PGXUpdateHandler::DownloadPlugInUpdateAndInstall()."
                    : "zip.Unzip() failed in PGXUpdateHandler::DownloadPlugInUpdateAndInstall().");
            return 1;
        }
        program = local.substr(0, local.size() - 4) + ".exe";
    }
    if (!fEnv.openFile || !fEnv.openFile(program)) {
        Log("The installer \"" + program + "\" could not be handed to the desktop opener. "
            "[PGXUpdateHandler::DownloadPlugInUpdateAndInstall]");
    }
    if (lowerExt == "zip") {
        std::error_code ec;
        fs::remove(local, ec);
    }
    return 0;
}
