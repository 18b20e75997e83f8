/*
 * Author box validation: preparation turns on restoring the last value on error, and Validate
 * always answers an empty message.
 */
#include "book/dialog/PGXAuthorTextValidation.h"

bool PGXAuthorTextValidation::PrepareValidation() {
    SetRestoreLastValueOnError(true);
    return true;
}

PMString PGXAuthorTextValidation::Validate() {
    InterfacePtr<ITextControlData> text(this, host::kTextControlDataIID);
    if (text) (void)text->GetString();
    return PMString();
}
