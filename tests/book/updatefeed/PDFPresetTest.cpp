// Installing and replacing the PDF export preset.
#include "HostedBook.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/data/IPGXBookData.h"
#include "host/IPMUnknown.h"
#include "host/Session.h"

namespace {

// Paths of the three presets the install step compares: the user's in the host's settings folder,
// one in the data folder under the support folder, and one in the plug-in's resources folder.
class PDFPresetTest : public updatefeedtest::HostedBook {
protected:
    std::filesystem::path Settings() const { return home.RoamingAppData() / "Adobe" / "Adobe PDF" / "Settings"; }
    std::filesystem::path UserPreset() const { return Settings() / "Tolva_PDF_Export.joboptions"; }
    std::filesystem::path DataPreset() const { return Support() / "Tolva Data" / "Tolva_PDF_Export.joboptions"; }
    std::filesystem::path ResourcesPreset() const {
        return PlugInFolder() / "(Leafcraft Resources)" / "Tolva_PDF_Export.joboptions";
    }
    // The install step tells start-up from later calls by the book data's suppress-error-alerts
    // flag; with it set, the cases expect start-up wording and no alert.
    void SetStartup(bool startup) {
        InterfacePtr<IPGXBookData> data(GetExecutionContextSession(), IPGXBookData::kDefaultIID);
        ASSERT_TRUE(data);
        data->SetSuppressErrorAlerts(startup);
    }
    // Log messages after the first n; n is clamped, so a log that got shorter gives an empty list
    // instead of running past the end.
    std::vector<std::string> LogAfter(size_t n) {
        auto all = LogMessages();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(n, all.size())), all.end());
    }
};

// Each case rebuilds the three folders from nothing, runs the install once and checks the user's
// preset, the new log lines and whether an alert appeared.
TEST_F(PDFPresetTest, InstallAndReplaceCases) {
    struct Case {
        const char* name;
        const char* user;        // nullptr: no user's preset
        const char* data;        // nullptr: no data-folder preset; "<nofolder>": no data folder at all
        const char* resources;   // nullptr: none in the resources folder
        bool startup;
        const char* expected;    // the user's preset afterwards (nullptr: none)
        std::vector<std::string> log;  // log lines after the call
        bool alert;
    };
    // The comparison is byte for byte, so differing line ends count as a change. A data folder
    // without a preset leaves the user's preset alone with no log, and with no data folder the
    // resources preset is copied even over an existing user's one.
    const Case cases[] = {
        {"data preset copied in", nullptr, "D", nullptr, true, "D",
         {"There is no Tolva PDF preset installed at startup.", "Found the PDF preset in Tolva Data at startup.",
          "The PDF preset file was successfully installed from the Tolva Data folder at plug-in startup."},
         false},
        {"equal presets: nothing to do", "D", "D", nullptr, false, "D", {}, false},
        {"line ends differ: replaced", "a\r\nb", "a\nb", nullptr, false, "a\nb",
         {"The Tolva_PDF_Export preset has been updated."}, false},
        {"data folder without preset: silent", "U", nullptr, nullptr, false, "U", {}, false},
        {"no data folder: resources copied over the user's", "U", "<nofolder>", "R", true, "R",
         {"There is no Tolva Data folder installed at plugin startup.",
          "The PDF preset exists in the plugin's Resources folder at plugin startup.",
          "The PDF preset file was successfully installed from the plugin's Resources folder at plug-in startup."},
         false},
        {"no data folder, no resources preset, later: alert", nullptr, "<nofolder>", nullptr, false, nullptr,
         {"There is no Tolva PDF preset installed after the plugin has already been started.",
          "There is no Tolva Data folder installed after the plugin has already been started.",
          "The PDF preset does not exist the plugin's Resources folder after the plugin has already been started."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the leftovers of the previous case, so each case starts only with the files it
        // names.
        std::filesystem::remove_all(Settings());
        std::filesystem::remove_all(Support() / "Tolva Data");
        std::filesystem::remove_all(ResourcesPreset().parent_path());
        std::filesystem::create_directories(Settings());
        std::filesystem::create_directories(ResourcesPreset().parent_path());
        if (c.user) testsupport::WriteFile(UserPreset(), c.user);
        // The data folder exists unless the case says "<nofolder>", even when it holds no preset.
        if (!c.data || std::string(c.data) != "<nofolder>") std::filesystem::create_directories(Support() / "Tolva Data");
        if (c.data && std::string(c.data) != "<nofolder>") testsupport::WriteFile(DataPreset(), c.data);
        if (c.resources) testsupport::WriteFile(ResourcesPreset(), c.resources);
        SetStartup(c.startup);
        const size_t logBefore = LogMessages().size();
        const size_t alertsBefore = Alerts();
        // Every case answers 0, including the one where nothing could be installed.
        EXPECT_EQ(PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary(), 0);
        if (c.expected) {
            EXPECT_EQ(testsupport::ReadFile(UserPreset()), c.expected);
        } else {
            EXPECT_FALSE(std::filesystem::exists(UserPreset()));
        }
        EXPECT_EQ(LogAfter(logBefore), c.log);
        EXPECT_EQ(Alerts() > alertsBefore, c.alert);
    }
}

// Without the settings folder the step logs an error and does not create the folder, whether at
// start-up or later; only the later call alerts.
TEST_F(PDFPresetTest, NoSettingsFolderIsNeverCreated) {
    for (const bool startup : {true, false}) {
        SCOPED_TRACE(startup ? "start-up" : "later");
        SetStartup(startup);
        const size_t alertsBefore = Alerts();
        EXPECT_EQ(PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary(), 0);
        EXPECT_FALSE(std::filesystem::exists(Settings()));
        // Compared character for character, so the expected text must match the logged one
        // exactly.
        EXPECT_EQ(LogMessages().back(),
                  "Error in PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary: Cannot install Tolva_PDF_Export PDF "
                  "Prese becasue the Adobe presets folder does not exist.");
        EXPECT_EQ(Alerts() > alertsBefore, !startup);
    }
}

// Without a hosted session and its book data, the step answers 1.
TEST(PDFPresetNoSession, AnswersOne) {
    testsupport::TempHome home;
    EXPECT_EQ(PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary(), 1);
}

}  // namespace
