// The plug-in object a plug-in library hands the host through its only export, GetPlugIn.
#pragma once

#include <map>
#include <string>

#include "host/IDFile.h"
#include "host/ObjectModel.h"

namespace host {
class Session;
class StringTables;

// Process-wide objects that a part of the host keeps in a global of its own (the document
// list, the script arguments, ...). Each such part registers a hook once, from a static
// initializer: `offer` answers the object of this copy (the host's side), `take` makes this
// copy use the object given (the library's side, when it is attached).
using LinkSlots = std::map<std::string, void*>;
bool RegisterLinkHook(const char* name, void* (*offer)(), void (*take)(void*));
// The host side's objects of every registered hook, by name.
LinkSlots OfferLinkSlots();
// Hands each registered hook its object from slots (a name missing there is left alone).
void TakeLinkSlots(const LinkSlots& slots);

// What the host gives a plug-in library right after loading it. The library carries its own
// copy of the host's SDK code; this points that copy at the host's session and string
// tables, so that both sides see one session.
struct HostLink {
    uint32 version = 1;
    Session* session = nullptr;
    StringTables* strings = nullptr;
    // Whether the library's URL and file opening goes to the session's transcript instead
    // of the desktop.
    bool recordOpenedURLs = false;
    const LinkSlots* slots = nullptr;
    // Whether the library's pauses (platform::SleepMs) pass at once: the session keeps its own
    // clock.
    bool virtualClock = false;
};
}  // namespace host

class IPlugIn {
public:
    virtual bool LoadOnStartup() const = 0;
    virtual bool CanUnload() const = 0;
    virtual bool IsRequired() const = 0;
    virtual bool HasUserInterface() const = 0;
    virtual void Terminate() = 0;
    virtual PluginID GetPluginID() const = 0;
    virtual void SetPluginID(PluginID id) = 0;
    // The file the plug-in's code was loaded from (its resources sit beside it).
    virtual IDFile GetResourceFile() const = 0;
    // Hands every implementation record of the library to the session's object model.
    virtual ErrorCode Register(PluginID id) = 0;
    virtual void AttachHost(const host::HostLink& link) = 0;
    virtual ~IPlugIn() = default;
};

// The plug-in object of the SDK: a plug-in library makes one static instance and returns it
// from GetPlugIn.
class PlugIn : public IPlugIn {
public:
    bool LoadOnStartup() const override { return true; }
    bool CanUnload() const override { return true; }
    bool IsRequired() const override { return false; }
    bool HasUserInterface() const override { return true; }
    void Terminate() override {}
    PluginID GetPluginID() const override { return fPluginID; }
    void SetPluginID(PluginID id) override { fPluginID = id; }
    IDFile GetResourceFile() const override;
    // Queries the session for the object model (interface 260) and hands it every record of
    // the library's list, head first; then releases the interface.
    ErrorCode Register(PluginID id) override;
    void AttachHost(const host::HostLink& link) override;

private:
    PluginID fPluginID;
};

// The name of the one symbol a plug-in library exports: extern "C" IPlugIn* GetPlugIn().
using GetPlugInFn = IPlugIn* (*)();
inline constexpr const char* kGetPlugInSymbol = "GetPlugIn";
