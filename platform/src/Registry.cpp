/*
 * A case-insensitive key-path/name/value store kept in one text file, registry.dat, in the
 * platform store folder, together with the hex helpers its format uses. Every public call takes
 * the process mutex and then an exclusive file lock. It loads the whole file into entries, changes
 * them in memory and writes everything back through WriteFileAtomic. PlatformStoreFolder, which
 * also locates the protection key, is defined here as well.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <mutex>
#include <sstream>
#include <vector>

#include "Store.h"
#include "platform/UniqueFd.h"
#include "platform/Hex.h"
#include "platform/Platform.h"

namespace platform {
namespace detail {

std::optional<std::filesystem::path> PlatformStoreFolder() {
    std::optional<std::filesystem::path> base = GetSpecialFolder(SpecialFolder::RoamingAppData);
    if (!base) return std::nullopt;
    std::filesystem::path folder = *base / "pgx-platform";
    // EEXIST is accepted, and an existing folder keeps whatever mode it already has.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    std::error_code ec;
    // Rejects the case where something other than a folder already holds that name.
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

}  // namespace detail

// Lower-case digits, two per byte: the byte 0xA7 becomes "a7".
std::string HexEncode(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 0x0F]);
    }
    return out;
}

// Accepts either case; an odd length or a non-hex character fails with out untouched, and ""
// decodes to an empty string.
bool HexDecode(std::string_view hex, std::string& out) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return false;
    std::string r;
    r.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        r.push_back(static_cast<char>((hi << 4) | lo));
    }
    out = std::move(r);
    return true;
}

namespace {

struct Entry {
    std::string key, name, value;
};

std::mutex gRegistryMutex;

// Both plug-ins (each with its own copy of this code) and other processes share the store:
// every change is made under an exclusive lock on a lock file beside it, on top of the mutex.
class StoreLock {
public:
    // If the lock file cannot be opened, the constructor still returns and the call goes on under
    // the mutex alone.
    explicit StoreLock(const std::filesystem::path& store)
        : fFd(::open((store.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fFd.Valid()) {
            while (::flock(fFd.Get(), LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }

private:
    UniqueFd fFd;  // closing it releases the lock
};

// Key paths and value names compare without regard to ASCII case, as the registry does.
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

std::optional<std::filesystem::path> StorePath() {
    auto folder = detail::PlatformStoreFolder();
    if (!folder) return std::nullopt;
    return *folder / "registry.dat";
}

// Each line: hex(key path) blank hex(name) blank hex(value). Damaged lines are skipped.
std::vector<Entry> Load(const std::filesystem::path& p) {
    std::vector<Entry> entries;
    std::string text;
    if (!ReadFileBytes(p, text)) return entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string k, n, v;
        // A line with fewer than two fields is skipped.
        if (!(fields >> k >> n)) continue;
        fields >> v;  // an empty value has no third field
        Entry e;
        // A bad hex field drops only its own line; the rest still load.
        if (HexDecode(k, e.key) && HexDecode(n, e.name) && HexDecode(v, e.value)) {
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

// Rewrites the whole file, so an empty vector leaves an empty store.
bool Save(const std::filesystem::path& p, const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& e : entries) {
        text += HexEncode(e.key) + " " + HexEncode(e.name) + " " + HexEncode(e.value) + "\n";
    }
    return WriteFileAtomic(p, text, 0600);
}

}  // namespace

// The first matching entry wins; value is left untouched when nothing matches.
bool RegistryGet(const std::string& keyPath, const std::string& name, std::string& value) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto p = StorePath();
    if (!p) return false;
    StoreLock storeLock(*p);
    for (const Entry& e : Load(*p)) {
        if (SameNoCase(e.key, keyPath) && SameNoCase(e.name, name)) {
            value = e.value;
            return true;
        }
    }
    return false;
}

// Every matching entry is updated in place and keeps its stored spelling of key and name, while a
// new entry is appended with the caller's spelling.
bool RegistrySet(const std::string& keyPath, const std::string& name, std::string_view value) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto p = StorePath();
    if (!p) return false;
    StoreLock storeLock(*p);
    std::vector<Entry> entries = Load(*p);
    bool found = false;
    for (Entry& e : entries) {
        if (SameNoCase(e.key, keyPath) && SameNoCase(e.name, name)) {
            e.value = std::string(value);
            found = true;
        }
    }
    if (!found) entries.push_back({keyPath, name, std::string(value)});
    return Save(*p, entries);
}

// Removes every match and returns false without rewriting the file when nothing matched.
bool RegistryDelete(const std::string& keyPath, const std::string& name) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto p = StorePath();
    if (!p) return false;
    StoreLock storeLock(*p);
    std::vector<Entry> entries = Load(*p);
    std::size_t before = entries.size();
    std::erase_if(entries, [&](const Entry& e) { return SameNoCase(e.key, keyPath) && SameNoCase(e.name, name); });
    if (entries.size() == before) return false;
    return Save(*p, entries);
}

}  // namespace platform
