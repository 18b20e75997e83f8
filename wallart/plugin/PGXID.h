// Panelcraft's ID prefix and the implementation IDs of its registration table. Interface,
// implementation, class, action and widget IDs are separate spaces that all start at the prefix.
#pragma once

#include "host/HostTypes.h"

inline constexpr uint32 kPGXPrefix = 0x184600;

#include "shared/plugin/PGXPlugInIDs.h"  // the IDs both plug-ins register
