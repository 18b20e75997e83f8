// Panelcraft's registration table: one record per implementation, made in this order before
// the host calls anything. Each record goes to the head of the list, so the host is handed
// them in the reverse order. Implementations whose dialogs join later answer IPMUnknown only.
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/dialogs/PGXCustomWidgetViews.h"
#include "shared/dialogs/PGXProjectDialogCreator.h"
#include "shared/events/PGXProjectObserverIdleTask.h"
#include "shared/plugin/PGXFactoryRecords.h"
#include "wallart/foundation/PGXActionComponent.h"
#include "wallart/plugin/PGXID.h"
#include "wallart/plugin/PGXStartupShutdown.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/products/PGXBooksTreeView.h"
#include "wallart/products/PGXProjectDialogController.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/PGXWallArtRoad.h"
#include "wallart/service/PGXWallArtEvents.h"
#include "wallart/service/PGXWallArtLogIn.h"
#include "wallart/service/PGXWallArtLogInDialog.h"
#include "wallart/service/PGXWallArtUpload.h"

namespace {

// The session data's product list: sizes, materials and prices of the wall-art catalogue.
KVRNWallArtItemDataMgr* MakeItemDataMgr(const std::string& productType) {
    auto* mgr = new KVRNWallArtItemDataMgr(productType);
    if (mgr->IsValid()) return mgr;
    delete mgr;
    return nullptr;
}
void DeleteItemDataMgr(KVRNWallArtItemDataMgr* mgr) { delete mgr; }
[[maybe_unused]] const bool kItemDataMgrMakerSet = (PGXBookData::SetItemDataMgrMaker(&MakeItemDataMgr, &DeleteItemDataMgr), true);

// The project dialog re-selects the project chosen last time once it is open.
void SelectRememberedProject(IDialogController* controller) { PGXProjectDialogController::AutoSelectTreeViewNode(controller); }
[[maybe_unused]] const bool kTreeNodeSelectorSet = (PGXActionComponent::SetTreeNodeSelector(&SelectRememberedProject), true);
// The dialog's log-in button logs in with what the log-in dialog left in the session.
[[maybe_unused]] const bool kLogInSet = (PGXProjectDialogObserver::SetLogInProcedure(&PGXDoLogInWithUserPass), true);

// The Upload button hands the JPEG and its report to the service code.
int32 UploadWallArt(const PGXWallArtUploadRequest& r, PGXUploadOutcome& outcome) {
    return PGXUploadWallArtFiles(PGXMakeWallArtServiceEnv(), r.sessionID, r.jpegFile, r.reportFile,
                                 {r.projectID, r.materialCode, r.sizeCode, r.title}, &outcome);
}
[[maybe_unused]] const bool kWallArtRoadSet = [] {
    PGXWallArtRoad road;
    road.upload = &UploadWallArt;
    road.rememberedLogIn = [](bool& loggedIn) { return PGXDoRememberedLogIn(&loggedIn); };
    road.event = [](const std::string& name, const PGXEventFields& fields) { PGXWallArtEvents::Send(name, fields); };
    PGXSetWallArtRoad(std::move(road));
    return true;
}();

using pgx::Factory;
using pgx::Persistent;

Factory<PGXAboutBoxDialogController> r01(kPGXAboutBoxDialogControllerImpl);
Factory<PGXAboutBoxDialogObserver> r02(kPGXAboutBoxDialogObserverImpl);
Factory<PGXActionComponent> r03(kPGXActionComponentImpl);
Factory<PGXAlertDialogController> r04(kPGXAlertDialogControllerImpl);
Factory<PGXAlertDialogData> r05(kPGXAlertDialogDataImpl);
Factory<PGXAlertDialogObserver> r06(kPGXAlertDialogObserverImpl);
Factory<PGXAppObserver> r07(kPGXAppObserverImpl);
Factory<PGXBookData> r08(kPGXBookDataImplID);
Factory<PGXBooksTreeViewAdapter> r09(kPGXBooksTreeViewAdapterImpl);
Factory<PGXBooksTVWidgetMgr> r10(kPGXBooksTVWidgetMgrImpl);
Persistent<pgx::Editioned<pgx::PGXColorInfoStaticTextWidgetControlView, pgx::kPanelcraft>> r11(kPGXColorInfoStaticTextWidgetControlViewImpl);
Factory<PGXLogInDialogController> r12(kPGXLogInDialogControllerImpl);
Factory<PGXLogInDialogObserver> r13(kPGXLogInDialogObserverImpl);
Factory<PGXProjectObserverIdleTask> r14(kPGXProjectObserverIdleTaskImpl);
Persistent<pgx::Editioned<pgx::PGXPNGPictureWidgetControlView, pgx::kPanelcraft>> r15(kPGXPNGPictureWidgetControlViewImpl);
Factory<PGXProjectDialogController> r16(kPGXProjectDialogControllerImpl);
Factory<pgx::Editioned<pgx::PGXProjectDialogCreator, pgx::kPanelcraft>> r17(kPGXProjectDialogCreatorImpl);
Factory<PGXProjectDialogObserver> r18(kPGXProjectDialogObserverImpl);
Persistent<pgx::Editioned<pgx::PGXPNGRollOverIconButtonWidgetControlView, pgx::kPanelcraft>> r19(kPGXPNGRollOverIconButtonWidgetControlViewImpl);
Factory<PGXStartupShutdown> r20(kPGXStartupShutdownImpl);
Persistent<pgx::Editioned<pgx::PGXColorButtonWidgetControlView, pgx::kPanelcraft>> r21(kPGXColorButtonWidgetControlViewImpl);

}  // namespace
