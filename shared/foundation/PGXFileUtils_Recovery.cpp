// What a kill in the middle of a write or a data update leaves behind: the data folder is put
// back before it is looked up, and start-up sweeps the plug-in's own folders. And the offer of
// a fresh data folder when a file of it is missing.
#include <filesystem>

#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "platform/Platform.h"
#include "shared/Edition.h"
#include "shared/PGXDataFolderSwap.h"
#include "shared/signing/PSSignTool.h"

namespace fs = std::filesystem;

namespace {

const pgx::Edition& Ed() { return pgx::FoundationEdition(); }

void Log(const std::string& line) { LogMessage(line); }

// The check any installed data folder gets: its version file is there and every data file
// with a signed companion passes it.
bool DataFolderFits(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_regular_file(folder / Ed().dataVersionFileName, ec)) return false;
    const PSSignTool tool(Ed().textModeSignatureReads ? PSSignSettings::Panelcraft(Log) : PSSignSettings::Leafcraft(Log));
    const std::string suffix = "_unlock";
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string file = it->path().string().substr(0, it->path().string().size() - suffix.size());
        if (!tool.GetIsFileValid(file)) return false;
    }
    return !ec;
}

bool DataPlace(pgx::DataFolderPlace& place) {
    std::string support;
    if (PGXSharedFileUtils::GetPGXSupportFolder(nullptr, &support) != 0 || support.empty()) return false;
    place = {fs::path(support), Ed().dataFolderName};
    return true;
}

}  // namespace

void PGXSharedFileUtils::RecoverDataFolderIfInterrupted(bool atStartup) {
    pgx::DataFolderPlace place;
    if (!DataPlace(place)) return;
    pgx::RecoverDataFolder(place, DataFolderFits, Log, atStartup);
}

void PGXSharedFileUtils::RemoveInterruptedWriteLeftovers() {
    RecoverDataFolderIfInterrupted(true);
    pgx::DataFolderPlace place;
    if (!DataPlace(place)) return;
    // Every file aside that a killed write noted, wherever it is (beside a document, in an
    // export folder, beside the host's records); then, in the plug-in's own folders only,
    // those that writes from before the notes left.
    int removed = platform::RemoveNotedInterruptedWrites();
    removed += platform::RemoveInterruptedWrites(place.parent);
    removed += platform::RemoveInterruptedWrites(place.parent / "Updater");
    removed += platform::RemoveInterruptedStoreWrites();
    if (removed > 0)
        Log("Removed " + std::to_string(removed) + " file(s) left by interrupted saves. [PGXStartupShutdown::Startup]");
}

int32 PGXSharedFileUtils::OfferFreshDataFolder(const IDFile& file, const DataFolderOffer& offer, bool& attempted,
                                               bool& fresh) {
    const std::string where = "PGXFileUtils::HandleTolvaDataFileMissing()";
    attempted = false;
    fresh = false;
    if (!offer.wantToUpdate || !offer.wantToUpdate()) {
        Log("User did not attempt to download Tolva Data folder in " + where + ".");
        return 0;
    }
    attempted = true;
    pgx::FolderFailure unusable;
    auto download = [&]() {
        unusable = {};
        return offer.download ? offer.download(unusable) : 1;
    };
    // A folder of ours that cannot be made or written: no connection helps, the user is told
    // which folder and why.
    auto folderTold = [&]() {
        if (unusable.folder.empty()) return false;
        const std::string reason = pgx::SystemErrorText(unusable.error);
        Log("The folder \"" + unusable.folder.string() + "\" could not be made or written: " + reason +
            ". [" + where + "]");
        if (offer.folderUnusable) offer.folderUnusable(unusable);
        return true;
    };
    if (download() == 0) {
        fresh = true;
    } else {
        Log("Download of Tolva Data folder failed in " + where + ".");
        bool told = folderTold();
        while (!told && offer.tryAgain && offer.tryAgain()) {
            Log("User chose to retry download of Tolva Data folder in " + where + ".");
            if (download() == 0) {
                Log("Retry successfull in " + where + ".");
                fresh = true;
                break;
            }
            Log("Retry failed in " + where + ".");
            told = folderTold();
        }
        if (!fresh && !told) Log("User chose NOT to retry download of Tolva Data folder in " + where + ".");
    }
    // Without a fresh folder the user has just pressed Cancel on the retry question, or has
    // just been told which folder could not be made: nothing more is asked or shown about
    // this download.
    if (!fresh) {
        Log("No Tolva Data folder was downloaded in " + where + ". [HTDFM:001]");
        return 0;
    }
    Log("Download of Tolva Data folder success in " + where + ".");
    if (!FileUtils::DoesFileExist(file)) {
        Log("File missing in fresh Tolva Data folder in " + where + ": \"" + file.GetString() + "\".");
        return 1;
    }
    return 0;
}
