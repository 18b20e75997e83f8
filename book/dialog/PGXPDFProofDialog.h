// The PDF proof dialog (resource 'VIEW' 5000): the book data's proof-accepted flag is the one
// answer it gives; OK sets it, opening and cancelling clear it.
#pragma once

#include "host/Dialogs.h"

class PGXPDFProofDialogController : public CDialogController {
public:
    explicit PGXPDFProofDialogController(IPMUnknown* boss) : CDialogController(boss) {}
    void InitializeDialogFields(IActiveContext* context) override;
    void UserCancelled() override;
};

class PGXPDFProofDialogObserver : public CDialogObserver {
public:
    explicit PGXPDFProofDialogObserver(IPMUnknown* boss) : CDialogObserver(boss) {}
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;
};
