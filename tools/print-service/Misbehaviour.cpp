/*
 * Reads misbehaviour switches from a JSON object: each known key with the right JSON type
 * overwrites its field, and keys that are missing, mistyped or unknown leave the defaults. Text
 * that does not load, or is not an object, gives nullopt.
 */
#include "Misbehaviour.h"

#include <jansson.h>

namespace printservice {

std::optional<Misbehaviour> Misbehaviour::FromJSON(const std::string& json) {
    json_error_t err;
    json_t* root = json_loadb(json.data(), json.size(), 0, &err);
    if (!root) return std::nullopt;
    if (!json_is_object(root)) {
        json_decref(root);
        return std::nullopt;
    }
    Misbehaviour m;
    // Converts the jansson integer to the field's own type, int or int64_t.
    auto integer = [&](const char* key, auto& field) {
        if (json_t* v = json_object_get(root, key); json_is_integer(v)) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(json_integer_value(v));
        }
    };
    auto boolean = [&](const char* key, bool& field) {
        if (json_t* v = json_object_get(root, key); json_is_boolean(v)) field = json_is_true(v);
    };
    integer("status", m.status);
    integer("delay_ms", m.delayMs);
    integer("stall_after", m.stallAfter);
    integer("close_after", m.closeAfter);
    integer("date_skew", m.dateSkewSeconds);
    integer("times", m.times);
    boolean("empty", m.emptyBody);
    boolean("malformed", m.malformedBody);
    boolean("wrong_signature", m.wrongSignature);
    boolean("no_date", m.noDate);
    boolean("bad_date", m.badDate);
    json_decref(root);
    return m;
}

}  // namespace printservice
