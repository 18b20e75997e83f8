// Session files of headless-host: the settings of a run and the scripted user's steps.
#pragma once

#include <string>
#include <vector>

#include "host/ScriptedUser.h"

struct SessionFile {
    std::string uiLanguage;  // empty: not set
    std::vector<host::UserStep> steps;
};

// Reads a session file; false with a message naming the place of the first fault.
bool ReadSessionFile(const std::string& path, SessionFile& out, std::string& err);
bool ParseSessionText(const std::string& json, SessionFile& out, std::string& err);
