// One batch of usage events: a JSON document with the context envelope and an "events" array.
#pragma once

#include <cstdint>
#include <string>

#include "shared/events/PGXEventsEdition.h"
#include "shared/events/PGXJson.h"

class PGXAnalyticsEventSet {
public:
    // Builds the envelope: "branch", "build", "commit", "context", "events" (empty),
    // "instance_id", "version", in that order.
    explicit PGXAnalyticsEventSet(const PGXEventsEdition& edition);
    PGXAnalyticsEventSet(const PGXAnalyticsEventSet&) = delete;
    PGXAnalyticsEventSet& operator=(const PGXAnalyticsEventSet&) = delete;

    // Appends { "data": { name: value }, "timestamp": now }. Takes over value's reference.
    // 0, or 1 when the document has no "events" array.
    int32_t AddEvent(const std::string& name, json_t* value);
    // The document with two-blank indentation.
    std::string ToJSONString() const;
    // The preference "InstanceID", or "N/A" (logged when it cannot be read).
    std::string GetUserInstanceIDStr() const;

    int32_t IsReady() const { return fReady; }

private:
    const PGXEventsEdition& fEdition;
    int32_t fReady = 0;
    PGXJsonRef fDoc;
};
