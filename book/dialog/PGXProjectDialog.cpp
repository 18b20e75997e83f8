/*
 * Keeps the session book data told about the project dialog. Closing clears its dialog pointer.
 * Observer attach and detach set and clear the open flag, each after the base class step.
 * AutoSelectTreeViewNode has an empty body here.
 */
#include "book/dialog/PGXProjectDialog.h"

#include "book/data/IPGXBookData.h"

void PGXProjectDialogController::ClosingDialog() {
    CDialogController::ClosingDialog();
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (bookData) bookData->SetProjectDialog(nullptr);
}

void PGXProjectDialogController::AutoSelectTreeViewNode(IDialogController*) {}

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
