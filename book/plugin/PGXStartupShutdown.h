// Leafcraft's start-up and shut-down service (the steps are in PGXStartupShutdown.cpp).
#pragma once

#include "shared/plugin/PGXStartupShutdown.h"
