// The About box (resource 'VIEW' 4600): its controller puts the translated About text with the
// version into the text widget; its observer does what the host's dialog observer does.
#pragma once

#include <optional>
#include <string>

#include "host/Dialogs.h"
#include "shared/Edition.h"

namespace pgx {

inline constexpr uint32 kAboutTextWidgetOffset = 0x03;
inline constexpr int32 kAboutDialogRsrcID = 4600;

struct AboutEdition {
    const Edition& edition;
    // The version text, read while the plug-in's error alerts are suppressed; nothing when the
    // plug-in's session data cannot be had.
    std::optional<std::string> (*versionText)();
};

class PGXAboutBoxDialogController : public CDialogController {
public:
    PGXAboutBoxDialogController(IPMUnknown* boss, const AboutEdition& about);
    void InitializeDialogFields(IActiveContext* context) override;
    WidgetID ValidateDialogFields(IActiveContext* context) override;
    void ApplyDialogFields(IActiveContext*, const WidgetID&) override {}

private:
    const AboutEdition& fAbout;
};

class PGXAboutBoxDialogObserver : public CDialogObserver {
public:
    PGXAboutBoxDialogObserver(IPMUnknown* boss, const AboutEdition&) : CDialogObserver(boss) {}
};

}  // namespace pgx
