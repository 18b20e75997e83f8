// Helpers of the host's own code: registering the host's implementations, and reading IDs
// and JSON values of resource files.
#pragma once

#include <jansson.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/HostObjectModel.h"

namespace host {

// Registers one of the host's own implementations under its ID and name.
template <class Impl>
void AddHostFactory(ObjectModel& om, ImplementationID id, const char* name) {
    InterfaceFactoryRecord r;
    r.implementationID = id;
    r.create = [](IPMUnknown* boss) -> IPMUnknown* { return static_cast<IPMUnknown*>(new Impl(boss)); };
    r.destroy = [](IPMUnknown* obj) { delete obj; };
    r.size = []() -> std::size_t { return sizeof(Impl); };
    om.AddFactory(kHostPluginID, r);
    om.SetImplementationName(id, name);
}

struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// Parses a resource file; nullptr with "<file name> line <n>: <why>" in err when it cannot.
JsonPtr ParseResourceFile(const std::filesystem::path& file, std::string& err);
// Tests: hook is called with each resource file ParseResourceFile parses (nullptr: none).
void SetResourceParseHook(std::function<void(const std::filesystem::path&)> hook);

// A 32-bit ID given as a JSON number or as a text ("0x16F100", "1503488").
inline bool ReadID(const json_t* v, uint32& out) {
    if (json_is_integer(v)) {
        const json_int_t n = json_integer_value(v);
        if (n < 0 || n > 0xFFFFFFFFLL) return false;
        out = static_cast<uint32>(n);
        return true;
    }
    return json_is_string(v) && ParseID(json_string_value(v), out);
}

}  // namespace host
