// The host's own implementations: session, application, object model, environment,
// plug-in list and interface-font manager.
#include <atomic>

#include "host/Actions.h"
#include "host/HostFactory.h"
#include "host/HostSession.h"
#include "host/IStartupShutdownService.h"

namespace host {
namespace {

// Each host implementation looks up Session::Current() on every call rather than holding a
// session, so with no current session they answer null, false, 0 or default settings.
class SessionImpl : public CPMUnknown<ISession> {
public:
    explicit SessionImpl(IPMUnknown* boss) : CPMUnknown<ISession>(boss) {}
    IApplication* QueryApplication() const override {
        Session* s = Session::Current();
        IApplication* app = s ? s->GetIApplication() : nullptr;
        // The returned interface carries an extra reference that the caller owns.
        if (app) app->AddRef();
        return app;
    }
};

class ApplicationImpl : public CPMUnknown<IApplication> {
public:
    explicit ApplicationImpl(IPMUnknown* boss) : CPMUnknown<IApplication>(boss) {}
    PMString GetApplicationName() const override { return PMString(Settings().appName); }
    PMString GetDescriptiveText() const override { return PMString(Settings().appDescriptiveText); }
    PMString GetVersionText() const override { return PMString(Settings().appVersionText); }
    int32 GetBuildNumber() const override { return Settings().appBuildNumber; }

private:
    // Returns a copy of the settings, or default-constructed settings with no session.
    static SessionSettings Settings() {
        Session* s = Session::Current();
        return s ? s->Settings() : SessionSettings();
    }
};

class ObjectModelImpl : public CPMUnknown<IObjectModel> {
public:
    explicit ObjectModelImpl(IPMUnknown* boss) : CPMUnknown<IObjectModel>(boss) {}
    bool RegisterImplementation(PluginID pluginID, ImplementationID implID,
                                const InterfaceFactoryRecord& record) override {
        Session* s = Session::Current();
        if (!s) return false;
        // The record is copied and its implementationID overwritten with implID, so the factory is
        // always filed under the ID passed in.
        InterfaceFactoryRecord r = record;
        r.implementationID = implID;
        // The transcript line is written whether or not AddFactory accepts the ID; a refusal adds
        // "(refused: ID taken)".
        const bool ok = s->Objects().AddFactory(pluginID, r);
        s->GetTranscript().Add("register", s->Objects().ImplementationName(implID) + " " + HexID(implID) +
                                               (ok ? "" : " (refused: ID taken)"));
        return ok;
    }
    IPMUnknown* CreateObject(ClassID cls, PMIID iid) override {
        Session* s = Session::Current();
        return s ? s->Objects().CreateBoss(cls, iid) : nullptr;
    }
    bool IsImplementationRegistered(ImplementationID implID) const override {
        Session* s = Session::Current();
        return s && s->Objects().HasFactory(implID);
    }
};

class EnvironmentImpl : public CPMUnknown<IEnvironment> {
public:
    explicit EnvironmentImpl(IPMUnknown* boss) : CPMUnknown<IEnvironment>(boss) {}
    int32 GetOSMajorVersion() const override {
        Session* s = Session::Current();
        return s ? s->Settings().osMajorVersion : 0;
    }
    int32 GetOSMinorVersion() const override {
        Session* s = Session::Current();
        return s ? s->Settings().osMinorVersion : 0;
    }
};

class PlugInListImpl : public CPMUnknown<IPlugInList> {
public:
    explicit PlugInListImpl(IPMUnknown* boss) : CPMUnknown<IPlugInList>(boss) {}
    bool GetPathName(PluginID id, IDFile& file) const override {
        Session* s = Session::Current();
        return s && s->GetPlugInFile(id, file);
    }
    int32 GetPluginCount() const override {
        Session* s = Session::Current();
        return s ? static_cast<int32>(s->PlugIns().size()) : 0;
    }
};

class InterfaceFontMgrImpl : public CPMUnknown<IInterfaceFontMgr> {
public:
    explicit InterfaceFontMgrImpl(IPMUnknown* boss) : CPMUnknown<IInterfaceFontMgr>(boss) {}
    // The locale is ignored; fonts are looked up by ID alone.
    bool GetFontInfo(const PMLocaleId&, int32 fontID, FontInfo& info) const override {
        Session* s = Session::Current();
        if (!s) return false;
        auto it = s->Fonts().find(fontID);
        if (it == s->Fonts().end()) return false;
        info.name = PMString(it->second.name);
        info.size = it->second.size;
        info.style = it->second.style;
        return true;
    }
    bool RegisterFont(const PMLocaleId& locale, int32 fontID, const PMString& name, int16 size,
                      int32 style) override {
        Session* s = Session::Current();
        if (!s) return false;
        // Registering an ID that already exists replaces its name, size and style; the locale
        // appears only in the transcript line.
        s->Fonts()[fontID] = Session::Font{name.GetUTF8String(), size, style};
        s->GetTranscript().Add("font", HexID(static_cast<uint32>(fontID)) + " \"" + name.GetUTF8String() + "\" " +
                                           std::to_string(size) + " style " + std::to_string(style) + " (locale " +
                                           std::to_string(locale.GetUserInterfaceId()) + ")");
        return true;
    }
};

}  // namespace

// Factories are registered first, then the two classes are defined with their interfaces, and only
// then are the session and application objects created, since CreateBoss works from those
// definitions.
void Session::MakeHostObjects() {
    AddHostFactory<SessionImpl>(fObjects, kSessionImpl, "Session");
    AddHostFactory<ApplicationImpl>(fObjects, kApplicationImpl, "Application");
    AddHostFactory<ObjectModelImpl>(fObjects, kObjectModelImpl, "ObjectModel");
    AddHostFactory<EnvironmentImpl>(fObjects, kEnvironmentImpl, "Environment");
    AddHostFactory<PlugInListImpl>(fObjects, kPlugInListImpl, "PlugInList");
    AddHostFactory<InterfaceFontMgrImpl>(fObjects, kInterfaceFontMgrImpl, "InterfaceFontMgr");

    fObjects.DefineClass(kSessionBoss, "kSessionBoss");
    fObjects.AddInterface(kSessionBoss, kSessionIID, kSessionImpl);
    fObjects.AddInterface(kSessionBoss, kObjectModelIID, kObjectModelImpl);
    fObjects.AddInterface(kSessionBoss, kEnvironmentIID, kEnvironmentImpl);
    fObjects.AddInterface(kSessionBoss, kPlugInListIID, kPlugInListImpl);
    fObjects.AddInterface(kSessionBoss, kInterfaceFontMgrIID, kInterfaceFontMgrImpl);
    fObjects.DefineClass(kApplicationBoss, "kApplicationBoss");
    fObjects.AddInterface(kApplicationBoss, kApplicationIID, kApplicationImpl);

    // The session object offers the session, object model, environment, plug-in list and
    // interface-font interfaces, while the application object offers only IApplication.
    fISession = static_cast<ISession*>(fObjects.CreateBoss(kSessionBoss, kSessionIID));
    fIApplication = static_cast<IApplication*>(fObjects.CreateBoss(kApplicationBoss, kApplicationIID));

    // The host's own interface fonts that plug-ins derive theirs from.
    fFonts[257] = Font{"Sans", 10, 0};
    // These entries are found by GetFontInfo and replaced by any RegisterFont call with the same
    // ID.
    fFonts[260] = Font{"Sans Bold", 11, 1};
    fFonts[265] = Font{"Sans", 11, 0};
}

}  // namespace host
