// Panelcraft's start-up and shut-down service: Startup runs once when the host has started,
// Shutdown once when it quits.
#pragma once

#include "host/IStartupShutdownService.h"

class PGXStartupShutdown : public CPMUnknown<IStartupShutdownService> {
public:
    explicit PGXStartupShutdown(IPMUnknown* boss) : CPMUnknown<IStartupShutdownService>(boss) {}
    void Startup() override;
    void Shutdown() override;
};
