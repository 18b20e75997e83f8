// A boss that carries one session data object under interface Iid: queries and references go
// to it, and the test reads the reference count.
#pragma once

#include "host/HostTypes.h"
#include "host/IPMUnknown.h"

namespace testsupport {

template <PMIID Iid>
class DataBoss : public IPMUnknown {
public:
    IPMUnknown* QueryInterface(PMIID iid) const override {
        if (iid != Iid || !fData) return nullptr;
        AddRef();
        return fData;
    }
    void AddRef() const override { ++fRefs; }
    void Release() const override { --fRefs; }
    IPMUnknown* fData = nullptr;
    mutable int32 fRefs = 0;
};

// A boss that answers no interface (a data object that needs one and has nothing to ask it).
class NoBoss : public IPMUnknown {
public:
    IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
    void AddRef() const override {}
    void Release() const override {}
};

}  // namespace testsupport
