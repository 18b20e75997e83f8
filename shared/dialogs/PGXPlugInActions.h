// What both plug-ins' menu actions do alike: register the plug-in's four interface fonts (once
// per run, at the first action) and make one of the plug-in's dialogs from its 'VIEW' resource.
#pragma once

#include <functional>
#include <optional>

#include "host/Actions.h"
#include "host/Dialogs.h"
#include "shared/Edition.h"

namespace pgx {

// Registers the fonts prefix + 0 to + 3 for the UI locale, named after the host's interface
// fonts 265 and 260. False when the session has no interface-font table (nothing registered).
bool RegisterInterfaceFonts(const Edition& edition);

// The dialog of the plug-in's resource for the UI locale; nullptr when the application, its
// dialog manager or the dialog is missing.
IDialog* CreatePlugInDialog(const Edition& edition, int32 rsrcID, int32 dialogType, bool flag1, bool flag2, bool flag3);

// The project action's entries of the list are enabled while the project dialog is not open
// (dialogOpen answers nothing without session data: the entry stays as the host gave it).
// Nothing happens without an active context.
void EnableProjectActionWhileDialogClosed(IActiveContext* ac, ActionStateList& list, ActionID projectAction,
                                          const std::function<std::optional<bool>()>& dialogOpen);

}  // namespace pgx
