/*
 * Builds the project dialog, modal, from its plug-in's view resource for the UI locale. Returns
 * nullptr when there is no application or dialog manager.
 */
#include "shared/dialogs/PGXProjectDialogCreator.h"

#include "host/Session.h"

namespace pgx {

IDialog* PGXProjectDialogCreator::CreateDialog() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session ? session->QueryApplication() : nullptr);
    if (!app) return nullptr;
    InterfacePtr<IDialogMgr> mgr(app, UseDefaultIID());
    if (!mgr) return nullptr;
    const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(fEdition.prefix), kViewRsrcType, kProjectDialogRsrcID, true);
    const int32 modal = 1;
    return mgr->CreateNewDialog(spec, modal);
}

}  // namespace pgx
