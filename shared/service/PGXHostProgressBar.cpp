/*
 * Wraps the host's RangeProgressBar (range 0 to 100) behind the PGXProgressBar interface; the
 * factory hands it out as that interface, and each position, cancel and abort call passes straight
 * to the host bar.
 */
#include "shared/service/PGXHostProgressBar.h"

#include "host/PMString.h"
#include "host/ProgressBar.h"

namespace {

// Title and task arrive already translated, so the host string is marked not translatable and
// shown as given.
PMString Shown(const std::string& utf8) {
    PMString s(utf8.c_str());
    s.SetTranslatable(false);
    return s;
}

class HostServiceProgress : public PGXProgressBar {
public:
    HostServiceProgress(const std::string& title, const std::string& task)
        : fBar(Shown(title), 0, 100, true, true) {
        fBar.SetTaskText(Shown(task), false);
    }
    void SetPosition(int32 percent) override { fBar.SetPosition(percent); }
    bool WasCancelled(bool ask) override { return fBar.WasCancelled(ask); }
    void Abort() override { fBar.Abort(); }

private:
    RangeProgressBar fBar;
};

}  // namespace

std::unique_ptr<PGXProgressBar> PGXMakeHostProgressBar(const std::string& title, const std::string& task) {
    return std::make_unique<HostServiceProgress>(title, task);
}
