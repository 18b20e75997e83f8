/*
 * Keeps the object model in three tables: plug-in factories keyed by implementation ID, class
 * definitions that map interface IDs to implementation IDs with an optional parent class, and
 * display names. CreateBoss makes a Boss for a defined class and asks it for one interface. The
 * Boss resolves each interface through FindImplementation, which walks the parent chain, builds
 * the implementation from its factory record on first request and caches it for later queries. A
 * boss's reference count covers every interface it hands out. Its last Release destroys the
 * implementations newest first, deletes the boss and lowers the live-boss count.
 */
#include "host/HostObjectModel.h"

#include <atomic>
#include <cstdio>

#include "host/HostSession.h"

// The head is a function-local static, so it exists before first use whatever the order of static
// initialisation.
InterfaceFactoryRecord*& InterfaceFactoryList::Head() {
    static InterfaceFactoryRecord* head = nullptr;
    return head;
}

// Returns null when no session is current.
IPMUnknown* CreateObject(ClassID cls, PMIID iid) {
    host::Session* s = host::Session::Current();
    return s ? s->Objects().CreateBoss(cls, iid) : nullptr;
}

namespace host {

// Example: 0x1A2B prints as "0x1A2B", with upper-case digits and no zero padding. 16 bytes hold
// the longest result, "0xFFFFFFFF".
std::string HexID(uint32 id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(id));
    return buf;
}

// Accepts either a 0x or 0X prefix followed by up to 8 hex digits, or up to 10 decimal digits with
// no sign. out is left untouched on failure. Example: "4294967296" has 10 digits but exceeds
// 0xFFFFFFFF and is refused. "0x" alone is read as decimal and fails on the 'x'.
bool ParseID(const std::string& text, uint32& out) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
    uint64_t n = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return false;
        }
        n = n * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    if (n > 0xFFFFFFFFULL) return false;
    out = static_cast<uint32>(n);
    return true;
}

namespace {

// A boss: answers the interfaces of its class, making each implementation on first use.
class Boss final : public IBossClass {
public:
    Boss(ObjectModel& om, ClassID cls) : fModel(om), fClass(cls) {}

