// A stand-in for an implementation whose own code is not built into a plug-in's library yet,
// so that its registration table is complete: it answers only IPMUnknown.
#pragma once

#include "host/ObjectModel.h"

template <uint32 Offset>
class PGXPendingImpl : public CPMUnknown<IPMUnknown> {
public:
    explicit PGXPendingImpl(IPMUnknown* boss) : CPMUnknown<IPMUnknown>(boss) {}
    // Persistent implementations read and write nothing yet.
    static void ReadWrite(IPMUnknown*, void*, ImplementationID) {}
};
