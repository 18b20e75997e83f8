// The host's cancellable progress bar (range 0 to 100, its cancel button shown) behind the
// service client's progress interface; title and task are texts already translated.
#pragma once

#include <memory>
#include <string>

#include "shared/service/PGXServiceEnv.h"

std::unique_ptr<PGXProgressBar> PGXMakeHostProgressBar(const std::string& title, const std::string& task);
