/*
 * Loads, serializes and saves documents as JSON tagged with a format name, and keeps the process's
 * lists of open documents. Load reads the whole file, checks the format tag and fills in pages,
 * swatches, the converted flag and metadata. ToJSON writes the same fields back, and Save hands
 * that text to WriteAtomically. Each Document takes a fresh id from a shared atomic counter. A
 * DocumentList owns its documents through unique_ptr and tracks one active pointer, and
 * GetAppDocumentList returns a static default list until SetAppDocumentList installs another.
 */
#include "host/Document.h"

#include <fcntl.h>
#include <jansson.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace host {
namespace {

// Load rejects a file whose format member differs from this tag; kVersion is written by ToJSON but
// Load does not read it.
constexpr const char* kFormat = "pgx-host-document";
constexpr int kVersion = 1;

// Lets JsonPtr drop its reference to the root with json_decref when it leaves scope, including on
// each early return in Load.
struct JsonDecref {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDecref>;

// json_dumps returns memory from malloc, so the dumped text is released with free.
struct FreeDump {
    void operator()(char* p) const { std::free(p); }
};

// Shared by every Document constructor; it starts at 1, and the atomic increment gives each
// document created in the process a distinct id.
std::atomic<uint32> gNextID{1};

bool Fail(std::string* err, const std::string& text) {
    if (err) *err = text;
    return false;
}

// Appends to out and stops at the first non-string element, leaving the strings before it
// appended; the explicit length keeps embedded zero bytes.
bool ReadStrings(json_t* arr, std::vector<std::string>& out) {
    if (!json_is_array(arr)) return false;
    size_t i;
    json_t* v;
    json_array_foreach(arr, i, v) {
        if (!json_is_string(v)) return false;
        out.emplace_back(json_string_value(v), json_string_length(v));
    }
    return true;
}

json_t* StringsToJson(const std::vector<std::string>& items) {
    json_t* arr = json_array();
    for (const std::string& s : items) json_array_append_new(arr, json_stringn(s.data(), s.size()));
    return arr;
}

// Write aside, flush, rename.
bool WriteAtomically(const std::filesystem::path& p, const std::string& bytes) {
    // The data goes to a sibling file ending in .saving and is fsynced before rename replaces the
    // target, so the target holds either its old or the complete new contents. Any failed step
    // removes the temporary file and returns false.
    const std::filesystem::path tmp = p.string() + ".saving";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // write may store fewer bytes than asked, so the loop resumes at done; a zero or negative
        // return ends the loop as a failure.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // fsync and close still run after a failed write so the descriptor is released; ok stays false
    // once any step has failed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

// --- MetaData ---------------------------------------------------------------------------

std::vector<std::string> MetaData::GetArray(const std::string& ns, const std::string& path) const {
    // Returns an empty vector when the namespace or path is absent, or when the value there is a
    // single text rather than a list.
    auto n = fProps.find(ns);
    if (n == fProps.end()) return {};
    auto p = n->second.find(path);
    if (p == n->second.end()) return {};
    if (const auto* arr = std::get_if<std::vector<std::string>>(&p->second)) return *arr;
    return {};
}

// Replaces any previous value at ns and path, whether it was text or a list.
void MetaData::SetArray(const std::string& ns, const std::string& path, std::vector<std::string> items) {
    fProps[ns][path] = std::move(items);
}

// --- Document ---------------------------------------------------------------------------

Document::Document() : fID(gNextID++), fMeta(std::make_unique<MetaData>()) {}
Document::~Document() = default;

// An explicit name wins; otherwise the name is the file name part of the document's path.
std::string Document::GetNameUTF8() const {
    if (!fName.empty()) return fName;
    return fFile.GetPath().filename().string();
}

std::vector<std::string> Document::GetKeywords() const {
    return fMeta ? fMeta->GetArray(kDublinCoreNamespace, "subject") : std::vector<std::string>{};
}

void Document::SetKeywords(std::vector<std::string> words) {
    if (fMeta) fMeta->SetArray(kDublinCoreNamespace, "subject", std::move(words));
}

// Any rejection sets *err when err is given and returns null; the file is read in full before
// parsing.
std::unique_ptr<Document> Document::Load(const IDFile& file, std::string* err) {
    std::ifstream in(file.GetPath(), std::ios::binary);
    if (!in) {
        Fail(err, "cannot open " + file.GetPath().string());
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json_error_t jerr;
    JsonPtr root(json_loadb(bytes.data(), bytes.size(), 0, &jerr));
    if (!root || !json_is_object(root.get())) {
        Fail(err, std::string("not a document: ") + jerr.text);
        return nullptr;
    }
    json_t* format = json_object_get(root.get(), "format");
    if (!json_is_string(format) || std::string(json_string_value(format)) != kFormat) {
        Fail(err, "not a document: wrong format");
        return nullptr;
    }
    auto doc = std::make_unique<Document>();
    doc->fFile = file;
    // pages and swatches are optional, but when present they must have the right type, and every
    // page needs a numeric width and height.
    if (json_t* pages = json_object_get(root.get(), "pages")) {
        if (!json_is_array(pages)) {
            Fail(err, "pages is not an array");
            return nullptr;
        }
        size_t i;
        json_t* pg;
        json_array_foreach(pages, i, pg) {
            json_t* w = json_object_get(pg, "width");
            json_t* h = json_object_get(pg, "height");
            if (!json_is_number(w) || !json_is_number(h)) {
                Fail(err, "page without width and height");
                return nullptr;
            }
            doc->fPages.push_back({json_number_value(w), json_number_value(h)});
        }
    }
    if (json_t* sw = json_object_get(root.get(), "swatches")) {
        if (!ReadStrings(sw, doc->fSwatches)) {
            Fail(err, "swatches is not a list of texts");
            return nullptr;
        }
    }
    // converted is true only for a JSON true; an absent member or any other value gives false.
    doc->fConverted = json_is_true(json_object_get(root.get(), "converted"));
    if (json_t* meta = json_object_get(root.get(), "metadata")) {
        if (!json_is_object(meta)) {
            Fail(err, "metadata is not an object");
            return nullptr;
        }
        const char* ns;
        json_t* props;
        // Namespaces that are not objects are skipped, and values that are neither a string nor a
        // list of strings are dropped without an error.
        json_object_foreach(meta, ns, props) {
            if (!json_is_object(props)) continue;
            const char* name;
            json_t* value;
            json_object_foreach(props, name, value) {
                if (json_is_string(value)) {
                    doc->fMeta->All()[ns][name] = std::string(json_string_value(value), json_string_length(value));
                } else {
                    std::vector<std::string> items;
                    if (ReadStrings(value, items)) doc->fMeta->All()[ns][name] = std::move(items);
                }
            }
        }
    }
    return doc;
}

// Builds the root in the order format, version, pages, metadata, swatches, converted, which
// JSON_PRESERVE_ORDER keeps in the output; sizes are written as reals. Returns an empty string
// when dumping fails, which Save treats as failure.
std::string Document::ToJSON() const {
    JsonPtr root(json_object());
    json_object_set_new(root.get(), "format", json_string(kFormat));
    json_object_set_new(root.get(), "version", json_integer(kVersion));
    json_t* pages = json_array();
    for (const PageSize& p : fPages) {
        json_t* pg = json_object();
        json_object_set_new(pg, "width", json_real(p.width));
        json_object_set_new(pg, "height", json_real(p.height));
        json_array_append_new(pages, pg);
    }
    json_object_set_new(root.get(), "pages", pages);
    json_t* meta = json_object();
    if (fMeta) {
        for (const auto& [ns, props] : fMeta->All()) {
            json_t* obj = json_object();
            for (const auto& [name, value] : props) {
                if (const auto* s = std::get_if<std::string>(&value)) {
                    json_object_set_new(obj, name.c_str(), json_stringn(s->data(), s->size()));
                } else {
                    json_object_set_new(obj, name.c_str(), StringsToJson(std::get<std::vector<std::string>>(value)));
                }
            }
            json_object_set_new(meta, ns.c_str(), obj);
        }
    }
    json_object_set_new(root.get(), "metadata", meta);
    json_object_set_new(root.get(), "swatches", StringsToJson(fSwatches));
    json_object_set_new(root.get(), "converted", json_boolean(fConverted));
    std::unique_ptr<char, FreeDump> text(json_dumps(root.get(), JSON_INDENT(2) | JSON_PRESERVE_ORDER));
    return text ? std::string(text.get()) + "\n" : std::string();
}

// Fails for a document that has no file.
bool Document::Save() {
    if (fFile.IsEmpty()) return false;
    const std::string text = ToJSON();
    return !text.empty() && WriteAtomically(fFile.GetPath(), text);
}

// The new file is kept and fName is cleared even when the write fails, so the name then comes from
// the new path.
bool Document::SaveAs(const IDFile& file) {
    fFile = file;
    fName.clear();
    return Save();
}

// --- DocumentList -----------------------------------------------------------------------

namespace {
DocumentList& DefaultList() {
    static DocumentList list;
    return list;
}
// gAppListSet tells "never set" apart from "set to null": once SetAppDocumentList has run, its
// list is returned even if null, and the static default is no longer used.
std::atomic<DocumentList*> gAppList{nullptr};
std::atomic<bool> gAppListSet{false};
}  // namespace

DocumentList* DocumentList::GetAppDocumentList() {
    return gAppListSet.load() ? gAppList.load() : &DefaultList();
}

// Returns the list that was current before, which is the default list on the first call, so a
// caller can restore it.
DocumentList* DocumentList::SetAppDocumentList(DocumentList* list) {
    DocumentList* previous = GetAppDocumentList();
    gAppList.store(list);
    gAppListSet.store(true);
    return previous;
}

Document* DocumentList::GetNthDoc(int32 i) const {
    if (i < 0 || i >= GetDocCount()) return nullptr;
    return fDocs[static_cast<size_t>(i)].get();
}

Document* DocumentList::FindDocByID(uint32 id) const {
    for (const auto& d : fDocs) {
        if (d->GetID() == id) return d.get();
    }
    return nullptr;
}

// Unsaved documents are skipped. Paths match when they are equal or when the file system reports
// them as the same file; an error from equivalent, such as a missing file, counts as no match.
Document* DocumentList::FindDoc(const IDFile& file) const {
    if (file.IsEmpty()) return nullptr;
    std::error_code ec;
    for (const auto& d : fDocs) {
        if (d->GetFile().IsEmpty()) continue;
        if (d->GetFile() == file || std::filesystem::equivalent(d->GetFile().GetPath(), file.GetPath(), ec)) {
            return d.get();
        }
    }
    return nullptr;
}

// A file that is already open is only made active, not read again.
Document* DocumentList::OpenDoc(const IDFile& file, std::string* err) {
    if (Document* open = FindDoc(file)) {
        fActive = open;
        return open;
    }
    std::unique_ptr<Document> doc = Document::Load(file, err);
    if (!doc) return nullptr;
    return AddDoc(std::move(doc));
}

// The added document becomes the active one.
Document* DocumentList::AddDoc(std::unique_ptr<Document> doc) {
    if (!doc) return nullptr;
    fDocs.push_back(std::move(doc));
    fActive = fDocs.back().get();
    return fActive;
}

// Erasing the unique_ptr destroys the document, so doc must not be used afterwards. When it was
// active, the last remaining document becomes active, or none if the list is empty.
bool DocumentList::CloseDoc(Document* doc) {
    auto it = std::find_if(fDocs.begin(), fDocs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == fDocs.end()) return false;
    fDocs.erase(it);
    if (fActive == doc) fActive = fDocs.empty() ? nullptr : fDocs.back().get();
    return true;
}

void DocumentList::CloseAll() {
    fDocs.clear();
    fActive = nullptr;
}

// A null argument clears the active document; a document not held by this list is ignored.
void DocumentList::SetActiveDocument(Document* doc) {
    if (!doc || FindDocByID(doc->GetID()) == doc) fActive = doc;
}

}  // namespace host
