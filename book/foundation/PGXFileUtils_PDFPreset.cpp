// PDF export preset: keeps "Tolva_PDF_Export.joboptions" in the user's PDF settings folder
// equal to the copy in the data folder (or, without a data folder, the resources folder's).
#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "book/foundation/PGXDialogs.h"
#include "host/Session.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kPreset = "Tolva_PDF_Export.joboptions";
// Named in the log lines of the function below.
constexpr const char* kPlace = "PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary()";

// Copies by writing aside and renaming: the user's old preset stays until the new one is whole.
bool CopyPreset(const IDFile& from, const IDFile& to) {
    std::string bytes;
    // A source that cannot be read leaves the target untouched.
    if (!platform::ReadFileBytes(from.GetPath(), bytes)) return false;
    return platform::WriteFileAtomic(to.GetPath(), bytes);
}

std::string ReadOrEmpty(const IDFile& f) {
    std::string bytes;
    // An unreadable file reads as empty, so two unreadable presets compare equal and no update is
    // made.
    if (!platform::ReadFileBytes(f.GetPath(), bytes)) return {};
    return bytes;
}

}  // namespace

// Returns 1 only when the book data or the roaming folder cannot be obtained; every other outcome,
// failed copies included, returns 0 after logging. The preset in the data folder wins, and the
// resources folder is used only when the data folder is absent.
int32 PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), IPGXBookData::kDefaultIID);
    if (!bookData) {
        LogMessage("bookData is nil in PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary()");
        return 1;
    }
    // Start-up mode only logs; later calls also show the alert for the failures marked so.
    auto atStartup = [&]() { return bookData->GetSuppressErrorAlerts(); };
    // atStartup is asked at each call, so the chosen line follows the flag as it is at that
    // moment.
    auto say = [&](const char* startup, const char* later) { LogMessage(atStartup() ? startup : later); };
    auto alert = [&]() {
        if (!atStartup()) {
            PGXDialogs::DoCannotUpdatePDFPresetAlert();
        }
    };

    IDFile settings;
    if (GetSpecialFolderIDFile(kRoamingAppDataFolder, settings) != 0) {
        LogMessage(std::string("GetSpecialFolderIDFile() failed in ") + kPlace + ".");
        alert();
        return 1;
    }
    // "Adobe\Adobe PDF\Settings", one level at a time; a missing level (code 3 for the
    // level below it) means the settings folder does not exist.
    bool missingLevel = false;
    // The levels are appended to the roaming folder in order, so settings ends as
    // roaming/Adobe/Adobe PDF/Settings.
    for (const char* level : {"Adobe", "Adobe PDF", "Settings"}) {
        // Once a level reports 3, the later levels are not appended. For example, a missing "Adobe
        // PDF" leaves "Settings" off and the loop ends with missingLevel set. Any other nonzero
        // code stops the function at once.
        const int32 code = missingLevel ? 0 : PGXAppendPath(settings, PMString(level), false, false);
        if (code == 3) {
            missingLevel = true;
        } else if (code != 0) {
            LogMessage(std::string("PGXAppendPath error in ") + kPlace + " appending \"Adobe\\Adobe PDF\\Settings\". [Err: " +
                       std::to_string(code) + "]");
            alert();
            return 0;
        }
    }
    // Even when every level was appended, the path must name an existing folder.
    if (missingLevel || !pgxfu::IsFolder(settings)) {
        LogMessage("Error in PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary: Cannot install Tolva_PDF_Export PDF "
                   "Prese becasue the Adobe presets folder does not exist.");
        alert();
        return 0;
    }
    IDFile userPreset = settings;
    int32 code = PGXAppendPath(userPreset, PMString(kPreset), false, false);
    if (code != 0) {
        LogMessage(std::string("PGXAppendPath error in ") + kPlace + " appending \"" + kPreset + "\". [Err: " +
                   std::to_string(code) + "]");
        alert();
        return 0;
    }
    // Taken before any copying, so it decides below whether the data-folder preset is installed or
    // compared for an update.
    const bool userHasPreset = pgxfu::IsFile(userPreset);
    if (!userHasPreset) {
        say("There is no Tolva PDF preset installed at startup.",
            "There is no Tolva PDF preset installed after the plugin has already been started.");
    }

    IDFile data;
    if (GetTolvaDataFolderIDFile(data) != 0) {
        LogMessage("GetTolvaDataFolderIDFile() failed in in PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary().");
        // This failure raises no alert, whether at start-up or later.
        return 0;
    }
    // Without a data folder, the resources preset is copied over the user's preset on every call,
    // whether or not the user already has one and whether or not it differs.
    if (!pgxfu::IsFolder(data)) {
        say("There is no Tolva Data folder installed at plugin startup.",
            "There is no Tolva Data folder installed after the plugin has already been started.");
        IDFile resources;
        if (GetPlugInLKFResourcesFolder(resources) != 0 || !pgxfu::IsFolder(resources)) {
            LogMessage("Failed to install the PDF preset because the plug-ins Resources folder doesn't exist. How can this be?");
            return 0;
        }
        code = PGXAppendPath(resources, PMString(kPreset), false, false);
        if (code != 0) {
            LogMessage(std::string("PGXAppendPath error in ") + kPlace + " appending \"" + kPreset +
                       "\" to the plugin resources IDFile. [Err: " + std::to_string(code) + "]");
            return 0;
        }
        if (!pgxfu::IsFile(resources)) {
            say("The PDF preset does not exist in the plugin's Resources folder doesn't exist at plugin startup",
                "The PDF preset does not exist the plugin's Resources folder after the plugin has already been started.");
            alert();
            return 0;
        }
        say("The PDF preset exists in the plugin's Resources folder at plugin startup.",
            "The PDF preset exists in the plug-ins Resources folder after the plugin has already been started.");
        if (!CopyPreset(resources, userPreset)) {
            say("Failed to copy preset from the plugin's Resources folder in PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary().",
                "Failed to copy preset from the plugin's Resources folder in "
                "PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary() after the plugin has already been started.");
            alert();
        } else {
            say("The PDF preset file was successfully installed from the plugin's Resources folder at plug-in startup.",
                "The PDF preset file was successfully installed from the plugin's Resources folder after the plugin has "
                "already been started.");
        }
        return 0;
    }

    IDFile dataPreset = data;
    code = PGXAppendPath(dataPreset, PMString(kPreset), false, false);
    if (code != 0) {
        LogMessage(std::string("PGXAppendPath error in ") + kPlace + " appending \"" + kPreset +
                   "\" to the Tolva Data IDFile. [Err: " + std::to_string(code) + "]");
        return 0;
    }
    // With no preset in the data folder, the user's preset, present or not, is left alone without
    // a log line.
    if (!pgxfu::IsFile(dataPreset)) return 0;

    // First install from the data folder, logged in the start-up or later wording.
    if (!userHasPreset) {
        say("Found the PDF preset in Tolva Data at startup.",
            "Found the PDF preset in Tolva Data after the plugin has already been started..");
        if (!CopyPreset(dataPreset, userPreset)) {
            LogMessage("Failed to copy preset from Tolva Data in PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary()");
            alert();
        } else {
            say("The PDF preset file was successfully installed from the Tolva Data folder at plug-in startup.",
                "The PDF preset file was successfully installed from the Tolva Data folder after the plugin has "
                "already been started.");
        }
        return 0;
    }
    // Whole-file byte comparison; identical presets need no copy.
    if (ReadOrEmpty(userPreset) == ReadOrEmpty(dataPreset)) return 0;
    // Replaced in one step: a failed copy leaves the user's old preset in place.
    if (!CopyPreset(dataPreset, userPreset)) {
        LogMessage("During update, failed to copy preset in PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary()");
        alert();
        return 0;
    }
    LogMessage("The Tolva_PDF_Export preset has been updated.");
    return 0;
}
