// The host's document: pages with their items, bleed, margins, swatches, labels, metadata.
#include "host/Document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

namespace {
// These are the swatches each new document starts with, and DeleteSwatch refuses them.
constexpr const char* kBuiltIn[] = {"None", "Registration", "Paper", "Black"};

// Keeps at most four significant digits: 612 gives "612", and 595.2756 gives "595.3".
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}
}  // namespace

bool IsBuiltInSwatch(const std::string& name) {
    return std::find(std::begin(kBuiltIn), std::end(kBuiltIn), name) != std::end(kBuiltIn);
}

Document::Document() : fMeta(std::make_unique<MetaData>()) {}
Document::~Document() = default;

// The size is set before SetPageCount so the new pages take it; a count below 1 still yields one
// page.
std::unique_ptr<Document> Document::MakeNew(double width, double height, int32 pageCount) {
    auto doc = std::make_unique<Document>();
    doc->fPageWidth = width;
    doc->fPageHeight = height;
    doc->SetPageCount(pageCount);
    doc->fSwatches = {Swatch("None", "CMYK", {}), Swatch("Registration", "CMYK", {100, 100, 100, 100}),
                      Swatch("Paper", "CMYK", {0, 0, 0, 0}), Swatch("Black", "CMYK", {0, 0, 0, 100})};
    return doc;
}

PMString Document::GetName() const {
    PMString s;
    s.SetUTF8String(GetNameUTF8());
    return s;
}

// A document with a file is named by the file's name without its directory; one without a file
// uses fName.
std::string Document::GetNameUTF8() const {
    if (!fFile.IsEmpty()) return fFile.GetPath().filename().string();
    return fName;
}

void Document::SetPageSize(double width, double height) {
    fPageWidth = width;
    fPageHeight = height;
    for (Page& p : fPages) {
        p.width = width;
        p.height = height;
    }
}

// resize keeps existing pages and their items, and only added pages get the current size and no
// items. Shrinking drops trailing pages along with their items.
void Document::SetPageCount(int32 count) {
    if (count < 1) count = 1;
    fPages.resize(static_cast<std::size_t>(count), Page{fPageWidth, fPageHeight, {}});
}

// Empty names and names already present, built-ins included, are refused.
bool Document::AddSwatch(const Swatch& s) {
    if (s.name.empty() || FindSwatch(s.name)) return false;
    fSwatches.push_back(s);
    return true;
}

const Swatch* Document::FindSwatch(const std::string& name) const {
    for (const Swatch& s : fSwatches)
        if (s.name == name) return &s;
    return nullptr;
}

bool Document::IsSwatchUsed(const std::string& name) const {
    for (const Page& p : fPages)
        for (const PageItem& it : p.items)
            if (it.fill == name || it.stroke == name) return true;
    return false;
}

// Page items that used the deleted swatch keep their place, with the fill or stroke cleared to an
// empty name.
bool Document::DeleteSwatch(const std::string& name) {
    if (IsBuiltInSwatch(name)) return false;
    auto it = std::find_if(fSwatches.begin(), fSwatches.end(), [&](const Swatch& s) { return s.name == name; });
    if (it == fSwatches.end()) return false;
    fSwatches.erase(it);
    for (Page& p : fPages) {
        for (PageItem& item : p.items) {
            if (item.fill == name) item.fill.clear();
            if (item.stroke == name) item.stroke.clear();
        }
    }
    return true;
}

// Keywords live in the metadata as the Dublin Core "subject" array. Without metadata, reads are
// empty and writes are dropped.
std::vector<std::string> Document::GetKeywords() const {
    return fMeta ? fMeta->GetArray(kDublinCoreNamespace, "subject") : std::vector<std::string>{};
}

void Document::SetKeywords(std::vector<std::string> words) {
    if (fMeta) fMeta->SetArray(kDublinCoreNamespace, "subject", std::move(words));
}

// E.g. two 612 by 792 pages give "612 x 792 pt, 2 pages"; with no pages only the count appears, as
// "0 pages".
std::string Document::Describe() const {
    std::string text;
    if (!fPages.empty()) text = Number(fPages.front().width) + " x " + Number(fPages.front().height) + " pt, ";
    return text + PageCountText(fPages.size());
}

std::string PageCountText(size_t count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); }

}  // namespace host
