// Keeps a plug-in and its data folder current: reads the update feed (or its cached copy),
// caches the volume discounts where the edition has them, compares versions, asks the user
// through the update alerts and downloads and installs the data folder or the plug-in
// installer. One handler lives on its caller's stack for one operation; construction runs
// Initialize. Both plug-ins use this class with their own environment (PGXUpdateEnv: the
// edition, its rules and its services).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shared/PGXPathUtils.h"
#include "shared/update/PGXUpdateEnv.h"

struct PGXRequestContext;

class TiXmlDocument;

class PGXUpdateHandler {
public:
    // With the plug-in's own environment (PGXUpdateEnv::Default); each plug-in library defines
    // this constructor beside its environment.
    PGXUpdateHandler();
    explicit PGXUpdateHandler(const PGXUpdateEnv& env);
    ~PGXUpdateHandler();
    PGXUpdateHandler(const PGXUpdateHandler&) = delete;
    PGXUpdateHandler& operator=(const PGXUpdateHandler&) = delete;

    bool IsValid() const { return fIsValid; }
    // isUpdating true: the caller must not go on (an installer started, a mandatory update
    // declined or failed, end of life, no decision); dataUpdated: a fresh data folder is in.
    int32_t GetIsUserUpdating(bool& isUpdating, bool& dataUpdated);
    int32_t GetIsUserUpdating(bool& isUpdating);
    // 0 none, 1 optional plug-in, 2 mandatory plug-in, 3 optional data, 4 mandatory data,
    // 5 the versions cannot be compared.
    int32_t GetUpdateTypeByVersionNumbers(const std::string& available, const std::string& minimum);
    // The version against the running one: 0 compared, 1 a text has the wrong form (then
    // pluginNewer is true and dataNewer false).
    int32_t ParseVersionString(const std::string& version, bool& pluginNewer, bool& dataNewer);
    void GetIsPluginEOL(bool& isEOL, std::string& message);
    // The local time of the last fetch that worked (the updater log's first line), or empty.
    std::string GetLastUpdateCheckSucceeded();
    std::string GetStringDataFromHTTP(const std::string& url, int32_t seconds);
    static size_t WriteStringCallback(char* data, size_t size, size_t count, void* target);

    // --- Downloads ---------------------------------------------------------------------------
    int32_t DownloadFile(const std::string& url, const std::string& path, const std::string& titleKey,
                         const std::string& taskKey, bool barOption);
    // Empty URL: the data archive URL of the feed. 0 when the new data folder is in place; on
    // any failure the installed data folder stays as it was.
    int32_t DownloadTolvaDataUpdateAndInstall(std::string url);
    // 0 when the verified installer was handed to the desktop opener.
    int32_t DownloadPlugInUpdateAndInstall();
    int32_t GetCreateUpdateFolderIDFile(std::string& folder, bool startEmpty);
    // After a failed install: the folder of ours that could not be made or written (the updater
    // folder, the folder of a downloaded file), with the system's error number; an empty folder
    // when the failure was another (the network, the service, the archive).
    const pgx::FolderFailure& GetFolderFailure() const { return fFolderFailure; }
    // DownloadTolvaDataUpdateAndInstall from the feed's address; after a failure, unusable is
    // what GetFolderFailure says (an empty folder for any other failure).
    int32_t DownloadTolvaData(pgx::FolderFailure& unusable);

    // What Initialize read (for callers and tests).
    const std::string& GetDataArchiveURL() const { return fDataArchiveURL; }
    const std::string& GetInstallerURL() const { return fInstallerURL; }
    const std::string& GetAvailableVersion() const { return fAvailableVersion; }
    const std::string& GetMinimumVersion() const { return fMinimumVersion; }

private:
    void Initialize();
    bool InstallDataArchive(const std::string& archivePath);
    void Log(const std::string& line) const;
    std::string UIlanguage() const;
    const pgx::Edition& Ed() const { return *fEnv.edition; }
    // How requests of this handler reach the service: its log, CA file, proxy and check rule.
    PGXRequestContext RequestContext() const;

    PGXUpdateEnv fEnv;
    bool fIsValid = false;
    std::unique_ptr<TiXmlDocument> fFeedDoc;
    std::unique_ptr<TiXmlDocument> fVolumeDoc;
    std::string fDownloadURLs[7];  // en, fr, de, es, it, nl, pt
    std::string fInstallerURL;
    std::string fDataArchiveURL;
    std::string fAvailableVersion;
    std::string fMinimumVersion;
    pgx::FolderFailure fFolderFailure;
};
