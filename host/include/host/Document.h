// The host's documents, in the host's own format: one small JSON file per document (saved
// under the ".indd" names the plug-ins use). Format, version 2 (version 1 files still load):
//   { "format": "pgx-host-document", "version": 2,
//     "pageSize": { "width": 612, "height": 792 },          size of new pages
//     "bleed":   { "top": 9, "left": 9, "bottom": 9, "right": 9 },
//     "margins": { "top": 36, "left": 36, "bottom": 36, "right": 36 },
//     "pages": [ { "width": 595.28, "height": 841.89,
//                  "items": [ { "type": "rectangle", "name": "spine", "label": "...",
//                               "bounds": [top, left, bottom, right],
//                               "fill": "Black", "stroke": "", "strokeWeight": 0,
//                               "image": "/path/art.jpg", "imageWidth": 3000, "imageHeight": 2000,
//                               "fit": "fill", "nonprinting": true } ] }, ... ],
//     "swatches": [ { "name": "Black", "space": "CMYK", "values": [0, 0, 0, 100] }, ... ],
//     "labels": { "key": "value" },
//     "metadata": { "<namespace URI>": { "<property>": "text" | [ "item", ... ] } },
//     "converted": false }
// "converted" marks a document saved by an older format: the host opens it as a converted
// copy. Sizes and positions are in points; item bounds are relative to their page's top left
// corner, as [top, left, bottom, right]. "nonprinting" is written only for an item that does
// not print (a guide); files without it print every item.
#pragma once

#include <cstdint>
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

// Top, left, bottom, right (points).
struct Bounds {
    double top = 0, left = 0, bottom = 0, right = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// How a placed image sits in its frame.
enum class ImageFit {
    Fill,           // scaled to cover the frame, centred, what falls outside clipped
    Proportionally, // scaled to fit inside the frame, centred
    Stretch,        // scaled to the frame's width and height
};

struct PageItem {
    std::string type = "rectangle";  // "rectangle" (a frame)
    std::string name;
    std::string label;
    Bounds bounds;
    std::string fill;    // swatch name; "" or "None": not painted
    std::string stroke;  // swatch name
    double strokeWeight = 0;
    std::string image;   // the placed file (JPEG or PNG); "" when the frame is empty
    int64 imageWidth = 0;   // its pixels
    int64 imageHeight = 0;
    ImageFit fit = ImageFit::Fill;
    // A guide: shown while designing, left out of every export (PDF and JPEG).
    bool nonprinting = false;
    friend bool operator==(const PageItem&, const PageItem&) = default;
};

struct Page {
    Page() = default;
    Page(double w, double h, std::vector<PageItem> i = {}) : width(w), height(h), items(std::move(i)) {}
    double width = 0;
    double height = 0;
    std::vector<PageItem> items;
    friend bool operator==(const Page&, const Page&) = default;
};
using PageSize = Page;

// A colour swatch. Values: CMYK 0-100 each, RGB 0-255 each, Gray 0-100 (per cent black).
struct Swatch {
    Swatch() = default;
    Swatch(const char* n) : name(n) {}  // NOLINT(google-explicit-constructor): lists of names
    Swatch(std::string n) : name(std::move(n)) {}  // NOLINT(google-explicit-constructor)
    Swatch(std::string n, std::string sp, std::vector<double> v)
        : name(std::move(n)), space(std::move(sp)), values(std::move(v)) {}
    std::string name;
    std::string space = "CMYK";
    std::vector<double> values;
    friend bool operator==(const Swatch&, const Swatch&) = default;
};

// The swatches every new document has; the host refuses to delete them.
bool IsBuiltInSwatch(const std::string& name);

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
    // A simple (text) property; "" when missing or an array.
    std::string GetText(const std::string& ns, const std::string& path) const;
    void SetText(const std::string& ns, const std::string& path, std::string value);
    const std::map<std::string, std::map<std::string, Value>>& All() const { return fProps; }
    std::map<std::string, std::map<std::string, Value>>& All() { return fProps; }

private:
    std::map<std::string, std::map<std::string, Value>> fProps;  // namespace -> property
};

class DocumentList;

class Document {
public:
    // An empty document: no pages, no swatches, no bleed, metadata present.
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A new document as the host makes one: pageCount pages of the given size, the built-in
    // swatches, margins of 36 pt, no bleed.
    static std::unique_ptr<Document> MakeNew(double width = 612, double height = 792, int32 pageCount = 1);

    // Reads a document file; nullptr (and err) when it is not one.
    static std::unique_ptr<Document> Load(const IDFile& file, std::string* err = nullptr);
    // Parses a document's file text.
    static std::unique_ptr<Document> FromJSON(const std::string& text, std::string* err = nullptr);
    // Writes the document to its file (written aside and renamed into place). False when it
    // has no file or the file cannot be written; the old file is then unchanged.
    bool Save();
    // Saves under another file, which becomes the document's file (only when the save worked).
    bool SaveAs(const IDFile& file);
    // Writes a copy; the document keeps its file.
    bool SaveACopy(const IDFile& file) const;
    std::string ToJSON() const;

