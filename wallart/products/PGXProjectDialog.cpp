/*
 * Keeps the session's book data in step with the project dialog. The observer sets the dialog-open
 * flag on attach and clears it on detach, and the controller clears the stored dialog after the
 * base close. Each step does nothing when the session has no book data.
 */
#include "wallart/products/PGXProjectDialog.h"

#include "wallart/products/IPGXBookData.h"

void PGXProjectDialogController::ClosingDialog() {
    CDialogController::ClosingDialog();
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (bookData) bookData->SetKVRNDialog(nullptr);
}

void PGXProjectDialogObserver::AutoAttach() {
    CDialogObserver::AutoAttach();
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (bookData) bookData->SetIsProjectDialogOpen(true);
}

void PGXProjectDialogObserver::AutoDetach() {
    CDialogObserver::AutoDetach();
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (bookData) bookData->SetIsProjectDialogOpen(false);
}
