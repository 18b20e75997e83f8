/*
 * Keeps the session book data's proof-accepted flag in step with the proof dialog. Opening and
 * cancelling clear the flag, and a change from the OK button sets it. Each step does nothing when
 * the session has no book data.
 */
#include "book/dialog/PGXPDFProofDialog.h"

#include "book/data/IPGXBookData.h"

namespace {
void SetAccepted(bool accepted) {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (bookData) bookData->SetPDFProofAccepted(accepted);
}
}  // namespace

void PGXPDFProofDialogController::InitializeDialogFields(IActiveContext* context) {
    CDialogController::InitializeDialogFields(context);
    SetAccepted(false);
}

void PGXPDFProofDialogController::UserCancelled() { SetAccepted(false); }

void PGXPDFProofDialogObserver::Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol,
                                       void* changedBy) {
    CDialogObserver::Update(theChange, theSubject, protocol, changedBy);
    InterfacePtr<IControlView> view(theSubject, host::kControlViewIID);
    // The base observer handles the change first; only the OK button's widget sets the flag.
    if (view && view->GetWidgetID() == WidgetID(host::kOKButtonWidgetID)) SetAccepted(true);
}
