// The host's standard alerts. Each one is recorded in the session's transcript and answered
// by the scripted user (or with its default button when no answer is scripted).
#pragma once

#include "host/PMString.h"

class CAlert {
public:
    // Icons of the standard alerts.
    enum { kNoIcon = 0, kInformationIcon = 1, kWarningIcon = 2, kErrorIcon = 3 };

    // Shows message with up to three buttons (empty texts are left out); answers the number
    // (1 to 3) of the button pressed. Translatable texts are translated first.
    static int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                            const PMString& button3, int16 defaultButton, int16 iconID);
    static void InformationAlert(const PMString& message);
    static void WarningAlert(const PMString& message);
    static void ErrorAlert(const PMString& message);
};
