// The data header a data-folder script gets: one JavaScript statement that assigns an object
// literal to gData, built entry by entry. Text values are JavaScript string literals (a plain
// value keeps its bytes between the quotes; quotes, backslashes and line ends are escaped, so
// no value can change the statement), numbers and booleans are written bare.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PGXScriptData {
public:
    // How the entries are laid out. Every layout begins "var gData = { ".
    enum class Layout {
        // "key:value,\n" per entry, every entry after the first led by a blank, then
        // " }; \n\n" (the template scripts).
        kTemplate,
        // As kTemplate, but the last entry's ",\n" is followed by "}" alone (the wall-art
        // preflight script).
        kClosingBrace,
        // "var gData = { \n", then " key:value" per entry joined by ",\n", then "}; \n\n"
        // (the book's resize script).
        kEntryPerLine,
    };

    PGXScriptData& Text(const char* key, const std::string& utf8);
    PGXScriptData& Number(const char* key, int64_t value);
    PGXScriptData& Bool(const char* key, bool value);

    std::string Build(Layout layout) const;

private:
    std::vector<std::pair<std::string, std::string>> fEntries;
};
