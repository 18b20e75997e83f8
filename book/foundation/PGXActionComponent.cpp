#include "book/foundation/PGXActionComponent.h"

#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/FileUtils.h"

namespace {

bool gFontsRegistered = false;
PGXActionComponent::UpdateCheck gUpdateCheck = nullptr;
PGXActionComponent::TreeNodeSelector gTreeNodeSelector = nullptr;

struct FontDef {
    uint32 offset;
    int32 hostFont;
    int16 size;
    int32 style;
};
constexpr FontDef kFonts[] = {{0x00, 265, 11, 0}, {0x01, 265, 11, 0}, {0x02, 265, 22, 1}, {0x03, 260, 14, 1}};

void RegisterFonts() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IInterfaceFontMgr> fonts(session, UseDefaultIID());
    if (!fonts) return;
    const PMLocaleId locale = WLocaleSetting::GetLocale();
    IInterfaceFontMgr::FontInfo info265, info260;
    fonts->GetFontInfo(locale, 265, info265);
    fonts->GetFontInfo(locale, 260, info260);
    for (const FontDef& f : kFonts)
        fonts->RegisterFont(locale, static_cast<int32>(pgx::kLeafcraft.prefix + f.offset),
                            f.hostFont == 265 ? info265.name : info260.name, f.size, f.style);
    gFontsRegistered = true;
}

IDialog* CreateDialog(int32 rsrcID, int32 type, bool f1, bool f2, bool f3) {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session ? session->QueryApplication() : nullptr);
    InterfacePtr<IDialogMgr> mgr(app, host::kDialogMgrIID);
    if (!mgr) return nullptr;
    const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(pgx::kLeafcraft.prefix), kViewRsrcType, rsrcID, true);
    return mgr->CreateNewDialog(spec, type, f1, f2, f3);
}

// The version text, read while the book data suppresses error alerts.
std::optional<std::string> AboutVersionText() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return std::nullopt;
    bookData->SetSuppressErrorAlerts(true);
    std::string version = PGXFileUtils::GetVersionStr(true);
    bookData->SetSuppressErrorAlerts(false);
    return version;
}

// Whether the front document carries the plug-in's stamp (its keywords hold a version text).
bool IsTolvaDocumentFrontmost() { return PGXFileUtils::GetIsTolvaDocumentFrontmost(); }

// The signature self-test of the About action: every script checked against its companion,
// one log entry with all the results, one alert when any failed.
void ValidateScriptUnlocks() {
    std::string text = "\n-- SCRIPT UNLOCK CHECK --";
    bool anyFailed = false;
    for (const char* name : {"dlgscr.jsx", "scr.jsx", "scromni.jsx", "scribl.jsx", "scrres.jsx", "swc.jsx"}) {
        text += std::string("\n") + name + ": ";
        IDFile script;
        const bool failed = PGXFileUtils::GetAndVerifyScriptFile(name, script) != 0;
        text += failed ? "FAIL" : "PASS";
        anyFailed = anyFailed || failed;
    }
    LogMessage(text);
    if (!anyFailed) return;
    PMString message("At least one script failed unlock verification. See log for details.");
    message.SetTranslatable(false);
    PMString title(pgx::kLeafcraft.StringKey("AlertDialogTitleKey"));
    title.SetTranslatable(true);
    PGXDialogs::DoCustomAlert(message, PMString(), PMString(), PMString(), PMString(), 0, title,
                              pgx::kAlertIconWarning);
}

void ShowUploadReminder() { PGXDialogs::DoUploadPDFFromLKFAlert(); }

}  // namespace

const pgx::AboutEdition kLeafcraftAbout{pgx::kLeafcraft, &AboutVersionText};
const pgx::AppObserverEdition kLeafcraftAppObserver{pgx::kLeafcraft, &IsTolvaDocumentFrontmost, &ShowUploadReminder};

PGXActionComponent::PGXActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}

