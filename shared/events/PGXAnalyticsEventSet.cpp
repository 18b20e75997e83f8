/*
 * Builds one batch document of usage events and turns it into text. The constructor fills the
 * envelope from the edition and marks the set ready only when the JSON object could be made.
 * AddEvent then appends timestamped entries to "events", and ToJSONString dumps the whole
 * document.
 */
#include "shared/events/PGXAnalyticsEventSet.h"

#include <cstdlib>

namespace {
// An unset callback yields an empty string rather than throwing, so a missing versionStr still
// gives " (Win 2024 64-Bit)".
std::string Call(const std::function<std::string()>& f) {
    return f ? f() : std::string();
}
}  // namespace

PGXAnalyticsEventSet::PGXAnalyticsEventSet(const PGXEventsEdition& edition) : fEdition(edition) {
    const std::string instance = GetUserInstanceIDStr();
    const std::string version =
        Call(fEdition.versionStr) + " (" + "Win" + " " + "2024" + " " + "64-Bit" + ")";
    fDoc.reset(json_object());
    // If the object could not be made, fReady stays 0 and fDoc stays empty, so AddEvent answers 1
    // and ToJSONString answers an empty string.
    if (!fDoc) return;
    json_object_set_new(fDoc.get(), "branch", json_string("production"));
    json_object_set_new(fDoc.get(), "build", json_string(fEdition.build.c_str()));
    json_object_set_new(fDoc.get(), "commit", json_string(fEdition.commit.c_str()));
    json_object_set_new(fDoc.get(), "context", json_string(fEdition.context.c_str()));
    json_object_set_new(fDoc.get(), "events", json_array());
    json_object_set_new(fDoc.get(), "instance_id", json_string(instance.c_str()));
    json_object_set_new(fDoc.get(), "version", json_string(version.c_str()));
    fReady = 1;
}

std::string PGXAnalyticsEventSet::GetUserInstanceIDStr() const {
    std::string id;
    // A missing callback and a failed read are both logged and answer "N/A". An empty id also
    // answers "N/A", but without a log line.
    if (!fEdition.instanceID || !fEdition.instanceID(id)) {
        if (fEdition.log)
            fEdition.log("Failed to get InstanceID in PGXAnalyticsEventSet::GetUserInstanceIDStr().");
        return "N/A";
    }
    return id.empty() ? "N/A" : id;
}

int32_t PGXAnalyticsEventSet::AddEvent(const std::string& name, json_t* value) {
    PGXJsonRef owned(value);
    json_t* events = fDoc ? json_object_get(fDoc.get(), "events") : nullptr;
    if (!json_is_array(events)) {
        if (fEdition.log) fEdition.log("Event adding failed.");
        return 1;
    }
    json_t* data = json_object();
    // A null value is stored as JSON null. The set_new and append_new calls each take over the
    // reference they are given, so nothing is released here.
    json_object_set_new(data, name.c_str(), owned ? owned.release() : json_null());
    json_t* entry = json_object();
    json_object_set_new(entry, "data", data);
    json_object_set_new(entry, "timestamp", json_string(Call(fEdition.isoTimeStr).c_str()));
    json_array_append_new(events, entry);
    return 0;
}

std::string PGXAnalyticsEventSet::ToJSONString() const {
    if (!fDoc) return std::string();
    // json_dumps returns a malloc'd buffer that must be freed with free. A null result gives an
    // empty string.
    char* text = json_dumps(fDoc.get(), JSON_INDENT(2));
    if (!text) return std::string();
    std::string out(text);
    std::free(text);
    return out;
}
