/*
 * Records each key with its value already rendered as script text, in call order, so chained Text,
 * Number and Bool calls end in one Build that joins them; keys are written unquoted and unchanged.
 */
#include "shared/foundation/PGXScriptData.h"

#include "shared/foundation/PGXSharedFileUtils.h"

PGXScriptData& PGXScriptData::Text(const char* key, const std::string& utf8) {
    fEntries.emplace_back(key, PGXSharedFileUtils::ToScriptStringLiteral(utf8));
    return *this;
}

PGXScriptData& PGXScriptData::Number(const char* key, int64_t value) {
    fEntries.emplace_back(key, std::to_string(value));
    return *this;
}

PGXScriptData& PGXScriptData::Bool(const char* key, bool value) {
    fEntries.emplace_back(key, value ? "true" : "false");
    return *this;
}

// Two entries a:1 and b:true give "var gData = { a:1,\n b:true,\n }; \n\n" for kTemplate, while
// kClosingBrace ends with "b:true,\n}".
std::string PGXScriptData::Build(Layout layout) const {
    std::string text = "var gData = { ";
    if (layout == Layout::kEntryPerLine) {
        text += '\n';
        for (size_t i = 0; i < fEntries.size(); ++i) {
            text += ' ' + fEntries[i].first + ':' + fEntries[i].second;
            text += i + 1 < fEntries.size() ? ",\n" : "}; \n\n";
        }
        return text;
    }
    bool first = true;
    for (const auto& [key, value] : fEntries) {
        if (!first) text += ' ';
        text += key + ':' + value + ",\n";
        first = false;
    }
    text += layout == Layout::kTemplate ? " }; \n\n" : "}";
    return text;
}
