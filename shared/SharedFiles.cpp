/*
 * Provides small file helpers: trimming, reading a UTF-8 text file, and finding the edition's
 * support folder. DataVersionText builds on SupportFolder and TrimWhiteSpace.
 */
#include "shared/SharedFiles.h"

#include <system_error>

#include "platform/Platform.h"

namespace pgx {

std::string TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view kWhite = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(kWhite);
    // Empty or all-white text gives an empty string; "  1.2\n" gives "1.2".
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(kWhite);
    return std::string(text.substr(first, last - first + 1));
}

bool ReadTextFileUTF8(const std::filesystem::path& p, std::string& out) {
    std::string bytes;
    if (!platform::ReadFileBytes(p, bytes)) return false;
    std::string_view view(bytes);
    // The three-byte UTF-8 byte-order mark is dropped only at the very start, before the text-mode
    // conversion.
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    out = platform::FromTextMode(view);
    return true;
}

std::optional<std::filesystem::path> SupportFolder(const Edition& edition) {
    auto local = platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData);
    if (!local) return std::nullopt;
    std::filesystem::path folder = *local / edition.productFolder;
    std::error_code ec;
    // The error from create_directories is ignored; the is_directory check decides, so an existing
    // folder passes too.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

std::string DataVersionText(const Edition& edition) {
    auto support = SupportFolder(edition);
    // Every failure gives "0": no support folder, an unreadable version file, or text that is
    // empty after trimming.
    if (!support) return "0";
    std::string bytes;
    if (!platform::ReadFileBytes(*support / edition.dataFolderName / edition.dataVersionFileName, bytes)) return "0";
    std::string version = TrimWhiteSpace(bytes);
    return version.empty() ? "0" : version;
}

}  // namespace pgx
