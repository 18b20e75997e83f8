// Versions, locales and the running environment.
#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXFileUtilsInternal.h"
#include "host/Session.h"
#include "platform/Platform.h"
#include "shared/PGXTextUtils.h"

using namespace pgxfu;

std::string PGXFileUtils::GetVersionStr(bool logErrors) {
    std::string data = GetCurrentDataVersionStr(logErrors);
    return LeafcraftEdition().VersionText(data);
}

std::string PGXFileUtils::GetLocaleCodeStrFromLanguageID(int32 languageID) {
    return pgx::LocaleCodeFromLanguageID(languageID);
}

std::string PGXFileUtils::GetAppLocaleStrFromLanguageID(int32 languageID) {
    return pgx::AppLocaleFromLanguageID(languageID);
}

std::string PGXFileUtils::GetLocaleCodeStr() {
    return GetLocaleCodeStrFromLanguageID(pgx::NormalisedLanguageID(WLocaleSetting::GetLocale().GetUserInterfaceId()));
}

std::string PGXFileUtils::GetSystemLocaleCodeStr() {
    return GetLocaleCodeStrFromLanguageID(pgx::NormalisedLanguageID(WLocaleSetting::GetSystemLocale().GetUserInterfaceId()));
}

std::string PGXFileUtils::GetAppLocaleStr() {
    return GetAppLocaleStrFromLanguageID(WLocaleSetting::GetLocale().GetUserInterfaceId());
}

std::string PGXFileUtils::GetHostAppVersionStr() {
    ISession* session = GetExecutionContextSession();
    if (!session) return GetNAStr();
    InterfacePtr<IApplication> app(session->QueryApplication());
    if (!app) return GetNAStr();
    return app->GetApplicationName().GetPlatformString() + " " + app->GetDescriptiveText().GetPlatformString() +
           " v" + app->GetVersionText().GetPlatformString() + " Build:" + std::to_string(app->GetBuildNumber());
}

std::string PGXFileUtils::GetOSVersionStrFromVersion(int32 major, int32 minor) {
    return pgx::OSVersionText(major, minor);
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

std::string PGXFileUtils::CreateUUIDString() { return pgx::CreateUUIDString(LeafcraftEdition()); }

std::string PGXFileUtils::GetNAStr() { return "N/A"; }

std::string PGXFileUtils::GetLoggedInUserName() {
    ISession* session = GetExecutionContextSession();
    if (!session) return {};
    InterfacePtr<IPGXBookData> bookData(session, IPGXBookData::kDefaultIID);
    if (!bookData) return {};
    std::string userName, password, sessionID;
    bool pending = false, remember = false;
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
    if (!pluginList->GetPathName(LeafcraftEdition().prefix, file)) file = IDFile();
    folderOut = IDFile(file.GetPath().parent_path());
    int32 code = PGXAppendPath(folderOut, PMString(LeafcraftEdition().resourcesFolderName), false, false);
    if (code != 0) {
        LogMessage("PGXFileUtils::PGXAppendPath() failed in PGXFileUtils::GetPlugInLKFResourcesFolder(). Result = " +
                   std::to_string(code) + ".");
        return 1;
    }
    if (!IsFolder(folderOut)) {
        LogMessage("theIDFileOut file doesn't exist in PGXFileUtils::GetPlugInLKFResourcesFolder().");
        return 1;
    }
    return 0;
}
