// The application's open documents. The headless host and each plug-in library carry their
// own copy of this code; the link hook makes every copy use the host's list.
#include <algorithm>
#include <atomic>

#include "host/Document.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"

namespace host {

namespace {
// A function-local static, built on first use. GetAppDocumentList returns it until
// SetAppDocumentList has been called once.
DocumentList& DefaultList() {
    static DocumentList list;
    return list;
}
// gAppListSet, not a null gAppList, records that a list was set. After SetAppDocumentList(nullptr)
// the getter therefore returns null instead of the default list.
std::atomic<DocumentList*> gAppList{nullptr};
std::atomic<bool> gAppListSet{false};

// Runs during static initialization. The boolean is kept only so that the call happens.
[[maybe_unused]] const bool gLinked = RegisterLinkHook(
    "document-list", []() -> void* { return DocumentList::GetAppDocumentList(); },
    [](void* list) { DocumentList::SetAppDocumentList(static_cast<DocumentList*>(list)); });
}  // namespace

// Does nothing without a current session. The event names the document by its file path when it
// has one, otherwise by its name.
void RecordDocumentEvent(const std::string& what, const Document& doc) {
    Session* s = Session::Current();
    if (!s) return;
    std::string where = doc.HasFile() ? doc.GetFile().GetString() : doc.GetNameUTF8();
    s->GetTranscript().Add("document", what + " " + where + " (" + doc.Describe() + ")");
}

DocumentList* DocumentList::GetAppDocumentList() {
    return gAppListSet.load() ? gAppList.load() : &DefaultList();
}

// Returns whichever list was in effect before, the default one included. The pointer is stored
// before the flag, so a reader that sees the flag also sees the pointer.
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

// Tries IDFile equality first, then std::filesystem::equivalent so two spellings of one path
// match. If equivalent fails, for example on a path that no longer exists, that document simply
// does not match.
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

// An already open document is returned without reloading or recording an event. visible can only
// raise it to visible and active, never hide it.
Document* DocumentList::OpenDoc(const IDFile& file, std::string* err, bool visible) {
    if (Document* open = FindDoc(file)) {
        if (visible) {
            open->SetVisible(true);
            fActive = open;
        }
        return open;
    }
    std::unique_ptr<Document> doc = Document::Load(file, err);
    if (!doc) return nullptr;
    doc->SetVisible(visible);
    Document* added = AddDoc(std::move(doc));
    if (added) RecordDocumentEvent(added->IsConverted() ? "opened as converted" : "opened", *added);
    return added;
}

Document* DocumentList::AddDoc(std::unique_ptr<Document> doc) {
    if (!doc) return nullptr;
    // IDs rise with each added document. Only documents with neither a file nor a name use up the
    // untitled counter, giving "Untitled-1", then "Untitled-2".
    doc->fID = fNextID++;
    if (!doc->HasFile() && doc->fName.empty()) doc->fName = "Untitled-" + std::to_string(++fUntitled);
    fDocs.push_back(std::move(doc));
    Document* added = fDocs.back().get();
    if (added->IsVisible()) fActive = added;
    return added;
}

bool DocumentList::SaveDoc(Document* doc, const IDFile& file) {
    // The pointer must belong to this list, or nothing is written.
    if (!doc || FindDocByID(doc->GetID()) != doc) return false;
    const bool ok = file.IsEmpty() ? doc->Save() : doc->SaveAs(file);
    if (ok) RecordDocumentEvent("saved", *doc);
    return ok;
}

bool DocumentList::CloseDoc(Document* doc) {
    auto it = std::find_if(fDocs.begin(), fDocs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == fDocs.end()) return false;
    // The event is recorded while doc is still alive. gone keeps ownership until the function
    // returns.
    RecordDocumentEvent("closed", *doc);
    std::unique_ptr<Document> gone = std::move(*it);
    fDocs.erase(it);
    if (fActive == doc) {
        fActive = nullptr;
        // When the active document closes, the newest remaining visible document takes its place,
        // or none if there is no visible one.
        for (auto r = fDocs.rbegin(); r != fDocs.rend(); ++r) {
            if ((*r)->IsVisible()) {
                fActive = r->get();
                break;
            }
        }
    }
    return true;
}

// Destroys every document without recording close events.
void DocumentList::CloseAll() {
    fDocs.clear();
    fActive = nullptr;
}

// Null clears the active document. A document not in this list is ignored.
void DocumentList::SetActiveDocument(Document* doc) {
    if (!doc) {
        fActive = nullptr;
    } else if (FindDocByID(doc->GetID()) == doc) {
        doc->SetVisible(true);
        fActive = doc;
    }
}

}  // namespace host
