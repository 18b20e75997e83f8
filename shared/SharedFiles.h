// File helpers both plug-ins need below the book and wall-art layers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/Edition.h"

namespace pgx {

// Blank, tab, CR, LF, vertical tab and form feed removed at both ends.
std::string TrimWhiteSpace(std::string_view text);

// A text file read through a text-mode stream (CR LF as LF, 0x1A ends it), a leading UTF-8
// byte-order mark skipped. False when it cannot be opened.
bool ReadTextFileUTF8(const std::filesystem::path& p, std::string& out);

// <local application data>/<product folder>, created when missing.
std::optional<std::filesystem::path> SupportFolder(const Edition& edition);

// The data version text of the edition's data folder: the version file's content trimmed of
// white space, "0" when there is none.
std::string DataVersionText(const Edition& edition);

}  // namespace pgx
