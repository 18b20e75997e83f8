// The host's named script-argument table: texts under names that the plug-ins and the
// scripts both read and write. One table per process; it outlives every script run.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostTypes.h"
#include "host/PMString.h"

namespace host {

class ScriptArgs {
public:
    static constexpr uint32 kDefaultIID = 30489;
    static ScriptArgs& Instance();

    // UTF-8 forms.
    void SetUTF8(std::string_view name, std::string_view value);
    // The text of name; empty when it is not defined.
    std::string GetUTF8(std::string_view name) const;
    bool IsDefinedUTF8(std::string_view name) const;
    // Makes name undefined again.
    void Erase(std::string_view name);
    // Saves a copy of the whole table; Restore puts the last saved copy back (false when
    // nothing was saved). Saves nest.
    void Save();
    bool Restore();
    // Empties the table and forgets every saved copy.
    void Reset();

    // Host-string forms, as the plug-ins call them.
    ErrorCode Set(const PMString& name, const PMString& value) {
        SetUTF8(name.GetUTF8String(), value.GetUTF8String());
        return kSuccess;
    }
    PMString Get(const PMString& name) const {
        PMString s;
        s.SetUTF8String(GetUTF8(name.GetUTF8String()));
        return s;
    }
    bool IsDefined(const PMString& name) const { return IsDefinedUTF8(name.GetUTF8String()); }

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    mutable std::mutex fMutex;
    Table fTable;
    std::vector<Table> fSaved;
};

}  // namespace host
