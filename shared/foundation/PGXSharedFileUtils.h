// The file, folder, preference, text and environment helpers both plug-ins use unchanged.
// Every operation is static, derives its paths anew on each call and reaches the folders and
// names of the plug-in's bound Edition (PGXFoundation.h). Each plug-in's PGXFileUtils derives
// from this class and adds its own operations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/FileUtils.h"
#include "host/IDFile.h"
#include "host/PMString.h"
#include "shared/PGXPathUtils.h"
#include "shared/foundation/PGXFoundation.h"

class PGXAnalyticsEventsMgr;
namespace host {
class Document;
}

class PGXSharedFileUtils {
public:
    // --- Folder layout and paths ---------------------------------------------------------
    // Special-folder numbers the plug-in asks for (the Windows numbering it was written for).
    enum { kDesktopFolder = 0, kRoamingAppDataFolder = 26, kLocalAppDataFolder = 28 };

    // Appends one name to a folder. 0 done (the child may not exist); 1 the name holds "/";
    // 2 the folder is not a folder; 3 the folder is missing and creating it was not asked;
    // 4 creating the folder failed; 5 the child was created yet does not exist.
    static int32 PGXAppendPath(IDFile& folder, const PMString& name, bool createFolder, bool createChild);
    // The call PGXAppendPath makes a child folder with (true when it reports success). Tests
    // replace it to reach a creation that reports success yet leaves nothing; nullptr restores it.
    using FolderMaker = bool (*)(const std::string& path);
    static void SetFolderMakerForTesting(FolderMaker maker);
    static int32 GetSpecialFolderIDFile(int32 csidl, IDFile& folderOut);
    static int32 GetSpecialFolderPathStr(int32 csidl, std::string& pathOut);
    static int32 GetPGXSupportFolder(IDFile* folderOut, std::string* pathOut);
    // The plug-in's folder in the local application data (made when missing) and, when it is
    // there, its data folder: false, with which and why, when one cannot be made or read.
    static bool CheckDataFolders(pgx::FolderFailure& failure);
    static int32 GetTolvaDataFolderIDFile(IDFile& folderOut);
    static int32 GetTolvaDataParentFolderIDFile(IDFile& folderOut);
    // A data folder missing because its update was killed half-way is put back (the old or
    // the new one, whichever passes the data-folder check); at start-up the leftovers go too.
    static void RecoverDataFolderIfInterrupted(bool atStartup);
    // Start-up: the above, and the files aside that killed saves left in our own folders.
    static void RemoveInterruptedWriteLeftovers();
    // What the offer of a fresh data folder asks and does: the "update data files?" question,
    // the "try again?" question after a failed download (true: try again), the download and
    // install (0 when a fresh data folder is in place; on a failure because a folder of ours
    // could not be made or written, that folder and the system's error number go to
    // unusable), and the alert that names such a folder with the system's reason.
    struct DataFolderOffer {
        bool (*wantToUpdate)() = nullptr;
        bool (*tryAgain)() = nullptr;
        std::function<int32(pgx::FolderFailure& unusable)> download;
        void (*folderUnusable)(const pgx::FolderFailure& unusable) = nullptr;
    };
    // The recovery of a data-folder file found missing (the caller has logged it): offers a
    // fresh data folder, downloads it, and asks whether to try again for as long as downloads
    // fail and the user says so. attempted: the user accepted; fresh: a fresh folder is in.
    // 1 only when a fresh folder still lacks the file; otherwise 0. A download the user gave
    // up on is only logged (the user has just answered "Cancel"). A download that failed
    // because a folder of ours cannot be made or written is no matter of the connection: the
    // folder is told with the system's reason, and trying again is not offered.
    static int32 OfferFreshDataFolder(const IDFile& file, const DataFolderOffer& offer, bool& attempted, bool& fresh);
    static std::string GetTolvaDataFolderURLStr();
    static std::string GetTolvaDataFolderPath();
    static int32 GetPGXProjectsFile(IDFile* fileOut, std::string* pathOut);
    static int32 GetCachedUpdatesXMLFile(IDFile& fileOut);

