// What both plug-ins' menu actions do alike: register the plug-in's four interface fonts (once
// per run, at the first action) and make one of the plug-in's dialogs from its 'VIEW' resource.
#pragma once

#include "host/Dialogs.h"
#include "shared/Edition.h"

namespace pgx {

// Registers the fonts prefix + 0 to + 3 for the UI locale, named after the host's interface
// fonts 265 and 260. False when the session has no interface-font table (nothing registered).
bool RegisterInterfaceFonts(const Edition& edition);

// The dialog of the plug-in's resource for the UI locale; nullptr when the application, its
// dialog manager or the dialog is missing.
IDialog* CreatePlugInDialog(const Edition& edition, int32 rsrcID, int32 dialogType, bool flag1, bool flag2, bool flag3);

}  // namespace pgx
