// A plug-in's start-up and shut-down service: Startup runs once when the host has started,
// Shutdown once when it quits. Each plug-in defines the two in its own library.
#pragma once

#include "host/IStartupShutdownService.h"

class PGXStartupShutdown : public CPMUnknown<IStartupShutdownService> {
public:
    explicit PGXStartupShutdown(IPMUnknown* boss) : CPMUnknown<IStartupShutdownService>(boss) {}
    void Startup() override;
    void Shutdown() override;
};
