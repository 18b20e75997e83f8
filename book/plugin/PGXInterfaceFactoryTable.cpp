// Leafcraft's registration table: one record per implementation, made in this order before
// the host calls anything. Each record goes to the head of the list, so the host is handed
// them in the reverse order.
#include "book/data/PGXBookData.h"
#include "book/dialog/PGXAuthorTextValidation.h"
#include "book/dialog/PGXBooksTreeView.h"
#include "book/dialog/PGXPDFProofDialog.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/PGXActionComponent.h"
#include "book/plugin/PGXID.h"
#include "book/plugin/PGXPendingImpl.h"
#include "book/plugin/PGXStartupShutdown.h"
#include "book/service/PGXBookLogInDialog.h"
#include "shared/dialogs/PGXCustomWidgetViews.h"
#include "shared/dialogs/PGXProjectDialogCreator.h"

#ifdef PGX_HAVE_EVENTS_IDLE_TASK
#include "shared/events/PGXProjectObserverIdleTask.h"
using PGXProjectObserverIdleTaskImpl = PGXProjectObserverIdleTask;
#else
using PGXProjectObserverIdleTaskImpl = PGXProjectObserverIdleTaskPending;
#endif

namespace {

// Plain records are built from the implementation ID alone and sit in an unnamed namespace, so
// nothing outside this file can reach them.
template <class Impl>
using Factory = InterfaceFactory<Impl>;
// Persistent implementations carry their read/write function.
template <class Impl>
struct Persistent : InterfaceFactory<Impl> {
    explicit Persistent(ImplementationID id) : InterfaceFactory<Impl>(id, &Impl::ReadWrite) {}
};

// These are namespace-scope objects in one file, so the language constructs them in the order
// written, starting with r01. Moving a line changes the order in which the host receives the
// records.
Factory<PGXAboutBoxDialogController> r01(kPGXAboutBoxDialogControllerImpl);
Factory<PGXAboutBoxDialogObserver> r02(kPGXAboutBoxDialogObserverImpl);
Factory<PGXActionComponent> r03(kPGXActionComponentImpl);
Factory<PGXAlertDialogController> r04(kPGXAlertDialogControllerImpl);
Factory<PGXAlertDialogData> r05(kPGXAlertDialogDataImpl);
Factory<PGXAlertDialogObserver> r06(kPGXAlertDialogObserverImpl);
Factory<PGXAppObserver> r07(kPGXAppObserverImpl);
Persistent<PGXAuthorTextValidation> r08(kPGXAuthorTextValidationImpl);
Factory<PGXBookData> r09(kPGXBookDataImplID);
Factory<PGXBooksTreeViewAdapter> r10(kPGXBooksTreeViewAdapterImpl);
Factory<PGXBooksTVWidgetMgr> r11(kPGXBooksTVWidgetMgrImpl);
// Shared widget views are registered in their pgx::Editioned form with pgx::kLeafcraft, and as
// Persistent, so each one is streamed through that form's ReadWrite.
Persistent<pgx::Editioned<pgx::PGXColorInfoStaticTextWidgetControlView, pgx::kLeafcraft>> r12(kPGXColorInfoStaticTextWidgetControlViewImpl);
Factory<PGXLogInDialogController> r13(kPGXLogInDialogControllerImpl);
Factory<PGXLogInDialogObserver> r14(kPGXLogInDialogObserverImpl);
// The class behind this record follows PGX_HAVE_EVENTS_IDLE_TASK through the alias chosen above,
// while its ID stays the same in both builds.
Factory<PGXProjectObserverIdleTaskImpl> r15(kPGXProjectObserverIdleTaskImpl);
Factory<PGXPDFProofDialogController> r16(kPGXPDFProofDialogControllerImpl);
Factory<PGXPDFProofDialogObserver> r17(kPGXPDFProofDialogObserverImpl);
Persistent<pgx::Editioned<pgx::PGXPNGPictureWidgetControlView, pgx::kLeafcraft>> r18(kPGXPNGPictureWidgetControlViewImpl);
Factory<PGXProjectDialogController> r19(kPGXProjectDialogControllerImpl);
Factory<pgx::Editioned<pgx::PGXProjectDialogCreator, pgx::kLeafcraft>> r20(kPGXProjectDialogCreatorImpl);
Factory<PGXProjectDialogObserver> r21(kPGXProjectDialogObserverImpl);
Persistent<pgx::Editioned<pgx::PGXPNGRollOverIconButtonWidgetControlView, pgx::kLeafcraft>> r22(kPGXPNGRollOverIconButtonWidgetControlViewImpl);
Factory<PGXStartupShutdown> r23(kPGXStartupShutdownImpl);
Persistent<pgx::Editioned<pgx::PGXColorButtonWidgetControlView, pgx::kLeafcraft>> r24(kPGXColorButtonWidgetControlViewImpl);

}  // namespace
