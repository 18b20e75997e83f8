// The wall-art project dialog's controller and observer, as far as the menu action relies on
// them: the observer keeps the session data's dialog-open flag while it is attached, and the
// controller lets go of the stored dialog when it closes. The dialog's workflow joins them later.
#pragma once

#include "host/Dialogs.h"

class PGXProjectDialogController : public CDialogController {
public:
    explicit PGXProjectDialogController(IPMUnknown* boss) : CDialogController(boss) {}
    void ClosingDialog() override;
};

class PGXProjectDialogObserver : public CDialogObserver {
public:
    explicit PGXProjectDialogObserver(IPMUnknown* boss) : CDialogObserver(boss) {}
    void AutoAttach() override;
    void AutoDetach() override;
};
