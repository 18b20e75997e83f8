// The book plug-in's update handler is the shared one with the book plug-in's environment
// (PGXUpdateEnv::Default, book/service/PGXUpdateEnv.cpp).
#pragma once

#include "shared/update/PGXUpdateHandler.h"
