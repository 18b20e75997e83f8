// Runs a generated script header in the script engine and checks what its variables hold: the
// values a test wrote into it come back as the same text, and no hostile text ran as code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"

namespace dialogtest {

// Each read is (an expression over the header's variables, the text it must give). The hostile
// texts of the tests try to set the script argument "owned"; it must stay unset.
inline void ExpectHeaderHolds(const std::string& header,
                              const std::vector<std::pair<std::string, std::string>>& reads,
                              const std::string& value) {
    auto& args = host::ScriptArgs::Instance();
    args.Reset();
    std::string script = header;
    for (size_t i = 0; i < reads.size(); ++i)
        script += "app.scriptArgs.set('read" + std::to_string(i) + "', " + reads[i].first + ");";
    ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(script, "header"), 0)
        << value << ": " << host::ScriptEngine::Instance().GetLastErrorText();
    for (size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(args.GetUTF8("read" + std::to_string(i)), reads[i].second)
            << value << ": " << reads[i].first;
    EXPECT_FALSE(args.IsDefinedUTF8("owned")) << value;
    args.Reset();
}

}  // namespace dialogtest
