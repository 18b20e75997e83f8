// Idle tasks: work the host runs between user events, on its scheduler's clock.
#pragma once

#include "host/ObjectModel.h"

class IdleTimer;

class IIdleTask : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kIdleTaskIID;
    // RunTask's answer that ends the task (it is uninstalled).
    static constexpr uint32 kEndOfTime = 0xFFFFFFFF;

    // Schedules the first run delayMs from now (again: moves the next run).
    virtual void InstallTask(uint32 delayMs) = 0;
    virtual void UninstallTask() = 0;
    virtual bool IsInstalled() const = 0;
    // Runs once; answers the delay in ms until the next run, or kEndOfTime.
    virtual uint32 RunTask(uint32 appFlags, IdleTimer* timeCheck) = 0;
    virtual const char* TaskName() = 0;
};

// Base of idle-task implementations: installing and uninstalling go to the session's scheduler.
class CIdleTask : public CPMUnknown<IIdleTask> {
public:
    explicit CIdleTask(IPMUnknown* boss) : CPMUnknown<IIdleTask>(boss) {}
    ~CIdleTask() override;
    void InstallTask(uint32 delayMs) override;
    void UninstallTask() override;
    bool IsInstalled() const override;
    const char* TaskName() override { return "idle task"; }
};
