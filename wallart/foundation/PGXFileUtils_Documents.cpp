// The wall-art plug-in's questions about the host's documents: the front document's file and
// page size, its JPEG output folder, opening a linked file and bringing a document to the front.
#include "host/Document.h"
#include "host/FileUtils.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {

// Null when the host has no document list or no front document; every caller below checks for
// null.
host::Document* FrontDocument() {
    host::DocumentList* docList = host::DocumentList::GetAppDocumentList();
    return docList ? docList->GetFrontDocument() : nullptr;
}

}  // namespace

// On failure, fileOut is left as it was, and an unsaved document returns 1 without a log line.
int32 PGXFileUtils::GetIDFileFromActiveDocument(IDFile& fileOut) {
    host::Document* doc = FrontDocument();
    if (!doc) {
        LogMessage("No front document in PGXFileUtils::GetIDFileFromActiveDocument()");
        return 1;
    }
    if (!doc->HasFile()) return 1;
    fileOut = doc->GetFile();
    return 0;
}

int32 PGXFileUtils::GetActiveDocIDFile(IDFile& fileOut) {
    // Cleared first, so that every failure leaves an empty file behind.
    fileOut = IDFile();
    host::Document* doc = FrontDocument();
    if (!doc) {
        LogMessage("No front document in PGXFileUtils::GetActiveDocPageSize()?");
        return 1;
    }
    // A document that was never saved has no file on disk.
    if (!doc->HasFile()) {
        LogMessage("Front document has no saved file on disk in PGXFileUtils::GetActiveDocPageSize()");
        return 1;
    }
    fileOut = doc->GetFile();
    return 0;
}

bool PGXFileUtils::GetActiveDocPageSize(double& width, double& height) {
    // Zeroed first, so that both failure paths report 0 by 0.
    width = 0;
    height = 0;
    host::Document* doc = FrontDocument();
    if (!doc) {
        LogMessage("No front document in PGXFileUtils::GetActiveDocPageSize()");
        return false;
    }
    if (doc->Pages().empty()) {
        LogMessage("theGeometry is nil in PGXFileUtils::GetActiveDocPageSize().");
        return false;
    }
    // Only the first page counts; bleed and slug are outside it.
    const host::Page& first = doc->Pages().front();
    width = first.width;
    height = first.height;
    return true;
}

// Example: a front document saved as /Work/Poster.indd gives /Work/Tolva JPEGs For Upload. It is
// created when missing, and folderOut is set only on success.
int32 PGXFileUtils::CreateJPEGOutputFolderForActiveDocument(IDFile& folderOut) {
    host::Document* doc = FrontDocument();
    if (!doc) {
        LogMessage("No front document in PGXFileUtils::CreateJPEGOutputFolderForActiveDocument()");
        return 1;
    }
    IDFile folder;
    if (!doc->HasFile() || !FileUtils::GetParentDirectory(doc->GetFile(), folder)) {
        LogMessage("Failed to get parent directory of frontmost document in "
                   "PGXFileUtils::CreateJPEGOutputFolderForActiveDocument()");
        return 1;
    }
    // PGXAppendPath changes folder in place; a non-zero code is logged and the function returns 1.
    const int32 code = PGXAppendPath(folder, PMString("Tolva JPEGs For Upload"), false, false);
    if (code != 0) {
        LogMessage("PGXAppendPath failed in PGXFileUtils::CreateJPEGOutputFolderForActiveDocument(). [Error: " +
                   std::to_string(code) + "}");
        return 1;
    }
    if (FileUtils::CreateFolderIfNeeded(folder, true) != kSuccess) {
        LogMessage("JPEG output folder creation failed in  PGXFileUtils::CreateJPEGOutputFolderForActiveDocument().");
        return 1;
    }
    folderOut = folder;
    return 0;
}

int32 PGXFileUtils::OpenINDDFileIfNeeded(const IDFile& file, host::Document*& docOut) {
    docOut = nullptr;
    // A document that is already open is returned as it is, without opening the file again.
    if (host::Document* open = GetDocFromIDFile(file)) {
        docOut = open;
        return 0;
    }
    host::DocumentList* docList = host::DocumentList::GetAppDocumentList();
    if (!docList) {
        LogMessage("docList is nil in PGXFileUtils::OpenINDDFileIfNeeded().");
        return 1;
    }
    std::string error;
    host::Document* opened = docList->OpenDoc(file, &error, true);
    if (!opened) {
        LogMessage("Open failed in PGXFileUtils::OpenINDDFileIfNeeded().");
        return 1;
    }
    // Checks that the opened document is found in the list under its own ID before handing it out;
    // docOut stays null on every failure.
    if (docList->FindDocByID(opened->GetID()) != opened) {
        LogMessage("FindDocByDataBase() failed in PGXFileUtils::OpenINDDFileIfNeeded().");
        return 1;
    }
    docOut = opened;
    return 0;
}

int32 PGXFileUtils::BringDocToFront(host::Document* doc) {
    host::DocumentList* docList = host::DocumentList::GetAppDocumentList();
    // A null doc, a missing list, or a doc that is already in front all return 0 without any
    // change.
    if (!doc || !docList || doc == docList->GetFrontDocument()) return 0;
    docList->SetActiveDocument(doc);
    return 0;
}

std::string PGXFileUtils::GetWallArtHelpURL() {
    // The function pointer is tested before it is called, so an unbound accessor gives an empty
    // link rather than a call through null.
    if (!pgx::Foundation().hasSessionData || !pgx::Foundation().hasSessionData()) return {};
    if (std::string link = HelpURLOverride(); !link.empty()) return link;
    return GetCachedFeedValue({"GetWallArtHelpURL", true, "HelpUrlsWallArt", nullptr, false, nullptr, false});
}
