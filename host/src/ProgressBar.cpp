/*
 * Provides progress bars that draw nothing and instead log each change as a transcript line of
 * title, task, percent and event. The constructor checks the current session's scripted user for a
 * cancel-progress step, whose at argument sets the percent at which WasCancelled starts reporting
 * true.
 */
#include "host/ProgressBar.h"

#include <cstdlib>

#include "host/HostSession.h"

namespace {

std::string Shown(PMString s, bool translate) {
    if (translate && s.IsTranslatable()) s.Translate();
    return s.GetUTF8String();
}

}  // namespace

BaseProgressBar::BaseProgressBar(const PMString& title, int32 min, int32 max)
    : fTitle(Shown(title, true)), fMin(min), fMax(max > min ? max : min + 1), fPosition(min) {
    if (host::Session* s = host::Session::Current()) {
        if (auto step = s->User().TakeIf({"cancel-progress"})) fCancelAt = std::atoi(step->Arg("at", "0").c_str());
    }
    Record("open");
}

BaseProgressBar::~BaseProgressBar() { Record(fAborted ? "closed after abort" : "closed"); }

// Example: min 0, max 200 and position 50 give 25.
int32 BaseProgressBar::Percent() const {
    return static_cast<int32>(static_cast<int64>(fPosition - fMin) * 100 / (fMax - fMin));
}

void BaseProgressBar::Record(const std::string& what) {
    host::Session* s = host::Session::Current();
    if (!s) return;
    s->GetTranscript().Add("progress", fTitle + " | " + fTask + " | " + std::to_string(Percent()) + "% | " + what);
}

void BaseProgressBar::SetTaskText(const PMString& text, bool translate) {
    fTask = Shown(text, translate);
    Record("task");
}

void BaseProgressBar::SetPosition(int32 position) {
    fPosition = position < fMin ? fMin : (position > fMax ? fMax : position);
    // A position line is logged only when the percent enters a new tenth, so there is at most one
    // line per 10-percent step rather than one per call.
    const int32 tenth = Percent() / 10;
    if (tenth != fLastTenth) {
        fLastTenth = tenth;
        Record("position");
    }
}

bool BaseProgressBar::WasCancelled(bool) {
    // A negative threshold never cancels. Once cancelled, the bar keeps answering true and logs
    // the cancellation only once.
    if (!fCancelled && fCancelAt >= 0 && Percent() >= fCancelAt) {
        fCancelled = true;
        Record("cancelled by the user");
    }
    return fCancelled;
}

void BaseProgressBar::Abort() { fAborted = true; }

RangeProgressBar::RangeProgressBar(const PMString& title, int32 min, int32 max, bool, bool)
    : BaseProgressBar(title, min, max) {}
