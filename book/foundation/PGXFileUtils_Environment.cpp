// Versions, locales and the running environment.
#include <cstdio>

#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXFileUtilsInternal.h"
#include "host/Session.h"
#include "platform/Platform.h"

using namespace pgxfu;

namespace {

// Host user-interface ids 39 and 40 stand for English.
int32 NormalisedId(int32 id) { return (id == 39 || id == 40) ? 1 : id; }

}  // namespace

std::string PGXFileUtils::GetVersionStr(bool logErrors) {
    std::string data = GetCurrentDataVersionStr(logErrors);
    // The version text is built by the edition around the current data-version string.
    return LeafcraftEdition().VersionText(data);
}

std::string PGXFileUtils::GetLocaleCodeStrFromLanguageID(int32 languageID) {
    static const char* const kCodes[] = {
        "N/A",  "enUS", "enGB", "deDE", "frFR", "jaJP", "esES", "ptBR", "svSE", "daDK", "nlNL", "itIT", "N/A",
        "fiFI", "elGR", "csCZ", "plPL", "hrHR", "huHU", "ruRU", "skSK", "N/A",  "trTR", "roRO", "bgBG", "beBY",
        "etEE", "lvLV", "ltLT", "N/A",  "ukUA", "heIL", "arAE", "zhCN", "zhTW", "koKR", "taIN", "thTH", "viVN",
    };
    // The table holds 39 codes, for ids 0 to 38; ids outside it give "N/A", as do the "N/A"
    // entries inside it. For example, id 3 gives "deDE".
    if (languageID < 0 || languageID >= static_cast<int32>(std::size(kCodes))) return "N/A";
    return kCodes[languageID];
}

std::string PGXFileUtils::GetAppLocaleStrFromLanguageID(int32 languageID) {
    // Only six languages have their own code; every other id falls back to "enUS".
    switch (NormalisedId(languageID)) {
        case 3: return "deDE";
        case 4: return "frFR";
        case 6: return "esES";
        case 7: return "ptBR";
        case 10: return "nlNL";
        case 11: return "itIT";
        default: return "enUS";
    }
}

std::string PGXFileUtils::GetLocaleCodeStr() {
    // The ids are normalised first: 39 would fall outside the table and give "N/A", but it becomes
    // 1 and gives "enUS".
    return GetLocaleCodeStrFromLanguageID(NormalisedId(WLocaleSetting::GetLocale().GetUserInterfaceId()));
}

std::string PGXFileUtils::GetSystemLocaleCodeStr() {
    return GetLocaleCodeStrFromLanguageID(NormalisedId(WLocaleSetting::GetSystemLocale().GetUserInterfaceId()));
}

std::string PGXFileUtils::GetAppLocaleStr() {
    return GetAppLocaleStrFromLanguageID(WLocaleSetting::GetLocale().GetUserInterfaceId());
}

std::string PGXFileUtils::GetHostAppVersionStr() {
    ISession* session = GetExecutionContextSession();
    if (!session) return GetNAStr();
    InterfacePtr<IApplication> app(session->QueryApplication());
    if (!app) return GetNAStr();
    // The result has the form "Name Description vVersion Build:Number".
    return app->GetApplicationName().GetPlatformString() + " " + app->GetDescriptiveText().GetPlatformString() +
           " v" + app->GetVersionText().GetPlatformString() + " Build:" + std::to_string(app->GetBuildNumber());
}

std::string PGXFileUtils::GetOSVersionStrFromVersion(int32 major, int32 minor) {
    std::string name = "N/A";
    if (major == 5) {
        // Unknown minor versions of a known major version give "Version N/A", so 6 and 4 give
        // "Windows Version N/A (64 Bit)"; 6 and 1 give "Windows 7 (64 Bit)".
        name = minor == 0 ? "2000" : minor == 1 ? "XP" : minor == 2 ? "XP Pro x64" : "Version N/A";
    } else if (major == 6) {
        name = minor == 0 ? "Vista" : minor == 1 ? "7" : minor == 2 ? "8" : minor == 3 ? "8.1" : "Version N/A";
    } else if (major == 10) {
        name = "10";
    }
    // " (64 Bit)" is appended in every case, even when the name is "N/A".
    return "Windows " + name + " (64 Bit)";
}

std::string PGXFileUtils::GetOSVersionStr() {
    int32 major = 0, minor = 0;
    if (ISession* session = GetExecutionContextSession()) {
        InterfacePtr<IEnvironment> env(session, IEnvironment::kDefaultIID);
        if (env) {
            major = env->GetOSMajorVersion();
            minor = env->GetOSMinorVersion();
        }
    }
    // Without the host's environment there is no Windows version to report: the name is "N/A".
    return GetOSVersionStrFromVersion(major, minor);
}

std::string PGXFileUtils::CreateUUIDString() {
    unsigned char b[16];
    // Returns an empty string when no random bytes can be had.
    if (!platform::RandomBytes(b, sizeof b)) {
        LogMessage("getrandom failed in PGXFileUtils::CreateUUIDString().");
        return {};
    }
    // These two lines set the version bits (4) and the variant bits, as the random UUID layout
    // requires.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // Holds the 36 characters plus the terminating NUL that snprintf writes.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return std::string(text, 36);
}

std::string PGXFileUtils::GetNAStr() { return "N/A"; }

std::string PGXFileUtils::GetLoggedInUserName() {
    ISession* session = GetExecutionContextSession();
    if (!session) return {};
    InterfacePtr<IPGXBookData> bookData(session, IPGXBookData::kDefaultIID);
    if (!bookData) return {};
    std::string userName, password, sessionID;
    bool pending = false, remember = false;
    // Only the user name is returned; the password, session id and flags are read and discarded.
    bookData->GetLogInInfo(userName, password, sessionID, pending, remember);
    return userName;
}

bool PGXFileUtils::OpenURLInBrowser(std::string url) {
    if (platform::OpenURL(url)) return true;
    LogMessage("Refused or failed to open a URL in the browser in PGXFileUtils::OpenURLInBrowser().");
    return false;
}

int32 PGXFileUtils::GetPlugInLKFResourcesFolder(IDFile& folderOut) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPlugInList> pluginList(session, IPlugInList::kDefaultIID);
    if (!pluginList) {
        LogMessage("pluginList is nil in PGXFileUtils::GetPlugInLKFResourcesFolder().");
        return 1;
    }
    IDFile file;
    // If the plug-in path can't be found, the file is empty, so its parent is empty too, and the
    // folder check below decides the result.
    if (!pluginList->GetPathName(LeafcraftEdition().prefix, file)) file = IDFile();
    folderOut = IDFile(file.GetPath().parent_path());
    int32 code = PGXAppendPath(folderOut, PMString(LeafcraftEdition().resourcesFolderName), false, false);
    if (code != 0) {
        LogMessage("PGXFileUtils::PGXAppendPath() failed in PGXFileUtils::GetPlugInLKFResourcesFolder(). Result = " +
                   std::to_string(code) + ".");
        return 1;
    }
    // Returns 1 unless the resources folder actually exists next to the plug-in.
    if (!IsFolder(folderOut)) {
        LogMessage("theIDFileOut file doesn't exist in PGXFileUtils::GetPlugInLKFResourcesFolder().");
        return 1;
    }
    return 0;
}
