// Leafcraft's file utilities: the shared ones (PGXSharedFileUtils, bound to the book
// plug-in's edition) and the book plug-in's own. Every operation is static and derives its
// paths anew on each call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/FileUtils.h"
#include "host/IDFile.h"
#include "host/PMString.h"
#include "shared/foundation/PGXSharedFileUtils.h"

namespace host {
class Document;
}

class PGXFileUtils : public PGXSharedFileUtils {
public:
    // The cached volume-price reply, "Last Volume Prices.xml" in the support folder.
    static int32 GetCachedVolumePricesXMLFile(IDFile& fileOut);

    // --- Legacy support files ------------------------------------------------------------
    static int32 GetPGXPreferencesFolder_Legacy(IDFile* folderOut, std::string* pathOut);
    static int32 GetPGXSupportFolder_Legacy(IDFile* folderOut, std::string* pathOut);
    static int32 GetPGXPreferencesFile_Legacy(IDFile* fileOut, std::string* pathOut);
    static int32 GetPGXProjectsFile_Legacy(IDFile* fileOut, std::string* pathOut);
    static int32 CleanLKFLegacySupportFilesIfNeeded();


    // --- Data-folder recovery and book scripts -----------------------------------------------
    // (The script lookup, its check and the running conventions are the shared ones.)
    // 1 only when the file is still missing after a fresh data folder was installed.
    static int32 HandleTolvaDataFileMissing(const IDFile& file, bool* downloadAttemptedOut = nullptr,
                                            bool* freshDataFolderOut = nullptr);
    static bool GetIsTolvaDocumentFrontmost();
    static bool OpenPDFFileWin(const std::string& fileURL);

    // --- Document template id ------------------------------------------------------------
    // The template id ("lkfTID:" item of the document's XMP subject); empty when none.
    static std::string GetDocTemplateID(host::Document* doc, bool createIfMissing);
    // 0 a new item was appended (idOut gets the id); 1 the document has no metadata.
    static int32 AddDocTemplateID(host::Document* doc, std::string& idOut);

    // --- Script-based dialog -------------------------------------------------------------
    // The input header of dlgscr.jsx; empty when the dialog type is not known.
    static std::string BuildScriptDialogHeader(const std::string& rootDataPath, const std::string& localeName,
                                               const PMString& dialogType, const PMString& message,
                                               const PMString& button0, const PMString& button1,
                                               const PMString& button2, const PMString& title,
                                               int16 defaultButton);

    // --- Update-feed lookups -------------------------------------------------------------
    // Values of the cached update feed in the host's user-interface language; empty when
    // there is none.
    // (The information text and the help link are the shared ones.)
    static std::string GetISBNHelpURL();
    static std::string GetISBNTermsURL();
    static std::string GetUseOwnISBNURL();
    static std::string GetLargeOrderServicesURL();

    // --- PDF export preset ---------------------------------------------------------------
    // 1 without session book data or roaming folder; 0 otherwise (failures log themselves).
    static int32 InstallOrUpdatePDFPresetIfNecessary();
};

// The book plug-in's binding of the shared foundation (its edition, session data, alerts and
// usage-event texts), made before main() in every program that includes this header.
bool PGXBindBookFoundation();
inline const bool kPGXBookFoundationBound = PGXBindBookFoundation();
