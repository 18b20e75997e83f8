// The list of a plug-in's projects in display order, kept in "Projects.xml" (ProjectsFile.h),
// over the plug-in's record type. Each plug-in's ProjectManager derives from it and adds what
// its records need (a new record's defaults, look-ups by its own keys).
#pragma once

#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shared/ProjectsFile.h"

namespace pgx {

template <class Item>
class ProjectList {
public:
    using LogFunction = void (*)(const std::string& line);

    ProjectList(const ProjectList&) = delete;
    ProjectList& operator=(const ProjectList&) = delete;

    // 0 written, 1 a record gave no element (nothing written), 2 the file cannot be written.
    int SaveAllProjectsFile(const std::string& path) {
        int result = 0;
        const std::string bytes = RenderProjectsFile(result);
        if (result != 0) return 1;
        if (!WriteProjectsFileBytes(path, platform::ToTextMode(bytes))) {
            fLog("ProjectManager::SaveAllProjectsFile() failed to save XML file: \"" + path);
            return 2;
        }
        return 0;
    }
    // 1 when no path is remembered, else the result of SaveAllProjectsFile.
    int SaveProjectsFile() { return fPath.empty() ? 1 : SaveAllProjectsFile(fPath); }

    // Record n, or nullptr. The pointer stays valid until that record is removed.
    Item* GetNthBookItem(int n) { return InRange(n) ? fItems[static_cast<size_t>(n)].get() : nullptr; }
    int GetBookItemCount() const { return static_cast<int>(fItems.size()); }

    const std::string& GetPath() const { return fPath; }
    // The document of the whole list (lines end in LF; the file has CR LF).
    std::string RenderProjectsFile(int& result) const {
        bool ok = false;
        std::string text = RenderProjectsText(
            fItems.size(),
            [this](size_t i, TiXmlDocument& scratch) { return fItems[i]->SaveToXML(scratch) == 0; }, ok);
        result = ok ? 0 : 1;
        return text;
    }

protected:
    explicit ProjectList(LogFunction log) : fLog(log) {}
    ~ProjectList() = default;

    // 0 when the file was read or newly written; 1 when it cannot be read (an unreadable file
    // is kept aside under a name that says so) or a new file cannot be written. Each record
    // read is kept when admit says so; the file is saved again when repair (run over the kept
    // records) answers true.
    int LoadProjects(const std::string& path, bool fileMissing, const std::function<bool(const Item&)>& admit,
                     const std::function<bool()>& repair) {
        TiXmlDocument doc;
        const auto opened = OpenProjectsFile(path, fileMissing, doc, fPath, fLog);
        if (opened == ProjectsFileOpen::kCreated) return 0;
        if (opened != ProjectsFileOpen::kLoaded) {
            if (opened == ProjectsFileOpen::kCreateFailed) fItems.clear();
            return 1;
        }
        const TiXmlElement* root = doc.RootElement();
        for (const TiXmlElement* e = root->FirstChildElement("ProjectItem"); e;
             e = e->NextSiblingElement("ProjectItem")) {
            auto item = std::make_unique<Item>(e);
            if (admit(*item)) fItems.push_back(std::move(item));
        }
        if (repair() && !fPath.empty()) SaveAllProjectsFile(fPath);
        return 0;
    }

    // A new record at the top of the list, with its title.
    Item& AddNewItem(const std::string& title) {
        auto item = std::make_unique<Item>();
        item->SetTitle(title);
        fItems.insert(fItems.begin(), std::move(item));
        return *fItems.front();
    }
    // Puts a copy of item at position n (at the end when n is beyond it).
    void InsertItem(const Item& item, int n) {
        const size_t at = n < 0 ? 0 : std::min(static_cast<size_t>(n), fItems.size());
        fItems.insert(fItems.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<Item>(item));
    }
    // Out of range: a log line naming the caller, and nothing removed.
    void RemoveNthItem(int n, const char* caller) {
        if (!InRange(n)) {
            fLog("Failed to remove project item. theNth [theNth = " + std::to_string(n) +
                 "] is out-of-bounds. The project count is " + std::to_string(GetBookItemCount()) + " " +
                 caller + ".");
            return;
        }
        fItems.erase(fItems.begin() + n);
    }
    // False (and nothing changed) when n is out of range.
    bool SetNthItemTitle(const std::string& title, int n) {
        Item* item = GetNthBookItem(n);
        if (!item) return false;
        item->SetTitle(title);
        return true;
    }

    bool InRange(int n) const { return n >= 0 && n < GetBookItemCount(); }

    std::vector<std::unique_ptr<Item>> fItems;
    std::string fPath;
    LogFunction fLog;
};

}  // namespace pgx
