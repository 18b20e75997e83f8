/*
 * Ties the wall-art project list to the host. Loading passes LoadProjects a filter that keeps
 * every record and RepairIDs as an extra step, new records get the product code "photo_print", and
 * ids and titles leave as host strings marked not translatable. RepairIDs and the lookups work
 * directly on fItems, in list order.
 */
#include "wallart/products/ProjectManager.h"

#include <set>

#include "shared/foundation/PGXFoundation.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {
void Log(const std::string& line) { LogMessage(line); }

// Converts the UTF-8 text and marks the result not translatable, because it is user data (an id or
// a title) and not a key to look up.
PMString HostText(const std::string& utf8) {
    PMString s = PGXFileUtils::UTF8StrToPMString(utf8, true);
    s.SetTranslatable(false);
    return s;
}
}  // namespace

ProjectManager::ProjectManager() : ProjectList(&Log) {
    // Registers the alert that is shown when the projects file cannot be written.
    pgx::SetProjectsFileNotWrittenHandler(&PGXDialogs::DoProjectsFileNotSavedAlert);
}

int ProjectManager::LoadProjectsFromFilePath(const std::string& path, bool createIfMissing) {
    return LoadProjects(
        path, createIfMissing, [](const WallArtItem&) { return true; }, [this] { return RepairIDs(); });
}

// Walks the records in list order. The first record with a given id keeps it; an empty id or a
// later repeat gets a fresh UUID that is not already used. For example, the ids A, "", A give A,
// new1, new2, and the method returns true.
bool ProjectManager::RepairIDs() {
    std::set<std::string> seen;
    bool changed = false;
    for (size_t i = 0; i < fItems.size(); ++i) {
        WallArtItem& item = *fItems[i];
        const std::string id = item.GetKVRNID();
        if (!id.empty() && seen.insert(id).second) continue;
        std::string fresh;
        // Draws again while the new id collides with one already in use. An empty draw ends the
        // loop at once.
        do {
            fresh = PGXFileUtils::CreateUUIDString();
        } while (!fresh.empty() && seen.count(fresh));
        if (fresh.empty()) continue;  // no id could be made; logged by the maker
        Log(std::string(id.empty() ? "Empty" : "Repeated") + " KVRNID of project " + std::to_string(i) +
            " in ProjectManager::LoadProjectsFromFilePath() replaced by \"" + fresh + "\".");
        item.SetKVRNID(fresh);
        seen.insert(fresh);
        changed = true;
    }
    return changed;
}

void ProjectManager::AddNewWallArtItem(const std::string& title) { AddNewItem(title).SetProductCode("photo_print"); }

PMString ProjectManager::GetNthKVRNID(int n) const {
    if (!InRange(n)) {
        Log("theNth was out of bounds in ProjectManager::GetNthKVRNID().");
        return PMString();
    }
    return HostText(fItems[static_cast<size_t>(n)]->GetKVRNID());
}

PMString ProjectManager::GetTitleForKVRNID(const PMString& id) const {
    const std::string key = PGXFileUtils::PMStringToUTF8Str(id);
    std::string title;
    bool found = false;
    // The loop does not stop at the first match, so when several records share an id, the title of
    // the last one wins. A match with an empty title looks the same as no match.
    for (const auto& item : fItems) {
        if (item->GetKVRNID() == key) {
            title = item->GetTitle();
            found = true;
        }
    }
    return found ? HostText(title) : PMString();
}
