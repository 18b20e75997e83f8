/*
 * Links a plug-in's copy of the host code to the running host. Named link hooks offer module-local
 * state as a slot map on one side and take it from that map on the other. AttachHost installs the
 * host's session, string tables and slots in this module, optionally routes URL opening into the
 * session's record and optionally replaces sleeping with a no-op. Register walks this module's
 * factory list and hands each record to the session's object model.
 */
#include "host/PlugIn.h"

#include <dlfcn.h>

#include "host/HostSession.h"
#include "host/Session.h"
#include "platform/Platform.h"

#include <vector>

namespace {
// An address inside the module that holds this copy of the code.
void ModuleMarker() {}

struct LinkHook {
    std::string name;
    void* (*offer)();
    void (*take)(void*);
};
std::vector<LinkHook>& Hooks() {
    static std::vector<LinkHook> hooks;
    return hooks;
}
}  // namespace

namespace host {
bool RegisterLinkHook(const char* name, void* (*offer)(), void (*take)(void*)) {
    if (!name || !offer || !take) return false;
    Hooks().push_back({name, offer, take});
    return true;
}

LinkSlots OfferLinkSlots() {
    LinkSlots slots;
    for (const auto& h : Hooks()) slots[h.name] = h.offer();
    return slots;
}

void TakeLinkSlots(const LinkSlots& slots) {
    for (const auto& h : Hooks()) {
        auto it = slots.find(h.name);
        // A slot with no hook in this module, and a hook with no slot, are both skipped.
        if (it != slots.end()) h.take(it->second);
    }
}
}  // namespace host

IDFile PlugIn::GetResourceFile() const {
    Dl_info info{};
    // dladdr on a function in this module gives this module's path rather than the main
    // executable's, so each plug-in finds its own file. A failed lookup returns an empty IDFile.
    if (dladdr(reinterpret_cast<void*>(&ModuleMarker), &info) == 0 || !info.dli_fname) return IDFile();
    return IDFile(std::filesystem::path(info.dli_fname));
}

ErrorCode PlugIn::Register(PluginID id) {
    fPluginID = id;
    ISession* session = GetExecutionContextSession();
    if (!session) return kFailure;
    InterfacePtr<IObjectModel> om(session, UseDefaultIID());
    if (!om) return kFailure;
    for (InterfaceFactoryRecord* r = InterfaceFactoryList::Head(); r; r = r->next)
        om->RegisterImplementation(id, r->implementationID, *r);
    return kSuccess;
}

void PlugIn::AttachHost(const host::HostLink& link) {
    // Only link version 1 is understood; any other version leaves this module unattached.
    if (link.version != 1) return;
    host::Session::SetCurrent(link.session);
    host::StringTables::UseInstance(link.strings);
    if (link.slots) host::TakeLinkSlots(*link.slots);
    host::Session::ReportPlatformNotices();
    if (link.recordOpenedURLs && link.session) {
        host::Session* session = link.session;
        platform::SetOpener([session](const std::string& kind, const std::string& target) {
            return session->RecordOpened(kind, target);
        });
    }
    // With a virtual clock, platform sleeps return at once.
    if (link.virtualClock) platform::SetSleeper([](int64_t) {});
}