void PGXActionComponent::SetUpdateCheck(UpdateCheck check) { gUpdateCheck = check; }
void PGXActionComponent::SetTreeNodeSelector(TreeNodeSelector selector) { gTreeNodeSelector = selector; }

bool PGXActionComponent::GetFontsRegistered() { return gFontsRegistered; }
void PGXActionComponent::ResetFontsRegisteredForTesting() { gFontsRegistered = false; }

void PGXActionComponent::DoAction(IActiveContext*, ActionID actionID, const void*, IPMUnknown*) {
    if (!gFontsRegistered) RegisterFonts();
    if (actionID == ActionID(kPGXAboutActionID)) {
        DoAbout();
    } else if (actionID == ActionID(kPGXProjectDialogActionID)) {
        DoCreateTemplateDialog();
    }
}

void PGXActionComponent::UpdateActionStates(IActiveContext* ac, ActionStateList& list, const void*, IPMUnknown*) {
    if (!ac) return;
    for (int32 i = 0; i < list.Length(); ++i) {
        if (list.GetNthAction(i) != ActionID(kPGXProjectDialogActionID)) continue;
        InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
        if (bookData && !bookData->GetIsProjectDialogOpen()) list.SetNthActionState(i, kEnabledAction);
    }
}

void PGXActionComponent::DoAbout() {
    const PMString marker("debug_pgx_show_all_dialogs.txt");
    IDFile desktop;
    const bool haveDesktop = PGXFileUtils::GetSpecialFolderIDFile(PGXFileUtils::kDesktopFolder, desktop) == 0;
    const int32 err = haveDesktop ? PGXFileUtils::PGXAppendPath(desktop, marker, false, false) : 0;
    if (!haveDesktop) {
        // No Desktop: no marker.
    } else if (err != 0) {
        LogMessage("PGXAppendPath error in DoAbout() appending \"debug_pgx_show_all_dialogs.txt\". [Err: " +
                   std::to_string(err) + "]");
    } else if (FileUtils::DoesFileExist(desktop)) {
        PGXDialogs::DoShowAllAlerts();
    }
    if (IDialog* dialog = CreateDialog(pgx::kAboutDialogRsrcID, 1, true, true, false)) dialog->Open(nullptr, true);
    if (PGXFileUtils::GetDoValidateScriptUnlocksFlag()) ValidateScriptUnlocks();
}

void PGXActionComponent::DoCreateTemplateDialog() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return;
    bookData->LoadBookData();
    if (!bookData->GetIsBookDataValid()) return;

    UpdateCheckResult update;
    if (gUpdateCheck && gUpdateCheck(update)) {
        if (!update.valid) {
            LogMessage("pgxUH is NOT valid in PGXActionComponent::DoCreateTemplateDialog().");
            return;
        }
        if (update.code != 0) {
            LogMessage("pgxUH.GetIsUserUpdating failed in PGXActionComponent::DoCreateTemplateDialog().");
            if (update.userIsUpdating) {
                PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString("Error:[AC:001]"));
                return;
            }
        }
        // An installer was started, a mandatory update declined or failed, or the end of life.
        if (update.userIsUpdating) return;
        if (update.dataUpdated) {
            bookData->LoadBookData();
            if (!bookData->GetIsBookDataValid()) {
                LogMessage("A new Tolva Data folder was dowmloaded, but the bookData is not valid in "
                           "PGXActionComponent::DoCreateTemplateDialog().");
                return;
            }
        }
    }

    // Usage events, when the update feed enables them: the idle task is installed once per run.
    if (PGXFileUtils::GetDoAnalyticsFlag()) PGXFileUtils::DoStartEventMgrIdleTask();

    IDialog* dialog = CreateDialog(kPGXProjectDialogRsrcID, 2, false, false, false);
    if (!dialog) return;
    bookData->SetProjectDialog(dialog);
    dialog->Open(nullptr, true);
    InterfacePtr<IDialogController> controller(dialog->GetDialogPanel(), host::kDialogControllerIID);
    if (controller && gTreeNodeSelector) gTreeNodeSelector(controller);
}
