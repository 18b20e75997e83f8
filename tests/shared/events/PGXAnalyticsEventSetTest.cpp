/*
 * Checks the JSON envelope PGXAnalyticsEventSet builds from an edition: fixed key order with
 * two-space indentation, each plug-in's constant members, the instance-id fallback and an event
 * with no value. Sets are built from the fixture's recording edition, whose lambdas read the
 * shared knobs at call time, so a test changes a knob before constructing the set it checks.
 */
#include "shared/events/PGXAnalyticsEventSet.h"

#include <gtest/gtest.h>

#include "EventsTestKit.h"

namespace {

using eventskit::Knobs;
using eventskit::Recorder;

struct EventSetTest : ::testing::Test {
    std::shared_ptr<Recorder> log = std::make_shared<Recorder>();
    std::shared_ptr<Knobs> knobs = std::make_shared<Knobs>();
    PGXEventsEdition edition = eventskit::BookEdition(log, knobs);
};

TEST_F(EventSetTest, EnvelopeKeysOrderAndIndentation) {
    PGXAnalyticsEventSet empty(edition);
    EXPECT_EQ(empty.IsReady(), 1);
    // Keys come out in alphabetical order and an empty events array prints as [] on one line;
    // version is versionStr with a fixed suffix.
    EXPECT_EQ(empty.ToJSONString(),
              "{\n"
              "  \"branch\": \"production\",\n"
              "  \"build\": \"011\",\n"
              "  \"commit\": \"20231208\",\n"
              "  \"context\": \"Adobe InDesign Plugin\",\n"
              "  \"events\": [],\n"
              "  \"instance_id\": \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n"
              "  \"version\": \"2.10.7.0d1.4.2 (Win 2024 64-Bit)\"\n"
              "}");

    PGXAnalyticsEventSet set(edition);
    json_t* value = json_object();
    json_object_set_new(value, "projectID", json_string("P-7"));
    json_object_set_new(value, "result", json_string("success"));
    ASSERT_EQ(set.AddEvent("newTemplate", value), 0);
    // Each event becomes an object with its name and value under "data" and the edition's time
    // under "timestamp".
    EXPECT_EQ(set.ToJSONString(),
              "{\n"
              "  \"branch\": \"production\",\n"
              "  \"build\": \"011\",\n"
              "  \"commit\": \"20231208\",\n"
              "  \"context\": \"Adobe InDesign Plugin\",\n"
              "  \"events\": [\n"
              "    {\n"
              "      \"data\": {\n"
              "        \"newTemplate\": {\n"
              "          \"projectID\": \"P-7\",\n"
              "          \"result\": \"success\"\n"
              "        }\n"
              "      },\n"
              "      \"timestamp\": \"2026-03-01T10:20:30+01:00\"\n"
              "    }\n"
              "  ],\n"
              "  \"instance_id\": \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n"
              "  \"version\": \"2.10.7.0d1.4.2 (Win 2024 64-Bit)\"\n"
              "}");
    // The normal path writes no log line.
    EXPECT_TRUE(log->Lines().empty());
}

// The constant members of each plug-in's envelope, as the service reads them.
TEST_F(EventSetTest, EachPlugInsEnvelopeCarriesItsOwnConstants) {
    const struct {
        const char* plugIn;
        PGXEventsEdition (*texts)();
        const char *build, *commit, *context;
    } rows[] = {
        {"Leafcraft", &PGXLeafcraftEventsEdition, "011", "20231208", "Adobe InDesign Plugin"},
        {"Panelcraft", &PGXPanelcraftEventsEdition, "001", "9999999", "Adobe InDesign Wall Art Plugin"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.plugIn);
        PGXEventsEdition e = r.texts();
        // Only the instance id and version come from the fixture's edition, so the constants
        // checked are the plug-in edition's own.
        e.instanceID = edition.instanceID;
        e.versionStr = edition.versionStr;
        PGXAnalyticsEventSet set(e);
        PGXJsonRef doc(json_loads(set.ToJSONString().c_str(), 0, nullptr));
        ASSERT_TRUE(doc);
        const auto text = [&](const char* key) {
            const char* v = json_string_value(json_object_get(doc.get(), key));
            // A missing or non-text member gives a marker, so the check fails with a readable
            // value rather than building a std::string from a null pointer.
            return std::string(v ? v : "<not a text>");
        };
        EXPECT_EQ(text("branch"), "production");
        EXPECT_EQ(text("build"), r.build);
        EXPECT_EQ(text("commit"), r.commit);
        EXPECT_EQ(text("context"), r.context);
    }
}

TEST_F(EventSetTest, InstanceIdFallsBackToNA) {
    struct Case {
        const char* name;
        std::string stored;
        bool readable;
        std::string expected;
        size_t logLines;
    };
    // An empty stored id and an unreadable store both give N/A, but only the unreadable store is
    // logged.
    const Case cases[] = {
        {"stored id", "abc-123", true, "abc-123", 0},
        {"empty preference", "", true, "N/A", 0},
        {"unreadable preferences", "abc-123", false, "N/A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared per case so the count below covers only this case.
        log->Clear();
        knobs->instanceID = c.stored;
        knobs->instanceReadable = c.readable;
        PGXAnalyticsEventSet set(edition);
        EXPECT_EQ(set.GetUserInstanceIDStr(), c.expected);
        PGXJsonRef doc(json_loads(set.ToJSONString().c_str(), 0, nullptr));
        ASSERT_TRUE(doc);
        EXPECT_STREQ(json_string_value(json_object_get(doc.get(), "instance_id")), c.expected.c_str());
        // One line from building the set, one from the direct call above.
        EXPECT_EQ(log->Lines().size(), 2 * c.logLines);
        for (const std::string& line : log->Lines()) {
            EXPECT_EQ(line, "Failed to get InstanceID in PGXAnalyticsEventSet::GetUserInstanceIDStr().");
        }
    }
}

TEST_F(EventSetTest, EventWithoutValueStillHasItsName) {
    PGXAnalyticsEventSet set(edition);
    // A null value still stores the event's name, with null as its value, as the only member of
    // data.
    ASSERT_EQ(set.AddEvent("userOpenedLegacy", nullptr), 0);
    PGXJsonRef doc(json_loads(set.ToJSONString().c_str(), 0, nullptr));
    json_t* data = json_object_get(json_array_get(json_object_get(doc.get(), "events"), 0), "data");
    EXPECT_EQ(json_object_size(data), 1u);
    EXPECT_TRUE(json_is_null(json_object_get(data, "userOpenedLegacy")));
}

}  // namespace
