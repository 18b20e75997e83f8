// Basic types and ID spaces of the host's plug-in SDK, as the plug-ins use them.
#pragma once

#include <compare>
#include <cstdint>

using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using bool16 = std::int16_t;
using ErrorCode = std::int32_t;

constexpr ErrorCode kSuccess = 0;
constexpr ErrorCode kFailure = 1;
constexpr ErrorCode kCancel = 2;

// The host keeps separate ID spaces. Each is a 32-bit number wrapped in its own type so
// that an interface ID cannot be passed where a widget ID is expected.
template <typename Tag>
struct HostID {
    uint32 value = 0;
    constexpr HostID() = default;
    constexpr HostID(uint32 v) : value(v) {}  // NOLINT(google-explicit-constructor)
    constexpr uint32 Get() const { return value; }
    constexpr operator uint32() const { return value; }  // NOLINT(google-explicit-constructor)
    friend constexpr bool operator==(HostID a, HostID b) { return a.value == b.value; }
    friend constexpr auto operator<=>(HostID a, HostID b) { return a.value <=> b.value; }
};

struct ClassIDTag {};
struct InterfaceIDTag {};
struct ImplementationIDTag {};
struct PluginIDTag {};
struct WidgetIDTag {};
struct ActionIDTag {};
struct ServiceIDTag {};

using ClassID = HostID<ClassIDTag>;
using PMIID = HostID<InterfaceIDTag>;
using ImplementationID = HostID<ImplementationIDTag>;
using PluginID = HostID<PluginIDTag>;
using WidgetID = HostID<WidgetIDTag>;
using ActionID = HostID<ActionIDTag>;
using ServiceID = HostID<ServiceIDTag>;

constexpr uint32 kInvalidID = 0;
