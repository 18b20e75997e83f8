// The user's book projects, in display order, kept in "Projects.xml".
#pragma once

#include <string>

#include "book/data/BookItem.h"
#include "shared/ProjectList.h"

class ProjectManager : public pgx::ProjectList<BookItem> {
public:
    ProjectManager();

    // 0 when the file was read or newly written; 1 when it cannot be read (an unreadable
    // file is kept aside under a name that says so) or a new file cannot be written.
    int LoadProjectsFromFilePath(const std::string& path, bool fileMissing);

    void AddBookItem(const BookItem& item) { InsertItem(item, 0); }
    void AddNewBookItem(const std::string& title);
    // Empty when n is out of range.
    std::string GetNthBookItemTitle(int n);
    // False (and nothing changed) when n is out of range.
    bool SetNthBookItemTitle(const std::string& title, int n) { return SetNthItemTitle(title, n); }
    std::string GetTitleForINDDFilePath(const std::string& path);
    void RemoveNthBookItem(int n) { RemoveNthItem(n, "ProjectManager::RemoveNthBookItem()"); }
    // Puts a copy of item at position n (at the end when n is beyond it); undoes a removal.
    void InsertBookItem(const BookItem& item, int n) { InsertItem(item, n); }

private:
    // Gives every title without its TAB and unique suffix one, with a log line; true when any changed.
    bool RepairTitles();
};
