// The start-up and shut-down service a plug-in registers: Startup once when the host has
// started, Shutdown once when it quits.
#pragma once

#include "host/ObjectModel.h"

class IStartupShutdownService : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kStartupShutdownIID;
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
};