    // A number that names the document while it is open (given by the list that holds it;
    // 0 for a document in no list).
    uint32 GetID() const { return fID; }

    const IDFile& GetFile() const { return fFile; }
    void SetFile(const IDFile& f) { fFile = f; }
    bool HasFile() const { return !fFile.IsEmpty(); }
    // The document's name: its file's name, or the name it was made with ("Untitled-1").
    PMString GetName() const;
    std::string GetNameUTF8() const;
    void SetName(const std::string& utf8) { fName = utf8; }

    bool IsConverted() const { return fConverted; }
    void SetConverted(bool c) { fConverted = c; }
    // Changed since it was opened or last saved.
    bool IsModified() const { return fModified; }
    void SetModified(bool m) { fModified = m; }
    // Shown in a window (a document opened or made without one is never the front document).
    bool IsVisible() const { return fVisible; }
    void SetVisible(bool v) { fVisible = v; }

    // --- Pages -----------------------------------------------------------------------------
    std::vector<Page>& Pages() { return fPages; }
    const std::vector<Page>& Pages() const { return fPages; }
    int32 PageCount() const { return static_cast<int32>(fPages.size()); }
    // The size new pages get (the document setup's page size).
    Page GetDefaultPageSize() const { return {fPageWidth, fPageHeight, {}}; }
    // Sets the document's page size: every page and new pages get it. Items stay where they are.
    void SetPageSize(double width, double height);
    // Adds or removes pages at the end so that there are count pages (at least 1).
    void SetPageCount(int32 count);

    const Bounds& GetBleed() const { return fBleed; }
    void SetBleed(const Bounds& b) { fBleed = b; }
    const Bounds& GetMargins() const { return fMargins; }
    void SetMargins(const Bounds& m) { fMargins = m; }

    // --- Swatches ----------------------------------------------------------------------------
    std::vector<Swatch>& Swatches() { return fSwatches; }
    const std::vector<Swatch>& Swatches() const { return fSwatches; }
    // False when a swatch of that name exists already (names compare exactly).
    bool AddSwatch(const Swatch& s);
    const Swatch* FindSwatch(const std::string& name) const;
    // Whether a page item paints with it.
    bool IsSwatchUsed(const std::string& name) const;
    // Deletes the swatch; items painted with it are left unpainted. False for a built-in
    // swatch or a name not there.
    bool DeleteSwatch(const std::string& name);

    // --- Labels, metadata ------------------------------------------------------------------
    std::map<std::string, std::string>& Labels() { return fLabels; }
    const std::map<std::string, std::string>& Labels() const { return fLabels; }
    // The metadata interface; nullptr for a document made without one.
    MetaData* GetMetaData() { return fMeta.get(); }
    const MetaData* GetMetaData() const { return fMeta.get(); }
    void RemoveMetaData() { fMeta.reset(); }

    // The keywords are the document's XMP subject items.
    std::vector<std::string> GetKeywords() const;
    void SetKeywords(std::vector<std::string> words);

    // "612 x 792 pt, 24 pages" (the first page's size), for transcripts and logs.
    std::string Describe() const;

private:
    friend class DocumentList;
    uint32 fID = 0;
    IDFile fFile;
    std::string fName;
    bool fConverted = false;
    bool fModified = false;
    bool fVisible = true;
    double fPageWidth = 612, fPageHeight = 792;
    std::vector<Page> fPages;
    Bounds fBleed;
    Bounds fMargins{36, 36, 36, 36};
    std::vector<Swatch> fSwatches;
    std::map<std::string, std::string> fLabels;
    std::unique_ptr<MetaData> fMeta;
};

// The application's list of open documents, in the order they were opened; the last opened
// visible document (or the one brought to the front) is the front (active) document. The
// headless host and every plug-in library share one list. What happens to documents is
// written to the current session's transcript ("document: ...").
class DocumentList {
public:
    DocumentList() = default;
    DocumentList(const DocumentList&) = delete;
    DocumentList& operator=(const DocumentList&) = delete;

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
    // Opens a document file (or answers it when already open) and brings it to the front
    // (visible false: opens it without a window, leaving the front document as it is).
    Document* OpenDoc(const IDFile& file, std::string* err = nullptr, bool visible = true);
    // Adds a document made in memory (named "Untitled-N" when it has neither name nor file)
    // and, when it is visible, brings it to the front.
    Document* AddDoc(std::unique_ptr<Document> doc);
    // Saves the document to its file, or to file when given (which becomes its file).
    bool SaveDoc(Document* doc, const IDFile& file = IDFile());
    bool CloseDoc(Document* doc);
    void CloseAll();

    Document* GetActiveDocument() const { return fActive; }
    Document* GetFrontDocument() const { return fActive; }
    void SetActiveDocument(Document* doc);

private:
    std::vector<std::unique_ptr<Document>> fDocs;
    Document* fActive = nullptr;
    uint32 fNextID = 1;
    int32 fUntitled = 0;
};

// "1 page", "20 pages": a page count as the transcript writes it.
std::string PageCountText(size_t count);

// Writes a "document" event to the current session's transcript (when there is a session).
void RecordDocumentEvent(const std::string& what, const Document& doc);

}  // namespace host
