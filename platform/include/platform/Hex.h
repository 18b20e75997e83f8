// Bytes as lower-case hexadecimal text and back.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Two lower-case hex digits a byte.
std::string HexEncode(std::string_view bytes);
// Reads hex digits of either case into out; false (out untouched) for an odd length or a
// character that is no hex digit.
bool HexDecode(std::string_view hex, std::string& out);

}  // namespace platform