    ClassID GetClass() const override { return fClass; }
    // Asking for kBossClassIID returns the boss itself. Any other IID is resolved through the
    // class hierarchy: an implementation already made is returned again, and otherwise its factory
    // creates it with this boss as owner. Each successful answer adds one reference to the boss,
    // so the boss counts every interface it hands out.
    IPMUnknown* QueryInterface(PMIID iid) const override {
        if (iid == kBossClassIID) {
            AddRef();
            return const_cast<Boss*>(this);
        }
        // The lock is recursive, so a factory's create call may query this same boss while the
        // lookup is still in progress.
        std::lock_guard lock(fMutex);
        const ImplementationID implID = fModel.FindImplementation(fClass, iid);
        if (implID == ImplementationID()) return nullptr;
        for (const auto& inst : fInstances) {
            if (inst.id == implID) {
                AddRef();
                return inst.obj;
            }
        }
        InterfaceFactoryRecord rec;
        if (!fModel.GetFactory(implID, rec) || !rec.create) return nullptr;
        auto* self = const_cast<Boss*>(this);
        IPMUnknown* obj = rec.create(self);
        if (!obj) return nullptr;
        fInstances.push_back({implID, obj, rec.destroy});
        AddRef();
        return obj;
    }
    void AddRef() const override { fRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const override {
        // Only the call that drops the count from 1 to 0 tears the boss down.
        if (fRefs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        // Implementations go in the reverse of the order they were made.
        auto* self = const_cast<Boss*>(this);
        ++self->fRefs;  // an implementation's destructor may query its boss once more
        while (!self->fInstances.empty()) {
            Instance inst = self->fInstances.back();
            self->fInstances.pop_back();
            if (inst.destroy) inst.destroy(inst.obj);
        }
        // The model reference is copied out first because fModel is gone once the boss is deleted.
        ObjectModel& om = fModel;
        delete self;
        om.BossDestroyed();
    }

private:
    struct Instance {
        ImplementationID id;
        IPMUnknown* obj;
        InterfaceFactoryRecord::DestroyFn destroy;
    };
    ObjectModel& fModel;
    ClassID fClass;
    mutable std::recursive_mutex fMutex;
    // Implementations made so far, in creation order. It is mutable because the const
    // QueryInterface fills it lazily.
    mutable std::vector<Instance> fInstances;
    mutable std::atomic<int> fRefs{0};
};

}  // namespace

// Refuses a record with no create function or with an implementation ID that is already
// registered, so the first registration wins. The stored copy's next link is cleared because the
// copy belongs to no list.
bool ObjectModel::AddFactory(PluginID plugin, const InterfaceFactoryRecord& record) {
    std::lock_guard lock(fMutex);
    if (!record.create || fFactories.count(record.implementationID)) return false;
    Factory f{plugin, record};
    f.record.next = nullptr;
    fFactories.emplace(record.implementationID, f);
    // fOrder keeps registration order for RegisteredOrder.
    fOrder.push_back(record.implementationID);
    return true;
}

bool ObjectModel::HasFactory(ImplementationID id) const {
    std::lock_guard lock(fMutex);
    return fFactories.count(id) != 0;
}

std::vector<ImplementationID> ObjectModel::RegisteredOrder() const {
    std::lock_guard lock(fMutex);
    return fOrder;
}

// Drops every factory registered by plugin from both the map and the order list. Classes that
// still name those implementations stay, so a later first-time query for them finds no factory and
// returns null.
void ObjectModel::RemoveFactoriesOf(PluginID plugin) {
    std::lock_guard lock(fMutex);
    for (auto it = fFactories.begin(); it != fFactories.end();) {
        if (it->second.plugin == plugin) {
            std::erase(fOrder, ImplementationID(it->first));
            it = fFactories.erase(it);
        } else {
            ++it;
        }
    }
}

// Creates the class entry if it is absent. An empty name or a zero parent leaves the existing
// value in place, so later definitions can fill in fields without erasing others.
void ObjectModel::DefineClass(ClassID cls, const std::string& name, ClassID parent) {
    std::lock_guard lock(fMutex);
    ClassDef& def = fClasses[cls];
    if (!name.empty()) def.name = name;
    if (parent != ClassID()) def.parent = parent;
}

// Mapping an interface that the class already has replaces its implementation; otherwise the
// mapping is appended.
void ObjectModel::AddInterface(ClassID cls, PMIID iid, ImplementationID impl) {
    std::lock_guard lock(fMutex);
    ClassDef& def = fClasses[cls];
    for (auto& [i, m] : def.interfaces) {
        if (i == iid) {
            m = impl;
            return;
        }
    }
    def.interfaces.emplace_back(iid, impl);
}

bool ObjectModel::HasClass(ClassID cls) const {
    std::lock_guard lock(fMutex);
    return fClasses.count(cls) != 0;
}

// Searches the class, then each parent in turn, for the interface. A class with no entry ends the
// search with no result. At most 32 levels are visited.
ImplementationID ObjectModel::FindImplementation(ClassID cls, PMIID iid) const {
    std::lock_guard lock(fMutex);
    for (int depth = 0; depth < 32 && cls != ClassID(); ++depth) {  // a parent loop ends here
        auto it = fClasses.find(cls);
        if (it == fClasses.end()) return ImplementationID();
        for (const auto& [i, m] : it->second.interfaces)
            if (i == iid) return m;
        cls = it->second.parent;
    }
    return ImplementationID();
}

std::string ObjectModel::ClassName(ClassID cls) const {
    std::lock_guard lock(fMutex);
    auto it = fClasses.find(cls);
    // Falls back to the hex ID when the class is unknown or unnamed.
    return it == fClasses.end() || it->second.name.empty() ? HexID(cls) : it->second.name;
}

void ObjectModel::SetImplementationName(ImplementationID id, const std::string& name) {
    std::lock_guard lock(fMutex);
    fImplNames[id] = name;
}

std::string ObjectModel::ImplementationName(ImplementationID id) const {
    std::lock_guard lock(fMutex);
    auto it = fImplNames.find(id);
    return it == fImplNames.end() ? HexID(id) : it->second;
}

// An unknown class yields null without creating a boss. fLive is raised before the boss exists and
// lowered by BossDestroyed when its last reference goes.
IPMUnknown* ObjectModel::CreateBoss(ClassID cls, PMIID iid) {
    {
        std::lock_guard lock(fMutex);
        if (!fClasses.count(cls)) return nullptr;
        ++fLive;
    }
    auto* boss = new Boss(*this, cls);
    boss->AddRef();
    // If the class does not answer iid, the Release below destroys the boss and null is returned.
    IPMUnknown* answer = boss->QueryInterface(iid);
    boss->Release();  // the boss lives on through the answer's reference, or goes now
    return answer;
}

int ObjectModel::LiveBosses() const {
    std::lock_guard lock(fMutex);
    return fLive;
}

bool ObjectModel::GetFactory(ImplementationID id, InterfaceFactoryRecord& out) const {
    std::lock_guard lock(fMutex);
    auto it = fFactories.find(id);
    if (it == fFactories.end()) return false;
    out = it->second.record;
    return true;
}

void ObjectModel::BossDestroyed() {
    std::lock_guard lock(fMutex);
    --fLive;
}

}  // namespace host