    // --- Cached update feed ----------------------------------------------------------------
    // One value of the cached feed: the root's section (in the "Win CC19" platform entry when
    // inPlatform), its subsection when given, then the element of the UI language; its text
    // with white space cut. Empty when the session has no session data or any step finds
    // nothing; the log lines say which (name is the operation's own name).
    struct FeedLookup {
        const char* name;
        bool inPlatform;
        const char* section;
        const char* subsection;       // nullptr: none
        bool logMissingSessionData;
        const char* missingFileLine;  // nullptr: silent
        bool logLoadError;
    };
    static std::string GetCachedFeedValue(const FeedLookup& lookup);
    // The two letters of a host UI language number in the feed: 3 de, 4 fr, 6 es, 7 pt,
    // 10 nl, 11 it, every other en.
    static std::string FeedLanguageCode(int32 uiLanguageId);
    // Usage events follow each reading of the feed: on when its "Win CC19" platform entry has
    // no "DownloadUrlsAlt" child element, off when it has one. A feed that is not XML or has no
    // such entry leaves the setting as it was. True when the feed decided.
    static bool ApplyFeedUsageEventsSwitch(const std::string& feedXml);
    // The same with the cached feed "Last Update Check.xml" (false when there is none).
    static bool ApplyCachedFeedUsageEventsSwitch();
    // The project dialog's information text, and the help link (a help link set in the
    // session data by the debug URL override file wins over the feed's).
    static std::string GetInfoMessageText();
    static std::string GetHelpURL();
    // The session data's help-link override; empty when there is none.
    static std::string HelpURLOverride();
    // The edition's cached product file in the support folder (it need not exist); the
    // append failure's log line names the caller's function.
    static int32 GetCachedProductFile(const char* function, IDFile& fileOut);
    static std::string GetCurrentDataVersionStr(bool logErrors);
    static int32 GetPlugInLKFResourcesFolder(IDFile& folderOut);
    static int32 GetPlugInCachesFolderIDFile(IDFile& folderOut, bool create);
    static int32 GetTempItemsFolderIDFile(IDFile& folderOut, bool create);
    static int32 GetSSLCertsFilePath(std::string& pathOut);
    // Deletes the folder with its contents only when its own name equals nameCheck.
    static int32 DeleteDirectory(IDFile folder, PMString nameCheck);
    static bool DeleteDirectoryTree(const std::string& path, bool permanent);
    // Start-up: removes the temporary-items folder and everything in it. Always 0.
    static int32 DeleteTempItemsFolder();


    // --- Preferences file ----------------------------------------------------------------
    static int32 GetPGXPreferencesFile(IDFile* fileOut, std::string* pathOut, bool createIfMissing);
    static int32 CreateFreshPreferencesFile(IDFile* fileOut, std::string* pathOut);
    static int32 GetDataFromPrefsFile(const std::string& key, std::string& valueOut);
    static int32 SetDataInPrefsFile(const std::string& key, const std::string& value);
    static int32 GetNumProjects();


    // --- Versions, locales and environment ---------------------------------------------
    static std::string GetVersionStr(bool logErrors);
    static std::string GetLocaleCodeStr();
    static std::string GetSystemLocaleCodeStr();
    static std::string GetLocaleCodeStrFromLanguageID(int32 languageID);
    // The language of the plug-in's own texts for a host user-interface id.
    static std::string GetAppLocaleStrFromLanguageID(int32 languageID);
    static std::string GetAppLocaleStr();
    static std::string GetHostAppVersionStr();
    static std::string GetOSVersionStr();
    // "Windows <name> (64 Bit)" for a system major and minor version.
    static std::string GetOSVersionStrFromVersion(int32 major, int32 minor);
    // A random version-4 UUID in 36 lower-case characters; empty (and a log line) when the
    // system gives no random bytes.
    static std::string CreateUUIDString();
    static std::string GetNAStr();
    // The user name of the session data's log-in record; empty without session data.
    static std::string GetLoggedInUserName();
    // Hands an http or https URL to the browser; anything else is refused with a log line.
    static bool OpenURLInBrowser(std::string url);


    // --- Text, number and date conversions -----------------------------------------------
    static std::string ConvertToServerTypeCode(const std::string& code);
    static bool EncodeURIComponent(const std::string& text, std::string& encodedOut);
    static double GetDoubleFromString(std::string numberText);
    // Local clock time of the instant (seconds since 1970 UTC; negative: now) with the UTC
    // offset in force at that instant. Empty (and a log line) when the time cannot be converted.
    static std::string GetISO8601TimeStr(int64 instant);
    static std::string GetISO8601StrFromDateStr(std::string dateText);
    static std::string GetUTCOffsetStr();
    static std::string PMStringToUTF8Str(const PMString& text);
    static PMString UTF8StrToPMString(const std::string& text, bool isUTF8);


    // --- Chunk files ---------------------------------------------------------------------
    static PMString CreateChunkFileName(uint64 chunkNumber);
    // failure (when given) names the folder that could not be made and why.
    static int32 CreateUniqueChunkedFileFolder(const std::string& prefix, IDFile& folderOut,
                                               pgx::FolderFailure* failure = nullptr);
    static int32 GetUniqueRandomFolder(const IDFile& folder, const std::string& prefix, IDFile& folderOut);
    static int32 SplitFile(const IDFile& source, const IDFile& destFolder, uint64 chunkSize, uint64& chunkCountOut);


