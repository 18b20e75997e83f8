// Putting a freshly unpacked data folder in place, and putting things right at the next
// start after a kill in the middle of it. Both plug-ins use it with their own folder name.
//
// Beside the data folder "<name>" in its parent:
//   ".<name>.staging"  where an archive is unpacked; never used after a kill (it may be partial)
//   ".<name>.new"      the unpacked folder, whole: it gets this name only once unpacking ended
//   ".<name>.old"      the old folder while a two-rename swap runs (file systems without the
//                      one-step exchange); after an exchange ".<name>.new" holds the old folder
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace pgx {

struct DataFolderPlace {
    std::filesystem::path parent;
    std::string name;  // "Tolva Data"

    std::filesystem::path Data() const { return parent / name; }
    std::filesystem::path Staging() const { return parent / ("." + name + ".staging"); }
    std::filesystem::path Fresh() const { return parent / ("." + name + ".new"); }
    std::filesystem::path Old() const { return parent / ("." + name + ".old"); }
};

// Whether a folder is fit to be the data folder (the edition's check of an installed folder).
using DataFolderCheck = std::function<bool(const std::filesystem::path& folder)>;
using DataFolderLog = std::function<void(const std::string& line)>;

// Puts the unpacked folder (the staging folder or a folder inside it) in place of the data
// folder: it becomes ".<name>.new", is swapped in (one step where the file system allows it),
// and the old folder and the staging folder go. False when the data folder did not change.
bool InstallUnpackedDataFolder(const DataFolderPlace& place, const std::filesystem::path& unpacked,
                               const DataFolderLog& log);

enum class DataFolderRecovery {
    Untouched,   // the data folder was there (or nothing at all was)
    PutBackOld,  // an interrupted swap was undone: the old folder is back
    PutInFresh,  // an interrupted swap was finished: the new folder is in place
    NoneFit,     // there was no data folder, and no whole folder passed the check
};

// Called before the data folder is looked up: when it is missing because a swap was
// interrupted, the old folder (else the new one) is put in place, if it passes check.
// Leftovers beside the data folder are removed only with removeLeftovers (at start-up).
DataFolderRecovery RecoverDataFolder(const DataFolderPlace& place, const DataFolderCheck& check,
                                     const DataFolderLog& log, bool removeLeftovers);

}  // namespace pgx
