// The alerts a service client asks for by name reach the plug-in's own routines: each name its
// routine, the connection alert with no detail, and an unknown name none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/foundation/PGXFoundationServiceEnv.h"

namespace {

std::vector<std::string> gShown;

const PGXServiceAlerts kRecorded{
    [](bool pageOpens) { gShown.push_back(pageOpens ? "upload successful" : "upload successful, no page"); },
    [](PMString detail) { gShown.push_back("no internet [" + detail.GetUTF8String() + "]"); },
    [] { gShown.push_back("server log-in error"); },
    [] { gShown.push_back("internal log-in error"); },
};

TEST(ServiceAlertsTest, EachNameShowsItsRoutineOnly) {
    const struct {
        const char* name;
        std::vector<std::string> shown;
    } cases[] = {
        {"DoUploadSuccessfulAlert", {"upload successful"}},
        {"DoUploadSuccessfulNoPageAlert", {"upload successful, no page"}},
        {"DoNoInternetConnectionAlert", {"no internet []"}},
        {"DoUnknownServerLoginErrorAlert", {"server log-in error"}},
        {"DoUnknownInternalLoginErrorAlert", {"internal log-in error"}},
        {"DoUploadFailedAlert", {}},
        {"", {}},
        {"douploadsuccessfulalert", {}},
    };
    const auto alert = PGXServiceAlertByName(kRecorded);
    for (const auto& c : cases) {
        gShown.clear();
        alert(c.name);
        EXPECT_EQ(gShown, c.shown) << c.name;
    }
}

}  // namespace
