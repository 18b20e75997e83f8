// The library's only export: the plug-in object.
#include "host/PlugIn.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {
PlugIn gPlugIn;
}

extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn() { return &gPlugIn; }
