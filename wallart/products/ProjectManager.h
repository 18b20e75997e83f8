// The user's wall-art projects, in display order (newest first), kept in "Projects.xml".
#pragma once

#include <string>

#include "host/PMString.h"
#include "shared/ProjectList.h"
#include "wallart/products/WallArtItem.h"

class ProjectManager : public pgx::ProjectList<WallArtItem> {
public:
    ProjectManager();

    // 0 when the file was read or newly written; 1 when it cannot be read (an unreadable file
    // is kept aside under a name that says so) or a new file cannot be written. Records whose
    // "KVRNID" is empty or repeats an earlier one get a new id, and the file is saved again.
    int LoadProjectsFromFilePath(const std::string& path, bool createIfMissing);

    void AddNewWallArtItem(const std::string& title);
    void RemoveNthWallArtItem(int n) { RemoveNthItem(n, "ProjectManager::RemoveNthWallArtItem()"); }
    // Puts a record back at position n (clamped to the list), as after an undone removal.
    void InsertWallArtItem(const WallArtItem& item, int n) { InsertItem(item, n); }
    // False (and nothing changed) when n is out of range.
    bool SetNthWallArtItemTitle(const std::string& title, int n) { return SetNthItemTitle(title, n); }
    PMString GetNthKVRNID(int n) const;
    PMString GetTitleForKVRNID(const PMString& id) const;

private:
    // New ids for empty or repeated ones; true when any changed.
    bool RepairIDs();
};
