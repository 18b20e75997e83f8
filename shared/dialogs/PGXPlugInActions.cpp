/*
 * Shared menu-action steps: register the fonts of kFonts for the UI locale, build a plug-in dialog
 * from its view resource, and enable the project action only when the session's answer says the
 * dialog is closed.
 */
#include "shared/dialogs/PGXPlugInActions.h"

#include "host/Session.h"

namespace pgx {

namespace {

// One font to register: its id offset from the edition prefix, which of the host fonts 265 and 260
// lends its name, its size and its style.
struct FontDef {
    uint32 offset;
    int32 hostFont;
    int16 size;
    int32 style;
};
constexpr FontDef kFonts[] = {{0x00, 265, 11, 0}, {0x01, 265, 11, 0}, {0x02, 265, 22, 1}, {0x03, 260, 14, 1}};

}  // namespace

bool RegisterInterfaceFonts(const Edition& edition) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IInterfaceFontMgr> fonts(session, UseDefaultIID());
    if (!fonts) return false;
    const PMLocaleId locale = WLocaleSetting::GetLocale();
    IInterfaceFontMgr::FontInfo info265, info260;
    fonts->GetFontInfo(locale, 265, info265);
    fonts->GetFontInfo(locale, 260, info260);
    // Each entry takes the name looked up for its host font, and any value other than 265 gets the
    // 260 name. For example, offset 0x02 registers prefix + 2 at size 22, style 1.
    for (const FontDef& f : kFonts)
        fonts->RegisterFont(locale, static_cast<int32>(edition.prefix + f.offset),
                            f.hostFont == 265 ? info265.name : info260.name, f.size, f.style);
    return true;
}

IDialog* CreatePlugInDialog(const Edition& edition, int32 rsrcID, int32 dialogType, bool flag1, bool flag2, bool flag3) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IDialogMgr> mgr(app, host::kDialogMgrIID);
    if (!mgr) return nullptr;
    const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(edition.prefix), kViewRsrcType, rsrcID, true);
    return mgr->CreateNewDialog(spec, dialogType, flag1, flag2, flag3);
}

void EnableProjectActionWhileDialogClosed(IActiveContext* ac, ActionStateList& list, ActionID projectAction,
                                          const std::function<std::optional<bool>()>& dialogOpen) {
    if (!ac) return;
    for (int32 i = 0; i < list.Length(); ++i) {
        if (list.GetNthAction(i) != projectAction) continue;
        // Asked only for matching entries; an empty answer or true leaves the entry as the host
        // set it.
        const std::optional<bool> open = dialogOpen();
        if (open && !*open) list.SetNthActionState(i, kEnabledAction);
    }
}

}  // namespace pgx