    // --- Data-folder scripts -------------------------------------------------------------
    // Finds the script in the data folder and checks it against its companion (read in text
    // mode in the wall-art edition), offering a fresh data folder when needed through the bound
    // plug-in's recovery. 0: scriptFileOut names a script that passed the check, and
    // verifiedTextOut (when given) holds the very bytes that were checked, the ones to
    // run. 1 otherwise.
    static int32 GetAndVerifyScriptFile(const std::string& scriptName, IDFile& scriptFileOut,
                                        std::string* verifiedTextOut = nullptr);
    // 0 when a fresh data folder (downloaded by the bound plug-in, after its question) holds
    // the script and it passes the check; otherwise the bad-data alert and 1.
    static int32 HandleTolvaDataScriptFailedCodesign(const IDFile& scriptFile, bool& freshDataFolder,
                                                     std::string* verifiedTextOut = nullptr);
    // Reads the script once and checks those bytes against its companion.
    static bool ReadAndVerifyScript(const IDFile& scriptFile, std::string& verifiedTextOut);
    static PMString EscapeQuotesForScript(const PMString& text);
    // The text as a JavaScript string literal between double quotation marks: backslash,
    // quotation mark, control characters, U+2028 and U+2029 escaped, all else unchanged.
    static std::string ToScriptStringLiteral(const std::string& utf8);
    // Runs a verified script (its checked bytes) in the host's engine "main"; the host's
    // error code.
    static ErrorCode RunVerifiedScript(const IDFile& scriptFile, const std::string& verifiedText);
    static void LogScriptArgLogList(const std::string& scriptArgName);
    static void DumpScriptHeader(const std::string& fileName, const std::string& headerText);
    static bool GetDoDebugDumpScriptHeadersFlag();
    static bool GetDoValidateScriptUnlocksFlag();
    // True when the HTTP marker exists; textOut receives its first line without its line end.
    static bool GetDoDebugHTTPLoggingInfo(std::string& textOut);

    // --- Open documents ----------------------------------------------------------------------
    // The open document of a file (nullptr when none), and whether a document the host opened
    // as a converted copy has that name.
    static host::Document* GetDocFromIDFile(const IDFile& file);
    static bool IsNamedDocOpenedAsConverted(const PMString& docName);

    // --- File and path helpers -----------------------------------------------------------
    // The script engine's path form of a file URL (the absolute path); other texts unchanged.
    static std::string FileURLToURIPath(const std::string& url, bool removeDriveColon);
    // The way back: a file URL for a path (a URL stays as it is).
    static std::string AddDriveColonToURIPath(const std::string& pathOrURL);
    static std::string GetURIPathFromIDFile(const IDFile& file);
    static std::string GetAllTextFromFile(const IDFile& file);
    static int32 ReadTextFileToWideString(const IDFile& file, WideString& textOut);
    static int32 ReadUTF8TextFile(const IDFile& file, std::string& textOut);
    static void RemoveInvalidFileNameChars(PMString& name);
    // Replaces the file with the text as UTF-8, every line ended by CR LF.
    static int32 WriteTextFileCRLF(const WideString& text, const IDFile& file);
    static void GetFilesWithExtension(const IDFile& folder, const PMString& extension, std::vector<IDFile>& filesOut);
    // A marker file of that name on the Desktop; only its existence counts.
    static bool DoesDebugFileExist(const std::string& markerName);


    // --- Usage events and HTTP error reporting -------------------------------------------
    // The process-wide usage-event manager: made at start-up, ended at shut-down (its sending
    // run stopped and joined first). The accessors log a line when it is missing.
    static PGXAnalyticsEventsMgr* GetEventMgr();
    static void InitTolvaEventMgr();
    static void CleanUpTolvaEventMgr();
    static bool GetDoAnalyticsFlag();
    static void SetDoAnalyticsFlag(bool enabled);
    static void SetAnalyticsProjectID(const std::string& projectID);
    static void DoStartEventMgrIdleTask();
    // One detailed log entry for a failed libcurl request (theCurlPtr is the CURL handle); the
    // no-connection alert for codes 5 to 7 when asked; the certificate-failure event for code 60.
    // False only without a handle.
    static bool LogCurlError(void* theCurlPtr, int32 code, const std::string& url, const std::string& caller,
                             const std::string& alertDetail, bool showAlert);
};
