#include "book/data/ProjectManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>

#include "book/data/PGXBookDataEnv.h"
#include "platform/Platform.h"
#include "shared/ProjectsFile.h"

int ProjectManager::LoadProjectsFromFilePath(const std::string& path, bool fileMissing) {
    TiXmlDocument doc;
    const auto opened = pgx::OpenProjectsFile(path, fileMissing, doc, fPath, PGXBookDataEnv::Log);
    if (opened == pgx::ProjectsFileOpen::kCreated) return 0;
    if (opened != pgx::ProjectsFileOpen::kLoaded) {
        if (opened == pgx::ProjectsFileOpen::kCreateFailed) fItems.clear();
        return 1;
    }
    bool resaveDue = false;
    LoadFromDocument(*doc.RootElement(), resaveDue);
    if (resaveDue && !fPath.empty()) SaveAllProjectsFile(fPath);
    return 0;
}

void ProjectManager::LoadFromDocument(const TiXmlElement& root, bool& resaveDue) {
    for (const TiXmlElement* e = root.FirstChildElement("ProjectItem"); e; e = e->NextSiblingElement("ProjectItem")) {
        auto item = std::make_unique<BookItem>(e);
        if (!item->IsValid()) continue;
        if (item->GetNeedsResave()) resaveDue = true;
        fItems.push_back(std::move(item));
    }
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
    const std::string bytes = RenderProjectsFile(result);
    if (result != 0) return 1;
    if (!pgx::WriteProjectsFileBytes(path, platform::ToTextMode(bytes))) {
        PGXBookDataEnv::Log("ProjectManager::SaveAllProjectsFile() failed to save XML file: \"" + path);
        return 2;
    }
    return 0;
}

int ProjectManager::SaveProjectsFile() {
    if (fPath.empty()) return 1;
    return SaveAllProjectsFile(fPath);
}

void ProjectManager::AddBookItem(const BookItem& item) {
    fItems.insert(fItems.begin(), std::make_unique<BookItem>(item));
}

void ProjectManager::InsertBookItem(const BookItem& item, int n) {
    const size_t at = n < 0 ? 0 : std::min(static_cast<size_t>(n), fItems.size());
    fItems.insert(fItems.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<BookItem>(item));
}

void ProjectManager::AddNewBookItem(const std::string& title) {
    auto item = std::make_unique<BookItem>();
    item->SetTitle(title);
    item->SetPageCount("20");
    fItems.insert(fItems.begin(), std::move(item));
}

BookItem* ProjectManager::GetNthBookItem(int n) { return InRange(n) ? fItems[static_cast<size_t>(n)].get() : nullptr; }

std::string ProjectManager::GetNthBookItemTitle(int n) {
    BookItem* item = GetNthBookItem(n);
    return item ? item->GetTitle() : std::string();
}

bool ProjectManager::SetNthBookItemTitle(const std::string& title, int n) {
    BookItem* item = GetNthBookItem(n);
    if (!item) return false;
    item->SetTitle(title);
    return true;
}

std::string ProjectManager::GetTitleForINDDFilePath(const std::string& path) {
    if (path.empty()) return {};
    for (auto& item : fItems) {
        if (item->Peek("INDDCoverFilePath") == path || item->Peek("INDDPagesFilePath") == path)
            return item->GetTitle();
    }
    return {};
}

void ProjectManager::RemoveNthBookItem(int n) {
    if (!InRange(n)) {
        PGXBookDataEnv::Log("Failed to remove project item. theNth [theNth = " + std::to_string(n) +
                            "] is out-of-bounds. The project count is " + std::to_string(GetBookItemCount()) +
                            " ProjectManager::RemoveNthBookItem().");
        return;
    }
    fItems.erase(fItems.begin() + n);
}
