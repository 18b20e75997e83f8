// Implementations, their factory records and the object model that makes "boss" objects.
//
// A boss is made for a class ID; its class definition (from the resources) lists which
// implementation answers which interface ID. The boss creates an implementation the first
// time one of its interfaces is asked for and keeps it until the boss goes away. All
// implementations of one boss share the boss's reference count.
#pragma once

#include <cstddef>

#include "host/HostIDs.h"
#include "host/IPMUnknown.h"

// Base of every implementation: made with the boss that owns it; reference counting and
// further interfaces are the boss's.
template <class T>
class CPMUnknown : public T {
public:
    explicit CPMUnknown(IPMUnknown* boss) : fBoss(boss) {}
    IPMUnknown* QueryInterface(PMIID iid) const override { return fBoss ? fBoss->QueryInterface(iid) : nullptr; }
    void AddRef() const override {
        if (fBoss) fBoss->AddRef();
    }
    void Release() const override {
        if (fBoss) fBoss->Release();
    }
    // The boss that carries this implementation.
    IPMUnknown* GetBoss() const { return fBoss; }

protected:
    IPMUnknown* fBoss;
};

// One implementation as a plug-in hands it to the host.
struct InterfaceFactoryRecord {
    using CreateFn = IPMUnknown* (*)(IPMUnknown* boss);
    using DestroyFn = void (*)(IPMUnknown* obj);
    using SizeFn = std::size_t (*)();
    using ReadWriteFn = void (*)(IPMUnknown* obj, void* stream, ImplementationID impl);

    ImplementationID implementationID;
    CreateFn create = nullptr;
    DestroyFn destroy = nullptr;
    SizeFn size = nullptr;
    ReadWriteFn readWrite = nullptr;  // persistent implementations only
    void* reserved1 = nullptr;
    void* reserved2 = nullptr;
    InterfaceFactoryRecord* next = nullptr;
};

// The process-wide list of a plug-in's records. Each record made pushes itself at the head,
// so the list holds them in the reverse of the order in which they were made.
class InterfaceFactoryList {
public:
    static InterfaceFactoryRecord*& Head();
    static void Push(InterfaceFactoryRecord* r) {
        r->next = Head();
        Head() = r;
    }
};

// A factory record for implementation class Impl (constructed with the owning boss).
// Define one per implementation at namespace scope; records made in one source file are
// made in the order they are written.
template <class Impl>
class InterfaceFactory {
public:
    explicit InterfaceFactory(ImplementationID id, InterfaceFactoryRecord::ReadWriteFn rw = nullptr) {
        fRecord.implementationID = id;
        fRecord.create = &Create;
        fRecord.destroy = &Destroy;
        fRecord.size = &Size;
        fRecord.readWrite = rw;
        InterfaceFactoryList::Push(&fRecord);
    }
    const InterfaceFactoryRecord& Record() const { return fRecord; }

private:
    static IPMUnknown* Create(IPMUnknown* boss) { return static_cast<IPMUnknown*>(new Impl(boss)); }
    static void Destroy(IPMUnknown* obj) { delete obj; }
    static std::size_t Size() { return sizeof(Impl); }
    InterfaceFactoryRecord fRecord;
};

// Answered by every boss the object model makes: the class it was made of.
class IBossClass : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kBossClassIID;
    virtual ClassID GetClass() const = 0;
};

// The host's object model (interface 260 on the session): plug-ins hand their records here.
class IObjectModel : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kObjectModelIID;
    // Registers one implementation of plug-in pluginID. False when the ID is taken already.
    virtual bool RegisterImplementation(PluginID pluginID, ImplementationID implID,
                                        const InterfaceFactoryRecord& record) = 0;
    // A new boss of the class, queried for iid (nullptr when the class or interface is unknown).
    virtual IPMUnknown* CreateObject(ClassID cls, PMIID iid) = 0;
    virtual bool IsImplementationRegistered(ImplementationID implID) const = 0;
};

// A new boss of class cls, queried for iid, through the current session's object model.
// The caller owns the reference (hold it in an InterfacePtr).
IPMUnknown* CreateObject(ClassID cls, PMIID iid);
template <class T>
T* CreateObject(ClassID cls) {
    return static_cast<T*>(CreateObject(cls, T::kDefaultIID));
}
