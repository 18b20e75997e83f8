// Panelcraft's file utilities: the shared ones (PGXSharedFileUtils, bound to the wall-art
// edition) and the wall-art plug-in's own: its cached sizes file, the data folder's locale
// files and whole-file helpers. Every operation is static and derives its paths anew.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/IDFile.h"
#include "host/PMString.h"
#include "shared/foundation/PGXSharedFileUtils.h"

class PGXFileUtils : public PGXSharedFileUtils {
public:
    // --- Documents (0 on success; failures log themselves) ----------------------------------
    // The front document's file; 1 without a front document or when it was never saved.
    static int32 GetIDFileFromActiveDocument(IDFile& fileOut);
    // The same, emptied first and with a log line for each failure.
    static int32 GetActiveDocIDFile(IDFile& fileOut);
    // The front document's first page in points; false (both 0) without one.
    static bool GetActiveDocPageSize(double& width, double& height);
    // "Tolva JPEGs For Upload" beside the front document's file, created when missing.
    static int32 CreateJPEGOutputFolderForActiveDocument(IDFile& folderOut);
    // The open document of the file, or the file opened in a window; docOut null on failure.
    static int32 OpenINDDFileIfNeeded(const IDFile& file, host::Document*& docOut);
    // Brings the document to the front (nothing when it is in front already). Always 0.
    static int32 BringDocToFront(host::Document* doc);

    // The feed's wall-art help link in the UI language; the session's help-link override
    // wins. Empty when there is none.
    static std::string GetWallArtHelpURL();

    // "Last Dims.json" in the support folder, whether or not the file exists.
    static int32 GetCachedDimensionsJSONFile(IDFile& fileOut);

    // The file in the data folder's "Locales/<UI code>/UI" folder. 0 does not promise that the
    // file exists (the recovery may have been declined); 1 when the path cannot be made or a
    // fresh data folder still lacks the file.
    static int32 GetFileFromCurrentLocaleUIFolder(const std::string& fileName, IDFile& fileOut);
    // A tab-delimited UTF-8 locale file: key, tab, text per line (a leading byte-order mark,
    // a CR and trailing white space are dropped; lines of two characters or fewer skipped;
    // a line without a tab is logged with its number and skipped). 1 when it cannot be read.
    static int32 LoadTabDelLocalizationsFromUTF8File(const IDFile& file, std::map<std::string, WideString>& mapOut,
                                                     std::vector<std::string>* keysOut);
    // Replaces the file with the text (UTF-8, CR LF line ends).
    static int32 WriteUTF8StrToFile(const std::string& text, const IDFile& file);
    // The size in bytes; -1 when the file does not exist.
    static int64 GetFileSize(const IDFile& file);
    // The lower-cased text after the name's last "."; empty without one.
    static std::string GetLowerCaseExtension(const std::string& fileName);

    // The recovery of a missing data-folder file: 0 when the file exists or the user declined
    // the fresh download (both flags false); 1 only when a fresh data folder still lacks it.
    static int32 HandleTolvaDataFileMissing(const IDFile& file, bool* downloadAttemptedOut = nullptr,
                                            bool* freshDataFolderOut = nullptr);
    // What HandleTolvaDataFileMissing does for a missing file: offer, download and install a
    // fresh data folder (the update handler's download). Without one, a missing file counts as
    // a declined download.
    using MissingFileRecovery = int32 (*)(const IDFile& file, bool& downloadAttempted, bool& freshDataFolder);
    static void SetMissingFileRecovery(MissingFileRecovery recovery);
    // The download and install of a fresh data folder that a script failing its check asks
    // for (0 when one was installed). Without one, the download counts as failed.
    using DataFolderDownload = int32 (*)();
    static void SetDataFolderDownload(DataFolderDownload download);
    static int32 DownloadDataFolder();
};

// The wall-art plug-in's binding of the shared foundation, made before main() in every
// program that includes this header.
bool PGXBindWallArtFoundation();
inline const bool kPGXWallArtFoundationBound = PGXBindWallArtFoundation();
