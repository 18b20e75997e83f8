#include "book/data/ProjectManager.h"

#include "book/data/PGXBookDataEnv.h"

ProjectManager::ProjectManager() : ProjectList(&PGXBookDataEnv::Log) {}

// Records that fail their check are left out; the file is saved again when a record read
// asks for it (an older record brought up to date).
int ProjectManager::LoadProjectsFromFilePath(const std::string& path, bool fileMissing) {
    return LoadProjects(
        path, fileMissing, [](const BookItem& item) { return item.IsValid(); },
        [this] {
            return std::any_of(fItems.begin(), fItems.end(), [](const auto& item) { return item->GetNeedsResave(); });
        });
}

void ProjectManager::AddNewBookItem(const std::string& title) { AddNewItem(title).SetPageCount("20"); }

std::string ProjectManager::GetNthBookItemTitle(int n) {
    BookItem* item = GetNthBookItem(n);
    return item ? item->GetTitle() : std::string();
}

std::string ProjectManager::GetTitleForINDDFilePath(const std::string& path) {
    if (path.empty()) return {};
    for (auto& item : fItems) {
        if (item->Peek("INDDCoverFilePath") == path || item->Peek("INDDPagesFilePath") == path)
            return item->GetTitle();
    }
    return {};
}
