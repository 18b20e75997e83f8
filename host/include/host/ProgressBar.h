// The host's progress bar as the plug-ins use it: a title, a task text and a position from a
// range. The headless host records it in the transcript (shown when it opens, every tenth of
// the way, when cancelled and when it closes) and lets the scripted user cancel it: a
// "cancel-progress" step with "at" (percent, default 0) taken when the bar opens makes
// WasCancelled answer true once the bar has reached that position.
#pragma once

#include "host/HostTypes.h"
#include "host/PMString.h"

class BaseProgressBar {
public:
    virtual ~BaseProgressBar();
    BaseProgressBar(const BaseProgressBar&) = delete;
    BaseProgressBar& operator=(const BaseProgressBar&) = delete;

    void SetTaskText(const PMString& text, bool translate = true);
    void SetPosition(int32 position);
    // True once the user has cancelled (ask: the host may ask the user now).
    bool WasCancelled(bool ask = true);
    // The operation gives up; the bar shows it and closes with its owner.
    void Abort();

    int32 GetPosition() const { return fPosition; }
    int32 Percent() const;

protected:
    BaseProgressBar(const PMString& title, int32 min, int32 max);

private:
    void Record(const std::string& what);

    std::string fTitle;
    std::string fTask;
    int32 fMin, fMax;
    int32 fPosition;
    int32 fLastTenth = -1;
    int32 fCancelAt = -1;  // percent; -1: the user does not cancel
    bool fCancelled = false;
    bool fAborted = false;
};

class RangeProgressBar : public BaseProgressBar {
public:
    // The two options are the host's (kept for the callers' sake; the headless host shows
    // every bar the same way).
    RangeProgressBar(const PMString& title, int32 min, int32 max, bool option1 = false, bool option2 = false);
};
