// The user's wall-art projects, in display order (newest first), kept in "Projects.xml".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/PMString.h"
#include "wallart/products/WallArtItem.h"

class ProjectManager {
public:
    ProjectManager() = default;
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    // 0 when the file was read or newly written; 1 when it cannot be read (an unreadable file
    // is kept aside under a name that says so) or a new file cannot be written. Records whose
    // "KVRNID" is empty or repeats an earlier one get a new id, and the file is saved again.
    int LoadProjectsFromFilePath(const std::string& path, bool createIfMissing);
    // 0 written, 1 a record gave no element (nothing written), 2 the file cannot be written.
    int SaveAllProjectsFile(const std::string& path);
    // 1 when no path is remembered, else the result of SaveAllProjectsFile.
    int SaveProjectsFile();

    void AddNewWallArtItem(const std::string& title);
    void RemoveNthWallArtItem(int n);
    // Puts a record back at position n (clamped to the list), as after an undone removal.
    void InsertWallArtItem(const WallArtItem& item, int n);
    // False (and nothing changed) when n is out of range.
    bool SetNthWallArtItemTitle(const std::string& title, int n);
    // Record n, or nullptr. The pointer stays valid until that record is removed.
    WallArtItem* GetNthBookItem(int n);
    int GetBookItemCount() const { return static_cast<int>(fItems.size()); }
    PMString GetNthKVRNID(int n) const;
    PMString GetTitleForKVRNID(const PMString& id) const;

    const std::string& GetPath() const { return fPath; }
    // The document of the whole list (lines end in LF; the file has CR LF).
    std::string RenderProjectsFile(int& result) const;

private:
    bool InRange(int n) const { return n >= 0 && n < GetBookItemCount(); }
    // New ids for empty or repeated ones; true when any changed.
    bool RepairIDs();

    std::vector<std::unique_ptr<WallArtItem>> fItems;
    std::string fPath;
};
