// Stand-ins for implementations whose own code is not built into this library yet, so that
// the registration table is complete. Each answers only IPMUnknown until its dialog lands;
// the resources map none of their interfaces except where a typed stand-in below says so.
#pragma once

#include "host/Actions.h"
#include "host/IdleTask.h"
#include "host/ObjectModel.h"
#include "shared/plugin/PGXPendingImpl.h"

using PGXAboutBoxDialogControllerPending = PGXPendingImpl<0x01>;
using PGXAboutBoxDialogObserverPending = PGXPendingImpl<0x02>;
using PGXPNGPictureWidgetControlViewPending = PGXPendingImpl<0x03>;
using PGXPNGRollOverIconButtonWidgetControlViewPending = PGXPendingImpl<0x0C>;
using PGXLogInDialogControllerPending = PGXPendingImpl<0x14>;
using PGXLogInDialogObserverPending = PGXPendingImpl<0x15>;
using PGXBooksTreeViewAdapterPending = PGXPendingImpl<0x16>;
using PGXBooksTVWidgetMgrPending = PGXPendingImpl<0x17>;
using PGXProjectDialogControllerPending = PGXPendingImpl<0x18>;
using PGXProjectDialogObserverPending = PGXPendingImpl<0x19>;
using PGXProjectDialogCreatorPending = PGXPendingImpl<0x1A>;
using PGXColorButtonWidgetControlViewPending = PGXPendingImpl<0x1C>;
using PGXPDFProofDialogObserverPending = PGXPendingImpl<0x1D>;
using PGXPDFProofDialogControllerPending = PGXPendingImpl<0x1E>;
using PGXAuthorTextValidationPending = PGXPendingImpl<0x1F>;
using PGXAppObserverPending = PGXPendingImpl<0x20>;
using PGXAlertDialogControllerPending = PGXPendingImpl<0x21>;
using PGXAlertDialogObserverPending = PGXPendingImpl<0x22>;
using PGXAlertDialogDataPending = PGXPendingImpl<0x23>;
using PGXColorInfoStaticTextWidgetControlViewPending = PGXPendingImpl<0x24>;

// The menu actions' component: the actions are offered and do nothing until their dialogs land.
class PGXActionComponentPending : public CActionComponent {
public:
    explicit PGXActionComponentPending(IPMUnknown* boss) : CActionComponent(boss) {}
    void DoAction(IActiveContext*, ActionID, const void*, IPMUnknown*) override {}
};

// The usage-event idle task: ends at its first run until the usage events land.
class PGXProjectObserverIdleTaskPending : public CIdleTask {
public:
    explicit PGXProjectObserverIdleTaskPending(IPMUnknown* boss) : CIdleTask(boss) {}
    uint32 RunTask(uint32, IdleTimer*) override { return kEndOfTime; }
};
