// What the plug-ins reach through the host's session: the session itself, the application,
// the plug-in list, the environment, the interface-font manager and the UI locale.
#pragma once

#include <string>

#include "host/HostIDs.h"
#include "host/IDFile.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"

class IApplication;

// The session: one per run. Plug-in interfaces added to the session class in the resources
// (for example the book data) are asked for with QueryInterface.
class ISession : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kSessionIID;
    // The application object, with a reference added (nullptr when there is none).
    virtual IApplication* QueryApplication() const = 0;
};

// The running session, or nullptr before the host has made one. No reference is added.
ISession* GetExecutionContextSession();

class IApplication : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kApplicationIID;
    virtual PMString GetApplicationName() const = 0;
    // The second descriptive text of the application (its edition).
    virtual PMString GetDescriptiveText() const = 0;
    virtual PMString GetVersionText() const = 0;
    virtual int32 GetBuildNumber() const = 0;
};

// The plug-in list (interface 270 on the session).
class IPlugInList : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kPlugInListIID;
    // The file the plug-in was loaded from; false for an unknown plug-in.
    virtual bool GetPathName(PluginID id, IDFile& file) const = 0;
    virtual int32 GetPluginCount() const = 0;
};

// The environment (interface 269 on the session).
class IEnvironment : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kEnvironmentIID;
    virtual int32 GetOSMajorVersion() const = 0;
    virtual int32 GetOSMinorVersion() const = 0;
};

// A host language ("locale") by its user-interface id: 1 enUS, 2 enGB, 3 deDE, 4 frFR,
// 5 jaJP, 6 esES, 7 ptBR, 8 svSE, 9 daDK, 10 nlNL, 11 itIT, ...
class PMLocaleId {
public:
    PMLocaleId() = default;
    explicit PMLocaleId(int32 uiId) : fUserInterfaceId(uiId) {}
    int32 GetUserInterfaceId() const { return fUserInterfaceId; }
    friend bool operator==(const PMLocaleId&, const PMLocaleId&) = default;

private:
    int32 fUserInterfaceId = 1;
};

namespace WLocaleSetting {
PMLocaleId GetLocale();        // the host's user-interface locale
PMLocaleId GetSystemLocale();  // the system's locale
}  // namespace WLocaleSetting

namespace host {
// The host's language ids and their four-letter codes ("enUS", ...). 0 / "" when unknown.
int32 LanguageIdFromCode(const std::string& code);
std::string LanguageCodeFromId(int32 id);
// Every code the host knows, in the order of their ids: "enUS, enGB, deDE, ...".
std::string LanguageCodes();
}  // namespace host

// The interface-font manager (interface 340 on the session).
class IInterfaceFontMgr : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kInterfaceFontMgrIID;
    struct FontInfo {
        PMString name;
        int16 size = 0;
        int32 style = 0;
    };
    // Information of a registered interface font; false when fontID is unknown.
    virtual bool GetFontInfo(const PMLocaleId& locale, int32 fontID, FontInfo& info) const = 0;
    virtual bool RegisterFont(const PMLocaleId& locale, int32 fontID, const PMString& name, int16 size,
                              int32 style) = 0;
};

// The context an action runs in.
class IActiveContext {
public:
    virtual ~IActiveContext() = default;
    virtual ISession* GetContextSession() const = 0;
};
