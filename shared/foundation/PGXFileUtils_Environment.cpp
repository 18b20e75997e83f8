// Versions, locales and the running environment.
#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "host/Session.h"
#include "platform/Platform.h"
#include "shared/PGXTextUtils.h"

using namespace pgxfu;

std::string PGXSharedFileUtils::GetVersionStr(bool logErrors) {
    // logErrors goes only to the data-version lookup; the edition combines that text into the
    // version string.
    std::string data = GetCurrentDataVersionStr(logErrors);
    return pgx::FoundationEdition().VersionText(data);
}

std::string PGXSharedFileUtils::GetLocaleCodeStrFromLanguageID(int32 languageID) {
    return pgx::LocaleCodeFromLanguageID(languageID);
}

std::string PGXSharedFileUtils::GetAppLocaleStrFromLanguageID(int32 languageID) {
    return pgx::AppLocaleFromLanguageID(languageID);
}

std::string PGXSharedFileUtils::GetLocaleCodeStr() {
    // The interface language ID is normalised before it is mapped to a code, unlike in
    // GetAppLocaleStr.
    return GetLocaleCodeStrFromLanguageID(pgx::NormalisedLanguageID(WLocaleSetting::GetLocale().GetUserInterfaceId()));
}

std::string PGXSharedFileUtils::GetSystemLocaleCodeStr() {
    return GetLocaleCodeStrFromLanguageID(pgx::NormalisedLanguageID(WLocaleSetting::GetSystemLocale().GetUserInterfaceId()));
}

std::string PGXSharedFileUtils::GetAppLocaleStr() {
    // This uses the raw interface language ID, without normalising it.
    return GetAppLocaleStrFromLanguageID(WLocaleSetting::GetLocale().GetUserInterfaceId());
}

// Gives "N/A" when there is no session or no application. Otherwise the format is "<name>
// <description> v<version> Build:<number>".
std::string PGXSharedFileUtils::GetHostAppVersionStr() {
    ISession* session = GetExecutionContextSession();
    if (!session) return GetNAStr();
    InterfacePtr<IApplication> app(session->QueryApplication());
    if (!app) return GetNAStr();
    return app->GetApplicationName().GetPlatformString() + " " + app->GetDescriptiveText().GetPlatformString() +
           " v" + app->GetVersionText().GetPlatformString() + " Build:" + std::to_string(app->GetBuildNumber());
}

std::string PGXSharedFileUtils::GetOSVersionStrFromVersion(int32 major, int32 minor) {
    return pgx::OSVersionText(major, minor);
}

std::string PGXSharedFileUtils::GetOSVersionStr() {
    // Both stay 0 when there is no session or environment interface.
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

std::string PGXSharedFileUtils::CreateUUIDString() { return pgx::CreateUUIDString(pgx::FoundationEdition()); }

std::string PGXSharedFileUtils::GetNAStr() { return "N/A"; }

// Empty when the foundation supplies no logged-in-user service.
std::string PGXSharedFileUtils::GetLoggedInUserName() {
    const auto userName = pgx::Foundation().loggedInUserName;
    return userName ? userName() : std::string();
}

// A refusal or failure by the platform is logged and returns false.
bool PGXSharedFileUtils::OpenURLInBrowser(std::string url) {
    if (platform::OpenURL(url)) return true;
    LogMessage("Refused or failed to open a URL in the browser in PGXFileUtils::OpenURLInBrowser().");
    return false;
}

int32 PGXSharedFileUtils::GetPlugInLKFResourcesFolder(IDFile& folderOut) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPlugInList> pluginList(session, IPlugInList::kDefaultIID);
    if (!pluginList) {
        LogMessage("pluginList is nil in PGXFileUtils::GetPlugInLKFResourcesFolder().");
        return 1;
    }
    IDFile file;
    // When the plug-in list cannot give the plug-in's path, an empty IDFile stands in, and the
    // resources folder name is appended to its empty parent.
    if (!pluginList->GetPathName(pgx::FoundationEdition().prefix, file)) file = IDFile();
    folderOut = IDFile(file.GetPath().parent_path());
    int32 code = PGXAppendPath(folderOut, PMString(pgx::FoundationEdition().resourcesFolderName), false, false);
    if (code != 0) {
        LogMessage("PGXFileUtils::PGXAppendPath() failed in PGXFileUtils::GetPlugInLKFResourcesFolder(). Result = " +
                   std::to_string(code) + ".");
        return 1;
    }
    // Returns 1 unless the result is an existing folder. folderOut has already been changed by
    // then, even when the call fails.
    if (!IsFolder(folderOut)) {
        LogMessage("theIDFileOut file doesn't exist in PGXFileUtils::GetPlugInLKFResourcesFolder().");
        return 1;
    }
    return 0;
}
