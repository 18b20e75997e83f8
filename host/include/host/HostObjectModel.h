// The host side of the object model: registered implementations, class definitions, bosses.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/ObjectModel.h"

namespace host {

class ObjectModel {
public:
    struct Factory {
        PluginID plugin;
        InterfaceFactoryRecord record;
    };
    struct ClassDef {
        std::string name;
        ClassID parent;
        std::vector<std::pair<PMIID, ImplementationID>> interfaces;
    };

    // False when the implementation ID is taken or the record has no create function.
    bool AddFactory(PluginID plugin, const InterfaceFactoryRecord& record);
    bool HasFactory(ImplementationID id) const;
    // Implementation IDs in the order they were registered.
    std::vector<ImplementationID> RegisteredOrder() const;
    void RemoveFactoriesOf(PluginID plugin);

    // Defines (or names and re-parents) a class; interfaces are added separately.
    void DefineClass(ClassID cls, const std::string& name, ClassID parent = ClassID());
    // Adds (or re-points) interface iid of class cls to implementation impl.
    void AddInterface(ClassID cls, PMIID iid, ImplementationID impl);
    bool HasClass(ClassID cls) const;
    // The implementation answering iid on class cls (searching parents); 0 when none.
    ImplementationID FindImplementation(ClassID cls, PMIID iid) const;
    std::string ClassName(ClassID cls) const;

    void SetImplementationName(ImplementationID id, const std::string& name);
    std::string ImplementationName(ImplementationID id) const;  // "0x..." when unnamed

    // A new boss of class cls queried for iid (with one reference for the caller);
    // nullptr when the class is unknown or does not answer iid.
    IPMUnknown* CreateBoss(ClassID cls, PMIID iid);
    // Number of bosses alive (made here and not yet destroyed).
    int LiveBosses() const;

    // Used by bosses.
    bool GetFactory(ImplementationID id, InterfaceFactoryRecord& out) const;
    void BossDestroyed();

private:
    mutable std::recursive_mutex fMutex;
    std::map<uint32, Factory> fFactories;
    std::vector<ImplementationID> fOrder;
    std::map<uint32, ClassDef> fClasses;
    std::map<uint32, std::string> fImplNames;
    int fLive = 0;
};

std::string HexID(uint32 id);  // "0x16F100"
// An ID written as hexadecimal with "0x" or "0X" (digits of either case) or as decimal digits;
// false for anything else (signs, spaces, other text) or a value above 32 bits. Decimal digits
// are decimal even with a leading 0.
bool ParseID(const std::string& text, uint32& out);

}  // namespace host
