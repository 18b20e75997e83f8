#include "shared/PGXDataFolderSwap.h"

#include <mutex>

#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace pgx {
namespace {

// One install or recovery at a time in the process. Recursive: the edition's check may look
// the data folder up, which recovers first.
std::recursive_mutex gSwapMutex;

bool IsRealFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

void RemoveIfThere(const fs::path& p) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec))) fs::remove_all(p, ec);
}

void Say(const DataFolderLog& log, const std::string& line) {
    if (log) log(line);
}

}  // namespace

bool InstallUnpackedDataFolder(const DataFolderPlace& place, const fs::path& unpacked, const DataFolderLog& log) {
    std::lock_guard<std::recursive_mutex> lock(gSwapMutex);
    std::error_code ec;
    RemoveIfThere(place.Fresh());
    RemoveIfThere(place.Old());
    fs::rename(unpacked, place.Fresh(), ec);
    if (ec) {
        Say(log, "The unpacked \"" + place.name + "\" folder could not be moved beside the old one: " + ec.message());
        RemoveIfThere(place.Staging());
        return false;
    }
    const platform::FolderSwap swapped = platform::SwapFolderIntoPlace(place.Fresh(), place.Data(), place.Old());
    if (swapped == platform::FolderSwap::Stopped) return false;  // a test's kill: nothing more happens
    if (swapped == platform::FolderSwap::Failed) {
        Say(log, "The new \"" + place.name + "\" folder could not be put in place; the old one is kept.");
        // Only what is certainly not the data folder goes.
        if (IsRealFolder(place.Data())) {
            RemoveIfThere(place.Fresh());
            RemoveIfThere(place.Staging());
        }
        return false;
    }
    // After an exchange ".new" holds the old folder.
    RemoveIfThere(place.Fresh());
    RemoveIfThere(place.Old());
    RemoveIfThere(place.Staging());
    return true;
}

DataFolderRecovery RecoverDataFolder(const DataFolderPlace& place, const DataFolderCheck& check,
                                     const DataFolderLog& log, bool removeLeftovers) {
    // The check may look the data folder up, which comes back here: once is enough.
    thread_local bool recovering = false;
    if (recovering) return DataFolderRecovery::Untouched;
    std::lock_guard<std::recursive_mutex> lock(gSwapMutex);
    recovering = true;
    struct Reset {
        ~Reset() { recovering = false; }
    } reset;
    DataFolderRecovery result = DataFolderRecovery::Untouched;
    std::error_code ec;
    const bool haveData = fs::exists(fs::symlink_status(place.Data(), ec));
    if (!haveData && (IsRealFolder(place.Old()) || IsRealFolder(place.Fresh()))) {
        result = DataFolderRecovery::NoneFit;
        // The old folder was whole when it was renamed aside; the new one when it was named ".new".
        const struct {
            fs::path from;
            DataFolderRecovery outcome;
            const char* what;
        } candidates[] = {{place.Old(), DataFolderRecovery::PutBackOld, "old"},
                          {place.Fresh(), DataFolderRecovery::PutInFresh, "new"}};
        for (const auto& c : candidates) {
            if (!IsRealFolder(c.from) || (check && !check(c.from))) continue;
            fs::rename(c.from, place.Data(), ec);
            if (ec) continue;
            if (!platform::SyncFolder(place.parent)) Say(log, "The folder \"" + place.parent.string() + "\" could not be flushed.");
            Say(log, std::string("An interrupted update of the \"") + place.name + "\" folder was found; the " +
                         c.what + " folder is back in place.");
            result = c.outcome;
            break;
        }
        if (result == DataFolderRecovery::NoneFit)
            Say(log, "An interrupted update of the \"" + place.name + "\" folder left no folder that passes its check.");
    }
    if (removeLeftovers) {
        RemoveIfThere(place.Fresh());
        RemoveIfThere(place.Old());
        RemoveIfThere(place.Staging());  // only at start-up: nothing is being unpacked then
    } else if (result == DataFolderRecovery::PutBackOld || result == DataFolderRecovery::PutInFresh) {
        RemoveIfThere(place.Fresh());
        RemoveIfThere(place.Old());
    }
    return result;
}

}  // namespace pgx
