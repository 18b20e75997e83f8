// The texts that the data folders' scripts show the user: each script's table has the plug-ins'
// seven languages, every language the texts of English with the same values (^1, ^2, ...), so
// that no language meets a missing text or a value left out.
#include <gtest/gtest.h>
#include <jansson.h>

#include <memory>
#include <set>
#include <string>

#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "support/TempHome.h"

namespace {

// The seven keys every checked table must have; enUS is also the reference that each other
// language is compared against.
const char* const kLanguages[] = {"enUS", "deDE", "frFR", "esES", "ptBR", "nlNL", "itIT"};

// The values a text takes: its ^1 .. ^9.
std::set<char> Values(const std::string& text) {
    // A set, so order and repeats do not matter: "^2 of ^1, ^1" and "^1 and ^2" both give
    // {'1','2'}.
    std::set<char> values;
    // The at + 1 < size bound skips a lone trailing caret, and each new search starts one past the
    // last caret, so "^^1" still finds ^1 at the second caret.
    for (size_t at = text.find('^'); at != std::string::npos && at + 1 < text.size();
         at = text.find('^', at + 1))
        if (text[at + 1] >= '1' && text[at + 1] <= '9') values.insert(text[at + 1]);
    return values;
}

// The table `var <name> = { ... };` of a script, as the script's engine reads it, in JSON.
std::string TableOf(const std::string& script, const std::string& name) {
    const std::string opening = "var " + name + " = {";
    const size_t begin = script.find(opening);
    if (begin == std::string::npos) return "";
    // When var starts the script, rfind gives npos and npos + 1 wraps to 0, so the indent is then
    // empty.
    const size_t line = script.rfind('\n', begin);
    const std::string indent = script.substr(line + 1, begin - line - 1);
    // Only a "};" at the same indent as var closes the table, so nested tables whose closers sit
    // deeper do not end it early.
    const size_t end = script.find("\n" + indent + "};", begin);
    if (end == std::string::npos) return "";
    // The length runs past end through the newline, the indent and the three characters of "};".
    const std::string table = script.substr(begin, end + indent.size() + 3 - begin);
    auto& args = host::ScriptArgs::Instance();
    // Cleared first so that a failing run yields an empty string, which fails the caller's assert,
    // instead of an earlier table's JSON.
    args.SetUTF8("Test_table", "");
    // The engine evaluates the table and stores it as JSON, so texts are compared as the script
    // itself sees them, with escapes and concatenations already resolved.
    const std::string run = table + "\napp.scriptArgs.set('Test_table', JSON.stringify(" + name + "));";
    EXPECT_EQ(host::ScriptEngine::Instance().RunUTF8(run, "table"), 0)
        << host::ScriptEngine::Instance().GetLastErrorText();
    return args.GetUTF8("Test_table");
}

TEST(ScriptTextsTest, EveryLanguageHasEveryTextWithTheSameValues) {
    testsupport::TempHome home;
    const struct {
        const char* script;
        const char* table;
    } cases[] = {
        {"data/book/scrres.jsx", "texts"},
        {"data/book/scromni.jsx", "texts"},
        {"data/book/dlgscr.jsx", "isbnTexts"},
        {"data/wallart/scromnivrn.jsx", "texts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string json =
            TableOf(testsupport::ReadFile(std::string(PGX_SOURCE_DIR) + "/" + c.script), c.table);
        ASSERT_FALSE(json.empty()) << "the script's table " << c.table;
        std::unique_ptr<json_t, decltype(&json_decref)> table(json_loads(json.c_str(), 0, nullptr),
                                                              &json_decref);
        ASSERT_TRUE(json_is_object(table.get())) << json;
        // Exactly seven keys: a language too many or too few fails here, before the per-language
        // loop.
        EXPECT_EQ(json_object_size(table.get()), std::size(kLanguages)) << json;
        json_t* english = json_object_get(table.get(), "enUS");
        ASSERT_TRUE(json_is_object(english));
        for (const char* language : kLanguages) {
            SCOPED_TRACE(language);
            json_t* texts = json_object_get(table.get(), language);
            ASSERT_TRUE(json_is_object(texts));
            // Equal sizes, together with every English key being found, mean no language carries
            // extra texts either.
            EXPECT_EQ(json_object_size(texts), json_object_size(english));
            const char* key;
            json_t* text;
            json_object_foreach(english, key, text) {
                json_t* own = json_object_get(texts, key);
                ASSERT_NE(own, nullptr) << key;
                // Lists of texts are compared only by length; their entries are not checked for
                // values.
                if (json_is_array(text)) {
                    ASSERT_TRUE(json_is_array(own)) << key;
                    EXPECT_EQ(json_array_size(own), json_array_size(text)) << key;
                    continue;
                }
                ASSERT_TRUE(json_is_string(text) && json_is_string(own)) << key;
                // A translated text must be non-empty and use the same set of ^n values as
                // English, though it may reorder or repeat them.
                EXPECT_NE(std::string(json_string_value(own)), "") << key;
                EXPECT_EQ(Values(json_string_value(own)), Values(json_string_value(text)))
                    << key << ": " << json_string_value(own);
            }
        }
    }
    // ScriptArgs is a shared instance, so Test_table is removed before later tests run.
    host::ScriptArgs::Instance().Reset();
}

}  // namespace
