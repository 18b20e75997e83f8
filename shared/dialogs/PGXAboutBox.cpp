/*
 * The controller fills the About text when the dialog opens; validation defers to the base class
 * and applying changes nothing.
 */
#include "shared/dialogs/PGXAboutBox.h"

namespace pgx {

PGXAboutBoxDialogController::PGXAboutBoxDialogController(IPMUnknown* boss, const AboutEdition& about)
    : CDialogController(boss), fAbout(about) {}

void PGXAboutBoxDialogController::InitializeDialogFields(IActiveContext* context) {
    CDialogController::InitializeDialogFields(context);
    // With no version callback, or none returned, the text widget keeps the text from the
    // resource.
    const std::optional<std::string> version = fAbout.versionText ? fAbout.versionText() : std::nullopt;
    if (!version) return;
    PMString text(fAbout.edition.StringKey("PGX_AboutBox_VerAndCopyright_StringKey"));
    text.Translate();
    PMString v(*version);
    v.SetTranslatable(false);
    text.ReplaceStringParameters({v});
    text.SetTranslatable(false);
    // The widget's ID is the edition's prefix plus kAboutTextWidgetOffset.
    SetTextControlData(WidgetID(fAbout.edition.prefix + kAboutTextWidgetOffset), text, nullptr, true, true);
}

WidgetID PGXAboutBoxDialogController::ValidateDialogFields(IActiveContext* context) {
    return CDialogController::ValidateDialogFields(context);
}

}  // namespace pgx
