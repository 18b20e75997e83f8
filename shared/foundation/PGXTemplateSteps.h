// Steps both project dialogs take when they build, link or open a project's document: the
// save chooser with the proposed template name, the open chooser of a document to link with
// its extension check, and the removal of the template script's marker swatches. Alerts stay
// with each plug-in's dialog; these steps say what happened.
#pragma once

#include <string>

#include "host/IDFile.h"
#include "host/PMString.h"

namespace host {
class Document;
}

namespace pgx {

// The name a save chooser proposes for a new template: the title with the characters a file
// name cannot hold and the control characters replaced and no blanks at its end, the suffix
// and ".indd". A title that leaves nothing (empty, only blanks) takes fallback instead. It is
// cut (on a character boundary) so that this name, and every name a road later makes from it
// (PDFs, JPEG, resized copy), fits in 255 bytes of UTF-8. The title itself stays as typed.
PMString ProposedTemplateFileName(const std::string& title, const std::string& suffix,
                                  const std::string& fallback = std::string());

// Shows the host's save chooser with the proposed name and the title (translated by the
// chooser when it is translatable). False when the user dismissed it.
bool ChooseTemplateSaveFile(const PMString& proposedName, const PMString& title, IDFile& fileOut);

enum class LinkPick {
    kCancelled,     // the user dismissed the open chooser
    kNotINDD,       // the chosen file's extension is not "indd" (any case)
    kNotADocument,  // the file has the extension but the host cannot open it as a document
    kOpened,        // the document is open (or was already) and in front
};
// Shows the host's open chooser and opens the chosen ".indd" file as a document. fileOut is
// the chosen file (also when it was refused); docOut the document when kOpened. A file that
// cannot be opened is logged with the caller's name (where).
LinkPick PickDocumentToLink(const PMString& title, const std::string& where, IDFile& fileOut,
                            host::Document*& docOut);

// After a template script that failed: closes the documents opened since there were
// docsBefore that have no file (the untitled template whose save failed). True when one was
// closed and file is not on disk, that is when the template could not be written there.
bool CloseUnsavedTemplates(int32 docsBefore, const IDFile& file);

// Deletes every swatch whose name holds "~!Tolva", the used ones first, then the unused
// ones, each list in its order. A deletion that fails is logged ("The used swatch named ..."
// / "The unused swatch named ... failed to be deleted in <where>.") and the rest go on.
void DeleteMarkerSwatches(host::Document& doc, const std::string& where);

}  // namespace pgx
