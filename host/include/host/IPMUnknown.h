// The host's object model: every interface derives from IPMUnknown; a "boss" object owns
// one implementation object per interface it answers and shares one reference count.
#pragma once

#include <utility>

#include "host/HostTypes.h"

class IPMUnknown {
public:
    virtual ~IPMUnknown() = default;
    // Another interface of the same boss (with a reference added), or nullptr.
    virtual IPMUnknown* QueryInterface(PMIID iid) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;
};

struct UseDefaultIID {};

// Holds one reference to an interface; releases it when destroyed.
template <class T>
class InterfacePtr {
public:
    InterfacePtr() = default;
    // Adopts a reference that the caller already holds (as returned by QueryInterface).
    explicit InterfacePtr(T* p) : fP(p) {}
    // Queries obj for iid.
    InterfacePtr(const IPMUnknown* obj, PMIID iid)
        : fP(obj ? static_cast<T*>(obj->QueryInterface(iid)) : nullptr) {}
    // Queries obj for T's default interface ID (T::kDefaultIID).
    InterfacePtr(const IPMUnknown* obj, UseDefaultIID)
        : fP(obj ? static_cast<T*>(obj->QueryInterface(T::kDefaultIID)) : nullptr) {}
    InterfacePtr(const InterfacePtr& o) : fP(o.fP) {
        if (fP) fP->AddRef();
    }
    InterfacePtr(InterfacePtr&& o) noexcept : fP(std::exchange(o.fP, nullptr)) {}
    InterfacePtr& operator=(InterfacePtr o) noexcept {
        std::swap(fP, o.fP);
        return *this;
    }
    ~InterfacePtr() { reset(); }

    T* get() const { return fP; }
    T* operator->() const { return fP; }
    T& operator*() const { return *fP; }
    explicit operator bool() const { return fP != nullptr; }
    operator T*() const { return fP; }  // NOLINT(google-explicit-constructor): as the SDK's
    void reset(T* p = nullptr) {
        if (fP) fP->Release();
        fP = p;
    }
    T* forget() { return std::exchange(fP, nullptr); }

private:
    T* fP = nullptr;
};
