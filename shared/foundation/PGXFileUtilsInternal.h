// Helpers the PGXFileUtils sources share.
#pragma once

#include <filesystem>
#include <string>

#include "shared/foundation/PGXFoundation.h"
#include "host/IDFile.h"
#include "host/PMString.h"

namespace pgxfu {

// Each test passes an error_code, so a path that cannot be examined reads as false instead of
// throwing.
inline bool Exists(const IDFile& f) {
    std::error_code ec;
    return std::filesystem::exists(f.GetPath(), ec);
}
inline bool IsFolder(const IDFile& f) {
    std::error_code ec;
    return std::filesystem::is_directory(f.GetPath(), ec);
}
inline bool IsFile(const IDFile& f) {
    std::error_code ec;
    return std::filesystem::is_regular_file(f.GetPath(), ec);
}

// "PGXAppendPath error in PGXFileUtils::<function>() appending \"<name>\". [Err: <code>]"
inline void LogAppendError(const char* function, const std::string& name, int code) {
    // The error code is logged as a decimal number after the function and path-part names.
    LogMessage("PGXAppendPath error in PGXFileUtils::" + std::string(function) + "() appending \"" + name +
               "\". [Err: " + std::to_string(code) + "]");
}

}  // namespace pgxfu
