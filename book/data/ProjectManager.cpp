#include "book/data/ProjectManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>

#include "book/data/PGXBookDataEnv.h"
#include "platform/Platform.h"

namespace {

const char kEmptyProjectsFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems />\n";

// The file's bytes as a Windows text-mode stream writes them (every line ends in CR LF).
std::string FileBytes(const std::string& text) { return platform::ToTextMode(text); }


bool ReadWholeFile(const std::string& path, std::string& text) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && platform::ReadFileBytes(path, text);
}

// Moves an unreadable projects file aside ("Projects.xml.unreadable", then "-2", ...);
// the new name, or empty when it could not be moved.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int i = 1; i < 1000; ++i) {
        std::string aside = path + ".unreadable" + (i == 1 ? std::string() : "-" + std::to_string(i));
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

}  // namespace

int ProjectManager::LoadProjectsFromFilePath(const std::string& path, bool fileMissing) {
    std::error_code ec;
    // A file that turned up after the caller looked is read, never overwritten.
    if (fileMissing && !std::filesystem::exists(path, ec)) {
        if (!PGXBookDataEnv::WriteFileAtomic(IDFile(std::filesystem::path(path)), FileBytes(kEmptyProjectsFile))) {
            PGXBookDataEnv::Log("ProjectManager::LoadProjectsFromFilePath() failed to save XML file: \"" + path);
            fItems.clear();
            return 1;
        }
        fPath = path;
        return 0;
    }

    fPath = path;
    std::string text;
    TiXmlDocument doc;
    const bool readable = ReadWholeFile(path, text);
    const bool parsed = readable && ParseProjectXML(PGXBookDataEnv::NormalizeLineEnds(text), doc);
    const TiXmlElement* root = parsed ? doc.RootElement() : nullptr;
    if (!root || root->ValueStr() != "ProjectItems") {
        if (!readable) {
            // Neither read nor moved: keep it safe from the next save.
            fPath.clear();
            PGXBookDataEnv::Log("ProjectManager::LoadProjectsFromFilePath() could not read \"" + path + "\".");
            return 1;
        }
        const std::string aside = MoveAside(path);
        if (aside.empty()) {
            fPath.clear();
            PGXBookDataEnv::Log("ProjectManager::LoadProjectsFromFilePath() could not read \"" + path +
                                "\" and could not move it aside.");
        } else {
            PGXBookDataEnv::Log("ProjectManager::LoadProjectsFromFilePath() could not read \"" + path +
                                "\"; it is kept as \"" + aside + "\".");
        }
        return 1;
    }

    bool resaveDue = false;
    LoadFromDocument(*root, resaveDue);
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
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("ProjectItems");
    doc.LinkEndChild(root);
    for (const auto& item : fItems) {
        TiXmlDocument scratch;
        item->SaveToXML(scratch);
        const TiXmlElement* element = scratch.FirstChildElement();
        if (!element) {
            result = 1;
            return {};
        }
        root->LinkEndChild(element->Clone());
    }
    result = 0;
    return PrintProjectXML(doc);
}

int ProjectManager::SaveAllProjectsFile(const std::string& path) {
    int result = 0;
    const std::string bytes = RenderProjectsFile(result);
    if (result != 0) return 1;
    if (!PGXBookDataEnv::WriteFileAtomic(IDFile(std::filesystem::path(path)), FileBytes(bytes))) {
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
