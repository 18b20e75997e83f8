// Finding open documents, for either plug-in.
#include "host/Document.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"

// Returns null when the application has no document list (logged); otherwise whatever FindDoc
// gives for the file.
host::Document* PGXSharedFileUtils::GetDocFromIDFile(const IDFile& file) {
    host::DocumentList* docList = host::DocumentList::GetAppDocumentList();
    if (!docList) {
        LogMessage("docList is nil. [PGXFileUtils::GetDocFromIDFile()]");
        return nullptr;
    }
    return docList->FindDoc(file);
}

bool PGXSharedFileUtils::IsNamedDocOpenedAsConverted(const PMString& docName) {
    host::DocumentList* docList = host::DocumentList::GetAppDocumentList();
    if (!docList) {
        LogMessage("docList is nil. [PGXFileUtils::IsNamedDocOpenedAsConverted()]");
        return false;
    }
    // Null entries are skipped; a match needs both the converted flag and an equal name.
    for (int32 i = 0; i < docList->GetDocCount(); ++i) {
        host::Document* doc = docList->GetNthDoc(i);
        if (doc && doc->IsConverted() && doc->GetName().IsEqual(docName)) return true;
    }
    return false;
}
