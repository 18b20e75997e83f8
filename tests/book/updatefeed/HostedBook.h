// A host session carrying the book plug-in's session data, in a temporary home.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "book/data/PGXBookData.h"
#include "host/HostSession.h"
#include "host/ObjectModel.h"
#include "host/PlugIn.h"
#include "support/TempHome.h"

namespace updatefeedtest {

inline constexpr const char* kResources = R"({
  "plugin": {"id": "0x16F100", "name": "Leafcraft"},
  "add-ins": [{"class": "session", "interfaces": [{"iid": "0x16F100", "impl": "0x16F110"}]}]
})";

class HostedBook : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "t.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x16F100, "Leafcraft", home.Root() / "plugins" / "libLeafcraft.so"));
    }
    std::filesystem::path Support() const { return home.LocalAppData() / "Leafcraft"; }
    std::vector<std::string> LogMessages() const {
        const std::string bytes = testsupport::ReadFile(Support() / "Leafcraft_2024.log");
        std::vector<std::string> out;
        for (size_t start = 0; start < bytes.size();) {
            size_t end = bytes.find("\r\r\n", start);
            if (end == std::string::npos) end = bytes.size();
            const std::string line = bytes.substr(start, end - start);
            const size_t at = line.find("_w] ");
            out.push_back(at == std::string::npos ? line : line.substr(at + 4));
            start = end + 3;
        }
        return out;
    }
    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
};

}  // namespace updatefeedtest
