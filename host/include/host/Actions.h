// Action components: the code behind menu entries.
#pragma once

#include <vector>

#include "host/ObjectModel.h"
#include "host/Session.h"

// States an action can have in a menu.
inline constexpr int16 kDisabled_Unselected = 0;
inline constexpr int16 kEnabledAction = 1;

class ActionStateList {
public:
    struct Entry {
        ActionID id;
        int16 state = kDisabled_Unselected;
    };
    void Add(ActionID id, int16 state) { fEntries.push_back({id, state}); }
    int32 Length() const { return static_cast<int32>(fEntries.size()); }
    ActionID GetNthAction(int32 n) const { return fEntries.at(static_cast<size_t>(n)).id; }
    int16 GetNthActionState(int32 n) const { return fEntries.at(static_cast<size_t>(n)).state; }
    void SetNthActionState(int32 n, int16 state) { fEntries.at(static_cast<size_t>(n)).state = state; }

private:
    std::vector<Entry> fEntries;
};

class IActionComponent : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kActionComponentIID;
    // The last two arguments (mouse position, widget) are not used on this host: nullptr.
    virtual void DoAction(IActiveContext* ac, ActionID actionID, const void* mousePoint = nullptr,
                          IPMUnknown* widget = nullptr) = 0;
    virtual void UpdateActionStates(IActiveContext* ac, ActionStateList& list, const void* mousePoint = nullptr,
                                    IPMUnknown* widget = nullptr) = 0;
};

// Base of action components; the default state update leaves every state as the host gave it.
class CActionComponent : public CPMUnknown<IActionComponent> {
public:
    explicit CActionComponent(IPMUnknown* boss) : CPMUnknown<IActionComponent>(boss) {}
    void UpdateActionStates(IActiveContext*, ActionStateList&, const void* = nullptr, IPMUnknown* = nullptr) override {}
};
