#include "book/data/ProjectManager.h"

#include <chrono>
#include <set>

#include "book/data/PGXBookDataEnv.h"
#include "book/foundation/PGXDialogs.h"

ProjectManager::ProjectManager() : ProjectList(&PGXBookDataEnv::Log) {
    pgx::SetProjectsFileNotWrittenHandler(&PGXDialogs::DoProjectsFileNotSavedAlert);
}

// Records that fail their check are left out; the file is saved again when a record read
// asks for it (an older record brought up to date) or a title got its unique suffix.
int ProjectManager::LoadProjectsFromFilePath(const std::string& path, bool fileMissing) {
    return LoadProjects(
        path, fileMissing, [](const BookItem& item) { return item.IsValid(); },
        [this] {
            const bool titles = RepairTitles();
            return titles ||
                   std::any_of(fItems.begin(), fItems.end(), [](const auto& item) { return item->GetNeedsResave(); });
        });
}

// A title written by hand or by an older tool may lack the TAB and number that keep titles
// apart; the dialog loads only records that have them. Each such title gets a suffix of its
// own (the time in milliseconds, counted on past the suffixes already in the list).
bool ProjectManager::RepairTitles() {
    std::set<std::string> suffixes;
    for (const auto& item : fItems) {
        const std::string title = item->GetTitle();
        if (const size_t tab = title.find('\t'); tab != std::string::npos) suffixes.insert(title.substr(tab + 1));
    }
    auto next = static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    bool changed = false;
    for (size_t i = 0; i < fItems.size(); ++i) {
        BookItem& item = *fItems[i];
        if (item.GetTitle().find('\t') != std::string::npos) continue;
        while (suffixes.count(std::to_string(next))) ++next;
        const std::string suffix = std::to_string(next);
        suffixes.insert(suffix);
        PGXBookDataEnv::Log("Title of project " + std::to_string(i) +
                            " without its unique suffix in ProjectManager::LoadProjectsFromFilePath() given \"" +
                            suffix + "\".");
        item.SetTitle(item.GetTitle() + "\t" + suffix);
        changed = true;
    }
    return changed;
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
