// What the book foundation tests share: the plug-in's folder in a temporary home, and the
// messages of its log (without time stamp and version).
#pragma once

#include "support/PlugInLog.h"

namespace foundationtest {

inline constexpr char kPlugIn[] = "Leafcraft";
inline constexpr auto SupportFolder = &testsupport::SupportFolderOf<kPlugIn>;
inline constexpr auto LogMessages = &testsupport::LogMessagesOf<kPlugIn>;

}  // namespace foundationtest
