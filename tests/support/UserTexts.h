// Texts users type, for the tests of names and files made from titles.
#pragma once

#include <string>

namespace testsupport {

// A character outside the Basic Multilingual Plane (4 bytes of UTF-8, a surrogate pair in UTF-16).
inline const std::string kWaveEmoji = "\xF0\x9F\x8C\x8A";

// "x" and then letters "é" (2 bytes each) up to chars characters, ending in the emoji: a cut
// after an even number of bytes falls inside a letter.
inline std::string AccentedTitle(int chars) {
    std::string title = "x";
    for (int i = 2; i < chars; ++i) title += "\xC3\xA9";
    return title + kWaveEmoji;
}

}  // namespace testsupport
