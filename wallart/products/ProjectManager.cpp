#include "wallart/products/ProjectManager.h"

#include <tinyxml.h>

#include <set>

#include "platform/Platform.h"
#include "shared/ProjectsFile.h"
#include "shared/foundation/PGXFoundation.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {
void Log(const std::string& line) { LogMessage(line); }

PMString HostText(const std::string& utf8) {
    PMString s = PGXFileUtils::UTF8StrToPMString(utf8, true);
    s.SetTranslatable(false);
    return s;
}
}  // namespace

int ProjectManager::LoadProjectsFromFilePath(const std::string& path, bool createIfMissing) {
    TiXmlDocument doc;
    const auto opened = pgx::OpenProjectsFile(path, createIfMissing, doc, fPath, Log);
    if (opened == pgx::ProjectsFileOpen::kCreated) return 0;
    if (opened != pgx::ProjectsFileOpen::kLoaded) {
        if (opened == pgx::ProjectsFileOpen::kCreateFailed) fItems.clear();
        return 1;
    }
    const TiXmlElement* root = doc.RootElement();
    for (const TiXmlElement* e = root->FirstChildElement("ProjectItem"); e; e = e->NextSiblingElement("ProjectItem"))
        fItems.push_back(std::make_unique<WallArtItem>(e));
    if (RepairIDs() && !fPath.empty()) SaveAllProjectsFile(fPath);
    return 0;
}

bool ProjectManager::RepairIDs() {
    std::set<std::string> seen;
    bool changed = false;
    for (size_t i = 0; i < fItems.size(); ++i) {
        WallArtItem& item = *fItems[i];
        const std::string id = item.GetKVRNID();
        if (!id.empty() && seen.insert(id).second) continue;
        std::string fresh;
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

std::string ProjectManager::RenderProjectsFile(int& result) const {
    bool ok = false;
    std::string text = pgx::RenderProjectsText(
        fItems.size(), [this](size_t i, TiXmlDocument& scratch) { return fItems[i]->SaveToXML(scratch) == 0; }, ok);
    result = ok ? 0 : 1;
    return text;
}

int ProjectManager::SaveAllProjectsFile(const std::string& path) {
    int result = 0;
    const std::string text = RenderProjectsFile(result);
    if (result != 0) return 1;
    return pgx::WriteProjectsFileBytes(path, platform::ToTextMode(text)) ? 0 : 2;
}

int ProjectManager::SaveProjectsFile() {
    if (fPath.empty()) return 1;
    return SaveAllProjectsFile(fPath);
}

void ProjectManager::AddNewWallArtItem(const std::string& title) {
    auto item = std::make_unique<WallArtItem>();
    item->SetTitle(title);
    item->SetProductCode("photo_print");
    fItems.insert(fItems.begin(), std::move(item));
}

void ProjectManager::RemoveNthWallArtItem(int n) {
    if (!InRange(n)) {
        Log("Failed to remove project item. theNth [theNth = " + std::to_string(n) + "] is out-of-bounds. The project count is " +
            std::to_string(GetBookItemCount()) + " ProjectManager::RemoveNthWallArtItem().");
        return;
    }
    fItems.erase(fItems.begin() + n);
}

void ProjectManager::InsertWallArtItem(const WallArtItem& item, int n) {
    const int at = n < 0 ? 0 : (n > GetBookItemCount() ? GetBookItemCount() : n);
    fItems.insert(fItems.begin() + at, std::make_unique<WallArtItem>(item));
}

bool ProjectManager::SetNthWallArtItemTitle(const std::string& title, int n) {
    WallArtItem* item = GetNthBookItem(n);
    if (!item) return false;
    item->SetTitle(title);
    return true;
}

WallArtItem* ProjectManager::GetNthBookItem(int n) { return InRange(n) ? fItems[static_cast<size_t>(n)].get() : nullptr; }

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
    for (const auto& item : fItems) {
        if (item->GetKVRNID() == key) {
            title = item->GetTitle();
            found = true;
        }
    }
    return found ? HostText(title) : PMString();
}
