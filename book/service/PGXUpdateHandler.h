// Keeps Leafcraft and its data folder current: reads the update feed (or its cached copy),
// caches the volume discounts, compares versions, asks the user through the update alerts
// and downloads and installs the data folder or the plug-in installer. One handler lives on
// its caller's stack for one operation; construction runs Initialize.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "book/service/PGXUpdateEnv.h"

struct PGXRequestContext;

class TiXmlDocument;

class PGXUpdateHandler {
public:
    PGXUpdateHandler();
    explicit PGXUpdateHandler(const PGXUpdateEnv& env);
    ~PGXUpdateHandler();
    PGXUpdateHandler(const PGXUpdateHandler&) = delete;
    PGXUpdateHandler& operator=(const PGXUpdateHandler&) = delete;

    bool IsValid() const { return fIsValid; }
    int32_t GetIsUserUpdating(bool& isUpdating, bool& dataUpdated);
    // 0 none, 1 optional plug-in, 2 mandatory plug-in, 3 optional data, 4 mandatory data,
    // 5 the versions cannot be compared.
    int32_t GetUpdateTypeByVersionNumbers(const std::string& available, const std::string& minimum);
    // 0 compared, 1 a text has the wrong form.
    int32_t CompareWithRunningVersion(const std::string& version, bool& pluginNewer, bool& dataNewer);
    void GetIsPluginEOL(bool& isEOL, std::string& message);
    std::string GetLastSuccessfulCheckTime();
    std::string GetStringDataFromHTTP(const std::string& url, int32_t seconds);
    static size_t WriteStringCallback(char* data, size_t size, size_t count, void* target);

    // --- Downloads ---------------------------------------------------------------------------
    int32_t DownloadFile(const std::string& url, const std::string& path, const std::string& titleKey,
                         const std::string& taskKey, bool barOption);
    // Empty URL: the data archive URL of the feed. 0 when the new data folder is in place.
    int32_t DownloadTolvaDataUpdateAndInstall(std::string url);
    // 0 when the verified installer was handed to the desktop opener.
    int32_t DownloadPlugInUpdateAndInstall();
    int32_t GetCreateUpdateFolderIDFile(std::string& folder, bool startEmpty);

    // What Initialize read (for callers and tests).
    const std::string& GetDataArchiveURL() const { return fDataArchiveURL; }
    const std::string& GetInstallerURL() const { return fInstallerURL; }
    const std::string& GetAvailableVersion() const { return fAvailableVersion; }
    const std::string& GetMinimumVersion() const { return fMinimumVersion; }

    // The two-letter language of a user-interface language id (3 de, 4 fr, 6 es, 7 pt,
    // 10 nl, 11 it, every other en).
    static std::string LanguageCode(int32_t uiLanguageId);

private:
    void Initialize();
    bool InstallDataArchive(const std::string& archivePath);
    void Log(const std::string& line) const;
    std::string UIlanguage() const;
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
};
