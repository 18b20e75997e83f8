/*
 * Maps the alert API onto the current session's ShowAlert. Each text is translated when marked
 * translatable, and empty buttons are dropped, so a ModalAlert with two empty buttons offers one.
 * With no session, nothing is shown and the default button number comes back. The three fixed
 * alerts offer a single OK, with button 1 as the default.
 */
#include "host/CAlert.h"

#include "host/HostSession.h"

namespace {

std::string Shown(PMString s) {
    if (s.IsTranslatable()) s.Translate();
    return s.GetUTF8String();
}

const char* IconName(int16 icon) {
    switch (icon) {
        case CAlert::kInformationIcon: return "information";
        case CAlert::kWarningIcon: return "warning";
        case CAlert::kErrorIcon: return "error";
        // Any icon ID outside the three known ones is shown as a plain alert.
        default: return "alert";
    }
}

int16 Show(int16 icon, const PMString& message, const std::vector<PMString>& buttons, int16 def) {
    host::Session* s = host::Session::Current();
    if (!s) return def;
    std::vector<std::string> texts;
    for (const auto& b : buttons)
        if (!b.IsEmpty()) texts.push_back(Shown(b));
    return static_cast<int16>(s->ShowAlert(IconName(icon), Shown(message), texts, def));
}

}  // namespace

int16 CAlert::ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                         const PMString& button3, int16 defaultButton, int16 iconID) {
    return Show(iconID, message, {button1, button2, button3}, defaultButton);
}

void CAlert::InformationAlert(const PMString& message) { Show(kInformationIcon, message, {PMString("OK")}, 1); }
void CAlert::WarningAlert(const PMString& message) { Show(kWarningIcon, message, {PMString("OK")}, 1); }
void CAlert::ErrorAlert(const PMString& message) { Show(kErrorIcon, message, {PMString("OK")}, 1); }
