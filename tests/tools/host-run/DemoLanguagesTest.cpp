// Both acts of scripts/demo in each of the plug-ins' seven languages: the example sessions name
// buttons by translation key and drop-down entries by position, so each act runs to the
// product's page whatever the UI language the command line gives. Each act runs through
// scripts/lib/demo-act, as scripts/demo runs it, with the virtual clock.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/HostRun.h"
#include "support/TempHome.h"

namespace {

using testsupport::HostRun;

struct Act {
    int number;
    const char* plugIn;
    const char* session;
    const char* ending;  // the act's last line, as a regular expression
};
const Act kActs[] = {
    {1, "leafcraft", "demo-session.json",
     R"(demo: act 1, the book was uploaded and its page opened at https://127\.0\.0\.1:\d+/books/\S+)"},
    {2, "panelcraft", "demo-wallart-session.json",
     R"(demo: act 2, the wall-art print was uploaded and its page opened at https://127\.0\.0\.1:\d+/printable_products/\S+)"},
};

struct Language {
    const char* code;
    const char* update;  // the data-update alert's button the session names by key, as shown
};
const Language kLanguages[] = {
    {"enUS", "Update"},     {"deDE", "Aktualisieren"}, {"frFR", "Mettre \xC3\xA0 jour"},
    {"esES", "Actualizar"}, {"ptBR", "Atualizar"},     {"nlNL", "Bijwerken"},
    {"itIT", "Aggiorna"},
};

// How a case is named in the test's output.
void PrintTo(const Act& a, std::ostream* os) {
    *os << "act " << a.number;
}
void PrintTo(const Language& l, std::ostream* os) {
    *os << l.code;
}

class DemoLanguagesTest : public testing::TestWithParam<std::tuple<Act, Language>> {};

TEST_P(DemoLanguagesTest, TheActRunsToTheProductsPage) {
    const auto& [act, language] = GetParam();
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    const HostRun r = testsupport::RunProgram(
        SCRIPTS_DIR "/lib/demo-act",
        {std::to_string(act.number), HEADLESS_HOST, "--plugin", act.plugIn, "--home", h.string(), "--standin",
         "--virtual-clock", "--ui-language", language.code, std::string(EXAMPLES_DIR "/") + act.session},
        false);
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("refused"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nerror: "), std::string::npos) << r.out;
    // The language is the command line's, not the session file's "enUS".
    EXPECT_TRUE(testsupport::HasLine(r.out, std::string("alert: answer [") + language.update + "]")) << r.out;
    const size_t last = r.out.find_last_of('\n', r.out.size() - 2);
    const std::string ending = r.out.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_TRUE(std::regex_match(ending, std::regex(std::string(act.ending) + "\n"))) << ending;
}

std::string Name(const testing::TestParamInfo<DemoLanguagesTest::ParamType>& info) {
    return "act" + std::to_string(std::get<0>(info.param).number) + "_" + std::get<1>(info.param).code;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, DemoLanguagesTest,
                         testing::Combine(testing::ValuesIn(kActs), testing::ValuesIn(kLanguages)), Name);

}  // namespace
