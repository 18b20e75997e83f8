#include "shared/foundation/PGXTemplateSteps.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/Document.h"
#include "host/FileChooser.h"
#include "shared/PGXPathUtils.h"
#include "shared/foundation/PGXFoundation.h"

namespace pgx {

namespace {

// The longest file name the file systems take, in bytes of UTF-8.
constexpr size_t kMaxFileNameBytes = 255;

// What the roads later put in place of ".indd" after a template's stem, at the longest: the
// book's resized copy "<stem> (resized).indd" and that copy's PDFs, numbered up to 100000,
// "<stem> (resized) 100000.pdf". The book's own PDFs "<stem> <n>.pdf", its ISBN copy and the
// wall-art JPEG "<stem> <n>.jpg" are shorter.
constexpr std::string_view kLongestDerivedTail = " (resized) 100000.pdf";

// The first bytes of utf8, at most max of them, ending on a character boundary.
std::string CutAtCharacter(const std::string& utf8, size_t max) {
    if (utf8.size() <= max) return utf8;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return utf8.substr(0, n);
}

// The part of a template's name a title gives: the characters a file name cannot hold and the
// control characters (U+0000 to U+001F, U+007F) each "_", at most max bytes, no blank at its end.
std::string TitlePart(std::string text, size_t max) {
    RemoveInvalidFileNameChars(text);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    text = CutAtCharacter(text, max);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

PMString ProposedTemplateFileName(const std::string& title, const std::string& suffix, const std::string& fallback) {
    // A long title is shortened so that the names made later from this one fit too; the
    // suffix and extension stay.
    const std::string tail = suffix + ".indd";
    const size_t reserved = suffix.size() + kLongestDerivedTail.size();
    const size_t room = reserved < kMaxFileNameBytes ? kMaxFileNameBytes - reserved : 0;
    std::string name = TitlePart(title, room);
    if (name.empty()) name = TitlePart(fallback, room);
    PMString proposed(name + tail);
    proposed.SetTranslatable(false);
    return proposed;
}

bool ChooseTemplateSaveFile(const PMString& proposedName, const PMString& title, IDFile& fileOut) {
    SDKFileSaveChooser chooser;
    chooser.SetFilename(proposedName);
    chooser.SetTitle(title);
    chooser.ShowDialog();
    if (!chooser.IsChosen()) return false;
    fileOut = chooser.GetIDFile();
    return true;
}

LinkPick PickDocumentToLink(const PMString& title, const std::string& where, IDFile& fileOut,
                            host::Document*& docOut) {
    docOut = nullptr;
    SDKFileOpenChooser chooser;
    chooser.SetTitle(title);
    chooser.ShowDialog();
    if (!chooser.IsChosen()) return LinkPick::kCancelled;
    fileOut = chooser.GetIDFile();
    std::string ext = fileOut.GetPath().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".indd") return LinkPick::kNotINDD;
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    std::string err = "the host has no document list";
    docOut = docs ? docs->OpenDoc(fileOut, &err) : nullptr;
    if (!docOut) {
        LogMessage("The chosen file could not be opened as a document in " + where + ": " + err);
        return LinkPick::kNotADocument;
    }
    return LinkPick::kOpened;
}

bool CloseUnsavedTemplates(int32 docsBefore, const IDFile& file) {
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    if (!docs) return false;
    bool closed = false;
    for (int32 i = docs->GetDocCount() - 1; i >= std::max(docsBefore, 0); --i) {
        host::Document* doc = docs->GetNthDoc(i);
        if (!doc || doc->HasFile()) continue;
        LogMessage("The untitled document \"" + doc->GetNameUTF8() + "\" of a template that was not made is closed.");
        docs->CloseDoc(doc);
        closed = true;
    }
    std::error_code ec;
    return closed && !file.IsEmpty() && !std::filesystem::exists(file.GetPath(), ec);
}

void DeleteMarkerSwatches(host::Document& doc, const std::string& where) {
    std::vector<std::string> used, unused;
    for (const host::Swatch& s : doc.Swatches()) (doc.IsSwatchUsed(s.name) ? used : unused).push_back(s.name);
    for (const auto* list : {&used, &unused}) {
        for (const std::string& name : *list) {
            if (name.find("~!Tolva") == std::string::npos) continue;
            if (!doc.DeleteSwatch(name))
                LogMessage(std::string(list == &used ? "The used" : "The unused") + " swatch named \"" + name +
                           "\" failed to be deleted in " + where + ".");
        }
    }
}

}  // namespace pgx
