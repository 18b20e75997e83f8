// The host's documents, in the host's own format: one small JSON file per document
//   { "format": "pgx-host-document", "version": 1,
//     "pages": [ { "width": 595.28, "height": 841.89 }, ... ],
//     "metadata": { "<namespace URI>": { "<property>": "text" | [ "item", ... ] } },
//     "swatches": [ "Black", ... ],
//     "converted": false }
// "converted" marks a document saved by an older format: the host opens it as a converted
// copy. Sizes are in points.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "host/PMString.h"

namespace host {

// Dublin Core element set, version 1.1.
inline constexpr const char* kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";

struct PageSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const PageSize&, const PageSize&) = default;
};

// A document's XMP metadata (the host's metadata interface). Array items count from 1.
class MetaData {
public:
    static constexpr uint32 kDefaultIID = 75266;
    using Value = std::variant<std::string, std::vector<std::string>>;

    int32 CountContainerItems(const PMString& ns, const PMString& path) const;
    // Item index (from 1) of the array property; false when there is no such item.
    bool GetArrayItem(const PMString& ns, const PMString& path, int32 index, PMString& out,
                      int32 options = 0) const;
    // Appends an item to the (unordered) array property, making the array when missing.
    bool AppendArrayItem(const PMString& ns, const PMString& path, const PMString& value,
                         int32 arrayForm = 1, int32 options = 0);

    // UTF-8 forms.
    std::vector<std::string> GetArray(const std::string& ns, const std::string& path) const;
    void SetArray(const std::string& ns, const std::string& path, std::vector<std::string> items);
    const std::map<std::string, std::map<std::string, Value>>& All() const { return fProps; }
    std::map<std::string, std::map<std::string, Value>>& All() { return fProps; }

private:
    std::map<std::string, std::map<std::string, Value>> fProps;  // namespace -> property
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Reads a document file; nullptr (and err) when it is not one.
    static std::unique_ptr<Document> Load(const IDFile& file, std::string* err = nullptr);
    // Writes the document to its file (written aside and renamed into place).
    bool Save();
    bool SaveAs(const IDFile& file);
    std::string ToJSON() const;

    // A number that names the document while the process runs.
    uint32 GetID() const { return fID; }

    const IDFile& GetFile() const { return fFile; }
    void SetFile(const IDFile& f) { fFile = f; }
    // The document's name: its file's name, or the name it was made with.
    PMString GetName() const;
    std::string GetNameUTF8() const;
    void SetName(const std::string& utf8) { fName = utf8; }

    bool IsConverted() const { return fConverted; }
    void SetConverted(bool c) { fConverted = c; }

    std::vector<PageSize>& Pages() { return fPages; }
    const std::vector<PageSize>& Pages() const { return fPages; }
    std::vector<std::string>& Swatches() { return fSwatches; }
    const std::vector<std::string>& Swatches() const { return fSwatches; }

    // The metadata interface; nullptr for a document made without one.
    MetaData* GetMetaData() { return fMeta.get(); }
    const MetaData* GetMetaData() const { return fMeta.get(); }
    void RemoveMetaData() { fMeta.reset(); }

    // The keywords are the document's XMP subject items.
    std::vector<std::string> GetKeywords() const;
    void SetKeywords(std::vector<std::string> words);

private:
    uint32 fID;
    IDFile fFile;
    std::string fName;
    bool fConverted = false;
    std::vector<PageSize> fPages;
    std::vector<std::string> fSwatches;
    std::unique_ptr<MetaData> fMeta;
};

// The application's list of open documents, in the order they were opened; the last
// opened (or the one made active) is the active document.
class DocumentList {
public:
    // The list the application answers; nullptr when the application has none.
    static DocumentList* GetAppDocumentList();
    // Installs the application's list (returns the previous one). The process starts with
    // a default list.
    static DocumentList* SetAppDocumentList(DocumentList* list);

    int32 GetDocCount() const { return static_cast<int32>(fDocs.size()); }
    Document* GetNthDoc(int32 i) const;
    Document* FindDocByID(uint32 id) const;
    // The open document of that file, or nullptr.
    Document* FindDoc(const IDFile& file) const;
    // Opens a document file (or answers it when already open) and makes it active.
    Document* OpenDoc(const IDFile& file, std::string* err = nullptr);
    // Adds a document made in memory and makes it active.
    Document* AddDoc(std::unique_ptr<Document> doc);
    bool CloseDoc(Document* doc);
    void CloseAll();

    Document* GetActiveDocument() const { return fActive; }
    void SetActiveDocument(Document* doc);

private:
    std::vector<std::unique_ptr<Document>> fDocs;
    Document* fActive = nullptr;
};

}  // namespace host
