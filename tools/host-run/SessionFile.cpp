#include "SessionFile.h"

#include <jansson.h>

#include <memory>

namespace {
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

bool Parse(json_t* root, SessionFile& out, std::string& err) {
    if (!json_is_object(root)) {
        err = "a session file is a JSON object";
        return false;
    }
    if (json_t* lang = json_object_get(root, "ui-language")) {
        if (!json_is_string(lang)) {
            err = "\"ui-language\" is not a text";
            return false;
        }
        out.uiLanguage = json_string_value(lang);
    }
    json_t* steps = json_object_get(root, "steps");
    if (steps && !json_is_array(steps)) {
        err = "\"steps\" is not a list";
        return false;
    }
    size_t i;
    json_t* s;
    json_array_foreach(steps, i, s) {
        const std::string where = "steps[" + std::to_string(i) + "]";
        json_t* kind = json_object_get(s, "do");
        if (!json_is_string(kind)) {
            err = where + " needs \"do\"";
            return false;
        }
        host::UserStep step;
        step.kind = json_string_value(kind);
        step.number = static_cast<int>(i) + 1;
        const char* key;
        json_t* v;
        json_object_foreach(s, key, v) {
            if (std::string(key) == "do") continue;
            if (json_is_string(v)) {
                step.args[key] = json_string_value(v);
            } else if (json_is_integer(v)) {
                step.args[key] = std::to_string(json_integer_value(v));
            } else if (json_is_boolean(v)) {
                step.args[key] = json_is_true(v) ? "true" : "false";
            } else {
                err = where + "." + key + " is not a text, number or true/false";
                return false;
            }
        }
        out.steps.push_back(std::move(step));
    }
    return true;
}
}  // namespace

bool ParseSessionText(const std::string& json, SessionFile& out, std::string& err) {
    json_error_t jerr;
    JsonPtr root(json_loads(json.c_str(), 0, &jerr));
    if (!root) {
        err = "line " + std::to_string(jerr.line) + ": " + jerr.text;
        return false;
    }
    return Parse(root.get(), out, err);
}

bool ReadSessionFile(const std::string& path, SessionFile& out, std::string& err) {
    json_error_t jerr;
    JsonPtr root(json_load_file(path.c_str(), 0, &jerr));
    if (!root) {
        err = path + " line " + std::to_string(jerr.line) + ": " + jerr.text;
        return false;
    }
    if (!Parse(root.get(), out, err)) {
        err = path + ": " + err;
        return false;
    }
    return true;
}
