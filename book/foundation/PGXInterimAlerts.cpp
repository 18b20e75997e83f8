/*
 * Joins translated keys and an untranslated extra into one message and shows it either as an error
 * alert or as a Yes/No question.
 */
#include "book/foundation/PGXInterimAlerts.h"

#include "host/CAlert.h"
#include "host/PMString.h"

bool PGXInterimAlert(const std::vector<std::string>& keys, const std::string& extra, bool question) {
    std::string text;
    for (const std::string& key : keys) {
        PMString part(key.c_str());
        part.Translate();
        if (!text.empty()) text += "\n\n";
        text += part.GetUTF8String();
    }
    if (!extra.empty()) {
        if (!text.empty()) text += "\n\n";
        text += extra;
    }
    PMString message(text.c_str());
    // The text is already translated, so it must not be translated again.
    message.SetTranslatable(false);
    if (!question) {
        CAlert::ErrorAlert(message);
        return true;
    }
    PMString yes("Yes"), no("No");
    yes.SetTranslatable(false);
    no.SetTranslatable(false);
    // Button 1 is "Yes", so only that answer gives true.
    return CAlert::ModalAlert(message, yes, no, PMString(""), 1, CAlert::kWarningIcon) == 1;
}
