// Session files of headless-host: the settings of a run and the scripted user's steps.
//
// The whole file is checked before anything runs, against the table of steps in
// SessionFile.cpp: every step's "do" and members, their kinds and ranges. A new step is one row
// of that table (and its handling where it is taken).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ScriptedUser.h"

struct SessionFile {
    std::string uiLanguage;  // empty: not set
    std::vector<host::UserStep> steps;
};

// The longest wait a step or --idle-ms may ask for, in ms (a little over 24 days).
constexpr uint64_t kMaxWaitMs = 2147483647;

// What has to be up for a step to be taken: the runner names it when nothing is.
// "" for steps the runner takes itself.
std::string StepNeeds(const std::string& kind);

// Reads a session file; false with a message naming the file, the step and the member of the
// first fault.
bool ReadSessionFile(const std::string& path, SessionFile& out, std::string& err);
bool ParseSessionText(const std::string& json, SessionFile& out, std::string& err);
