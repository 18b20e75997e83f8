#include "shared/foundation/PGXTemplateSteps.h"

#include <algorithm>
#include <vector>

#include "host/Document.h"
#include "host/FileChooser.h"
#include "shared/PGXPathUtils.h"
#include "shared/foundation/PGXFoundation.h"

namespace pgx {

PMString ProposedTemplateFileName(const std::string& title, const std::string& suffix, const std::string& fallback) {
    std::string name = title;
    RemoveInvalidFileNameChars(name);
    if (name.empty()) name = fallback;
    PMString proposed(name + suffix + ".indd");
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
