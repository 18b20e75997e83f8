// The menu actions both plug-ins register (About, the project dialog), parameterised by the
// plug-in's ActionEdition. Each plug-in names its component through PGXActionComponentOf.
#pragma once

#include <optional>
#include <string>

#include "host/Actions.h"
#include "shared/Edition.h"
#include "shared/IPGXSessionData.h"
#include "shared/dialogs/PGXAboutBox.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/dialogs/PGXAppObserver.h"
#include "shared/foundation/PGXMenuActionSteps.h"

class IDialog;
class IDialogController;

namespace pgx {

// The update decision the project action runs before its dialog opens (the update handler);
// false when none can run, and the action goes straight to the dialog.
using ActionUpdateCheck = bool (*)(UpdateCheckResult& result);
// Selects the remembered project right after the project dialog has opened (the dialog's
// controller, interface 1578 of its main panel).
using ActionTreeNodeSelector = void (*)(IDialogController* controller);

// What one plug-in's actions differ in, and the state they keep for the run.
struct ActionEdition {
    const Edition& edition;
    uint32 aboutActionID;
    uint32 projectDialogActionID;
    int32 projectDialogRsrcID;
    const char* showAllAlertsMarker;  // the Desktop marker that makes About show every alert
    void (*showAllAlerts)();
    // Run after the About box has closed; nullptr: nothing.
    void (*afterAbout)();
    void (*updaterUnexpectedError)(PMString errorCode);
    // Hands the open project dialog to the plug-in's session data.
    void (*keepProjectDialog)(IPGXSessionData& data, IDialog* dialog);
    // Tells the user that the projects file could not be read and where it is kept.
    void (*projectsFileUnreadable)(PMString keptAs) = nullptr;
    // Tells the user that the plug-in's data folder could not be made or read: which, and why.
    void (*dataFolderUnusable)(PMString folder, PMString reason) = nullptr;

    // The run's state.
    bool fontsRegistered = false;
    ActionUpdateCheck updateCheck = nullptr;
    ActionTreeNodeSelector treeNodeSelector = nullptr;
};

// The plug-in's session data (interface prefix + 0 on the session), or nothing.
InterfacePtr<IPGXSessionData> QuerySessionData(const Edition& edition);
// The version text, read while the session data suppresses error alerts; nothing without
// session data.
std::optional<std::string> SessionAboutVersionText(const Edition& edition);

class PGXSharedActionComponent : public CActionComponent {
public:
    PGXSharedActionComponent(IPMUnknown* boss, ActionEdition& edition);
    void DoAction(IActiveContext* ac, ActionID actionID, const void* mousePoint = nullptr,
                  IPMUnknown* widget = nullptr) override;
    // The project dialog's action is enabled only while that dialog is not open.
    void UpdateActionStates(IActiveContext* ac, ActionStateList& list, const void* mousePoint = nullptr,
                            IPMUnknown* widget = nullptr) override;

    void DoAbout();
    void DoCreateTemplateDialog();

    using UpdateCheckResult = pgx::UpdateCheckResult;
    using UpdateCheck = ActionUpdateCheck;
    using TreeNodeSelector = ActionTreeNodeSelector;

private:
    ActionEdition& fEdition;
};

// One plug-in's action component: the shared one bound to the plug-in's edition, with the
// run's settings as class functions.
template <ActionEdition& E>
class PGXActionComponentOf : public PGXSharedActionComponent {
public:
    explicit PGXActionComponentOf(IPMUnknown* boss) : PGXSharedActionComponent(boss, E) {}

    static void SetUpdateCheck(UpdateCheck check) { E.updateCheck = check; }
    static void SetTreeNodeSelector(TreeNodeSelector selector) { E.treeNodeSelector = selector; }
    // Whether the plug-in's interface fonts are registered (once per run, at the first action).
    static bool GetFontsRegistered() { return E.fontsRegistered; }
    static void ResetFontsRegisteredForTesting() { E.fontsRegistered = false; }
};

}  // namespace pgx
