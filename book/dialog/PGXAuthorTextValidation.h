// The author box's text validation: it keeps the last value on an error and never refuses;
// the author rules are checked when the author is committed and before an upload.
#pragma once

#include "host/Widgets.h"

class PGXAuthorTextValidation : public CTextDataValidation {
public:
    explicit PGXAuthorTextValidation(IPMUnknown* boss) : CTextDataValidation(boss) {}
    bool PrepareValidation() override;
    PMString Validate() override;
    // Persistent implementation: nothing of its own to read or write.
    static void ReadWrite(IPMUnknown*, void*, ImplementationID) {}
};
