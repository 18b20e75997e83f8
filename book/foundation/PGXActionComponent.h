// Leafcraft's menu actions (About, the project dialog), the About box and the application
// observer as the book plug-in registers them.
#pragma once

#include "host/Actions.h"
#include "shared/dialogs/PGXAboutBox.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/dialogs/PGXAppObserver.h"
#include "shared/foundation/PGXMenuActionSteps.h"

inline constexpr uint32 kPGXAboutActionID = 0x16F100;
inline constexpr uint32 kPGXProjectDialogActionID = 0x16F101;
inline constexpr int32 kPGXProjectDialogRsrcID = 4900;

class PGXActionComponent : public CActionComponent {
public:
    explicit PGXActionComponent(IPMUnknown* boss);
    void DoAction(IActiveContext* ac, ActionID actionID, const void* mousePoint = nullptr,
                  IPMUnknown* widget = nullptr) override;
    // The project dialog's action is enabled only while that dialog is not open.
    void UpdateActionStates(IActiveContext* ac, ActionStateList& list, const void* mousePoint = nullptr,
                            IPMUnknown* widget = nullptr) override;

    void DoAbout();
    void DoCreateTemplateDialog();

    // The update check the project action runs before its dialog opens (the update handler);
    // false when no check can run. Without one the action goes straight to the dialog.
    using UpdateCheckResult = pgx::UpdateCheckResult;
    using UpdateCheck = bool (*)(UpdateCheckResult& result);
    static void SetUpdateCheck(UpdateCheck check);

    // Selects the projects tree's node right after the project dialog has opened (the
    // dialog's controller, interface 1578 of its main panel).
    using TreeNodeSelector = void (*)(IDialogController* controller);
    static void SetTreeNodeSelector(TreeNodeSelector selector);

    // Whether the plug-in's interface fonts are registered (once per run, at the first action).
    static bool GetFontsRegistered();
    static void ResetFontsRegisteredForTesting();
};

// The book plug-in's editions of the shared dialog classes.
extern const pgx::AboutEdition kLeafcraftAbout;
extern const pgx::AppObserverEdition kLeafcraftAppObserver;

using PGXAlertDialogController = pgx::Editioned<pgx::PGXAlertDialogController, pgx::kLeafcraft>;
using PGXAlertDialogObserver = pgx::Editioned<pgx::PGXAlertDialogObserver, pgx::kLeafcraft>;
using PGXAlertDialogData = pgx::Editioned<pgx::PGXAlertDialogData, pgx::kLeafcraft>;
using PGXAboutBoxDialogController = pgx::Editioned<pgx::PGXAboutBoxDialogController, kLeafcraftAbout>;
using PGXAboutBoxDialogObserver = pgx::Editioned<pgx::PGXAboutBoxDialogObserver, kLeafcraftAbout>;
using PGXAppObserver = pgx::Editioned<pgx::PGXAppObserver, kLeafcraftAppObserver>;
