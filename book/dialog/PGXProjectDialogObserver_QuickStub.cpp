// Placeholder until the quick preflight routines land.
#include "book/dialog/PGXProjectDialog.h"
#include "host/ScriptArgs.h"

// With uploadMode set, a pages preflight that returns 0 while the script arguments hold a
// page-count mismatch note clears *go; a null go is left alone.
void PGXProjectDialogObserver::DoQuickPreflightPages(bool uploadMode, bool* go) {
    QuickPreflightFindings f;
    bool ok = true;
    if (DoQuickPreflight("pages", f, IDFile()) == 0 && uploadMode &&
        !host::ScriptArgs::Instance().GetUTF8("Tolva_projectAndDocPagecountMismatch").empty())
        ok = false;
    if (go) *go = ok;
}

void PGXProjectDialogObserver::DoQuickPreflightCover(bool, bool* go) {
    QuickPreflightFindings f;
    bool ok = true;
    // A cover preflight that returns 0 while the script result reads "User Cancelled" clears *go.
    if (DoQuickPreflight("cover", f, IDFile()) == 0 && host::ScriptArgs::Instance().GetUTF8("Tolva_scriptResult") == "User Cancelled")
        ok = false;
    if (go) *go = ok;
}
