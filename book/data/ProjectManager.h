// The user's book projects, in display order, kept in "Projects.xml".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "book/data/BookItem.h"

class ProjectManager {
public:
    ProjectManager() = default;
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    // 0 when the file was read or newly written; 1 when it cannot be read (an unreadable
    // file is kept aside under a name that says so) or a new file cannot be written.
    int LoadProjectsFromFilePath(const std::string& path, bool fileMissing);
    // 0 written, 1 a record gave no element (nothing written), 2 the file cannot be written.
    int SaveAllProjectsFile(const std::string& path);
    // 1 when no path is remembered, else the result of SaveAllProjectsFile.
    int SaveProjectsFile();

    void AddBookItem(const BookItem& item);
    void AddNewBookItem(const std::string& title);
    // Record n, or nullptr. The pointer stays valid until that record is removed.
    BookItem* GetNthBookItem(int n);
    // Empty when n is out of range.
    std::string GetNthBookItemTitle(int n);
    // False (and nothing changed) when n is out of range.
    bool SetNthBookItemTitle(const std::string& title, int n);
    int GetBookItemCount() const { return static_cast<int>(fItems.size()); }
    std::string GetTitleForINDDFilePath(const std::string& path);
    void RemoveNthBookItem(int n);
    // Puts a copy of item at position n (at the end when n is beyond it); undoes a removal.
    void InsertBookItem(const BookItem& item, int n);

    const std::string& GetPath() const { return fPath; }
    // The document of the whole list (lines end in LF; the file has CR LF).
    std::string RenderProjectsFile(int& result) const;

private:
    bool InRange(int n) const { return n >= 0 && n < GetBookItemCount(); }
    void LoadFromDocument(const class TiXmlElement& root, bool& resaveDue);

    std::vector<std::unique_ptr<BookItem>> fItems;
    std::string fPath;
};
