// The alerts a service client asks for reach the plug-in's own routines: each name its routine,
// the connection alert with no detail, an unknown name none; and the upload-successful alert
// with how the upload ended and the page's address as the caller's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/foundation/PGXFoundationServiceEnv.h"

namespace {

std::vector<std::string> gShown;

const PGXServiceAlerts kRecorded{
    [](PGXUploadSuccess how, PMString pageURL) {
        gShown.push_back("upload successful " + std::to_string(static_cast<int>(how)) + " [" +
                         pageURL.GetUTF8String() + "]" + (pageURL.IsTranslatable() ? " translatable" : ""));
    },
    [](PMString detail) { gShown.push_back("no internet [" + detail.GetUTF8String() + "]"); },
    [] { gShown.push_back("server log-in error"); },
    [] { gShown.push_back("internal log-in error"); },
};

TEST(ServiceAlertsTest, EachNameShowsItsRoutineOnly) {
    const struct {
        const char* name;
        std::vector<std::string> shown;
    } cases[] = {
        {"DoNoInternetConnectionAlert", {"no internet []"}},
        {"DoUnknownServerLoginErrorAlert", {"server log-in error"}},
        {"DoUnknownInternalLoginErrorAlert", {"internal log-in error"}},
        {"DoUploadSuccessfulAlert", {}},  // not by name: it says how the upload ended
        {"DoUploadFailedAlert", {}},
        {"", {}},
        {"douploadsuccessfulalert", {}},
    };
    PGXServiceEnv env;
    PGXSetServiceAlerts(env, kRecorded);
    for (const auto& c : cases) {
        gShown.clear();
        env.alert(c.name);
        EXPECT_EQ(gShown, c.shown) << c.name;
    }
}

TEST(ServiceAlertsTest, TheUploadSuccessfulAlertGetsHowTheUploadEndedAndThePageAsItIs) {
    PGXServiceEnv env;
    PGXSetServiceAlerts(env, kRecorded);
    gShown.clear();
    env.uploadSuccessful(PGXUploadSuccess::kPageNotOpened, "https://tolva.test/books/0x16f100kX?a=^1");
    env.uploadSuccessful(PGXUploadSuccess::kNotFinal, "");
    EXPECT_EQ(gShown,
              (std::vector<std::string>{"upload successful 1 [https://tolva.test/books/0x16f100kX?a=^1]",
                                        "upload successful 3 []"}));
}

}  // namespace
