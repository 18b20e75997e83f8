// The update handler's environment (shared); the book plug-in defines its default in
// book/service/PGXUpdateEnv.cpp.
#pragma once

#include "shared/update/PGXUpdateEnv.h"
