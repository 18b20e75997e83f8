/*
 * Checks a session file's JSON against a table of step rules and turns it into a SessionFile
 * holding the UI language and a list of host::UserStep. ParseSessionText and ReadSessionFile load
 * the JSON and pass it to Parse. Parse checks the top-level members and the language, then hands
 * each step to ReadStep. ReadStep picks the step's rule by its "do" and converts every member with
 * ReadValue into text kept in step.args. The first fault stops the read with a message in err, and
 * the steps already read stay in out.
 */
#include "SessionFile.h"

#include <jansson.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/HostObjectModel.h"
#include "host/HostSession.h"

namespace {

// Deleter that makes a JsonPtr drop its jansson reference on every return path.
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// The kinds of value a step member takes. Each is kept as text in host::UserStep::args.
enum class Value {
    kText,        // a non-empty text
    kAnyText,     // a text, empty allowed (what the user types)
    kID,          // an ID: a number, or a text "0x16F193" (either case) or "1503635"
    kNameOrID,    // a text, or a number taken as an ID
    kButton,      // a button's shown text, its number, or the translation key of its text (checked
                  // against the alert when it is up)
    kItem,        // an entry's shown text, the translation key of it, or its index from 0
    kBool,        // true or false
    kWaitMs,      // milliseconds, 0 to kMaxWaitMs; fractions allowed
    kPercent,     // 0 to 100
    kCheckState,  // "on", "off" or "mixed"
};

struct Member {
    const char* name;
    Value value;
    // A required member that is absent is reported only after all given members have been read.
    bool required = false;
};

struct StepRule {
    const char* kind;
    const char* needs;  // what must be up for the step ("" for the runner's own steps)
    std::vector<Member> members;
};

// Every step a session file may hold. A new step is one row here.
const std::vector<StepRule>& Steps() {
    // Built once on first use; the row order is the order that KnownSteps lists and FindRule
    // searches.
    static const std::vector<StepRule> rules = {
        {"action", "", {{"name", Value::kNameOrID, true}}},
        {"wait", "", {{"ms", Value::kWaitMs, true}}},
        {"host-dialog", "", {{"class", Value::kID}}},
        {"answer-alert",
         "an alert",
         {{"button", Value::kButton, true}, {"dont-show", Value::kBool}, {"alert", Value::kText}}},
        {"press", "a dialog", {{"widget", Value::kID, true}}},
        {"set-text", "a dialog", {{"widget", Value::kID, true}, {"text", Value::kAnyText, true}}},
        {"choose", "a dialog", {{"widget", Value::kID, true}, {"item", Value::kItem, true}}},
        {"tick", "a dialog", {{"widget", Value::kID, true}, {"state", Value::kCheckState}}},
        {"select-row", "a dialog", {{"widget", Value::kID, true}, {"row", Value::kText}, {"index", Value::kItem}}},
        {"show-dialog", "a dialog", {}},
        {"quit", "", {}},
        {"cancel-dialog", "a dialog", {}},
        {"pick-file", "a file chooser", {{"file", Value::kText}, {"cancel", Value::kBool}}},
        {"cancel-progress", "a progress bar", {{"at", Value::kPercent}}},
        {"run-script", "", {{"file", Value::kText, true}}},
    };
    return rules;
}

// Linear search that returns the first row whose kind matches, or nullptr for a kind not in the
// table.
const StepRule* FindRule(const std::string& kind) {
    for (const StepRule& r : Steps())
        if (kind == r.kind) return &r;
    return nullptr;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Renders any value compactly for error messages; JSON_ENCODE_ANY lets a bare number or text be
// dumped, e.g. 5 shows as 5 and the text a as "a". Gives "?" when dumping fails.
std::string Shown(const json_t* v) {
    JsonPtr copy(json_deep_copy(v));
    char* text = json_dumps(copy.get(), JSON_ENCODE_ANY | JSON_COMPACT);
    std::string out = text ? text : "?";
    free(text);
    return out;
}

// The member's value as kept in the step, or an error saying what it should be.
bool ReadValue(const json_t* v, Value kind, std::string& out, std::string& err) {
    // Each case either fills out and returns true, or fills err with a phrase that ReadStep puts
    // after the quoted member name.
    switch (kind) {
        case Value::kText:
        case Value::kAnyText:
            // kText refuses the empty string by testing its first character; kAnyText takes it.
            if (json_is_string(v) && (kind == Value::kAnyText || *json_string_value(v))) {
                out = json_string_value(v);
                return true;
            }
            err = kind == Value::kText ? "is not a text (or is empty)" : "is not a text";
            return false;
        case Value::kID: {
            uint32 id = 0;
            // A number must fit 32 unsigned bits (0 to 4294967295) and is kept in decimal; a text
            // is kept as written once host::ParseID accepts it.
            if (json_is_integer(v) && json_integer_value(v) >= 0 && json_integer_value(v) <= 0xFFFFFFFFLL) {
                out = std::to_string(json_integer_value(v));
                return true;
            }
            if (json_is_string(v) && host::ParseID(json_string_value(v), id)) {
                out = json_string_value(v);
                return true;
            }
            err = "is not an ID (a number, or a text such as \"0x16F193\" or \"1503635\")";
            return false;
        }
        case Value::kNameOrID:
            // A number in the ID range becomes decimal text; anything else must be a non-empty
            // text and gets kText's error message.
            if (json_is_integer(v) && json_integer_value(v) >= 0 && json_integer_value(v) <= 0xFFFFFFFFLL) {
                out = std::to_string(json_integer_value(v));
                return true;
            }
            return ReadValue(v, Value::kText, out, err);
        case Value::kButton:
            if (json_is_integer(v)) {
                out = std::to_string(json_integer_value(v));
                return true;
            }
            if (json_is_string(v) && *json_string_value(v)) {
                out = json_string_value(v);
                return true;
            }
            err = "is not a button (its shown text, or its number from 1)";
            return false;
        case Value::kItem:
            // Indexes start at 0, so only negatives are refused; there is no upper bound here.
            if (json_is_integer(v) && json_integer_value(v) >= 0) {
                out = std::to_string(json_integer_value(v));
                return true;
            }
            if (json_is_string(v) && *json_string_value(v)) {
                out = json_string_value(v);
                return true;
            }
            err = "is not an entry (its shown text, or its index from 0)";
            return false;
        case Value::kBool:
            if (json_is_boolean(v)) {
                out = json_is_true(v) ? "true" : "false";
                return true;
            }
            err = "is not true or false";
            return false;
        case Value::kWaitMs:
        case Value::kPercent: {
            // One range check serves both kinds; only the upper bound differs.
            const double max = kind == Value::kWaitMs ? static_cast<double>(kMaxWaitMs) : 100.0;
            // Non-numbers get -1 so that the combined test below also fails for them.
            const double n = json_is_number(v) ? json_number_value(v) : -1;
            if (json_is_number(v) && std::isfinite(n) && n >= 0 && n <= max) {
                // Integers keep their exact decimal form; reals are printed with 17 significant
                // digits, enough to read the same double back, e.g. 1.5 gives "1.5" and a real 2.0
                // gives "2".
                if (json_is_integer(v)) {
                    out = std::to_string(json_integer_value(v));
                } else {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.17g", n);
                    out = buf;
                }
                return true;
            }
            err = std::string("is not a number from 0 to ") +
                  (kind == Value::kWaitMs ? std::to_string(kMaxWaitMs) : "100");
            return false;
        }
        case Value::kCheckState:
            if (json_is_string(v)) {
                const std::string s = json_string_value(v);
                if (s == "on" || s == "off" || s == "mixed") {
                    out = s;
                    return true;
                }
            }
            err = "is not \"on\", \"off\" or \"mixed\"";
            return false;
    }
    // Reached only for a value outside the enumerators, because every case above returns.
    err = "cannot be read";
    return false;
}

std::string KnownSteps() {
    std::string out;
    for (const StepRule& r : Steps()) out += (out.empty() ? "" : ", ") + std::string(r.kind);
    return out;
}

// Optional members are marked, e.g. for tick: tick takes "widget", "state" (optional).
std::string MembersOf(const StepRule& rule) {
    if (rule.members.empty()) return std::string(rule.kind) + " takes no members";
    std::string out = std::string(rule.kind) + " takes ";
    for (size_t i = 0; i < rule.members.size(); ++i)
        out +=
            (i ? ", " : "") + Quoted(rule.members[i].name) + (rule.members[i].required ? "" : " (optional)");
    return out;
}

bool ReadStep(json_t* s, size_t index, host::UserStep& step, std::string& err) {
    // Steps count from 1 both in messages and in step.number, so index 0 is "step 1".
    std::string where = "step " + std::to_string(index + 1);
    if (!json_is_object(s)) {
        err = where + " is not an object: " + Shown(s);
        return false;
    }
    // "do" is read before the other members because it picks the rule that they are checked
    // against.
    json_t* kind = json_object_get(s, "do");
    if (!kind) {
        err = where + ": \"do\" is missing (the steps are " + KnownSteps() + ")";
        return false;
    }
    if (!json_is_string(kind)) {
        err = where + ": \"do\" is not a text: " + Shown(kind);
        return false;
    }
    step.kind = json_string_value(kind);
    step.number = static_cast<int>(index) + 1;
    const StepRule* rule = FindRule(step.kind);
    if (!rule) {
        err = where + ": unknown \"do\": " + Quoted(step.kind) + " (the steps are " + KnownSteps() + ")";
        return false;
    }
    where += " (" + step.kind + ")";
    const char* key;
    json_t* v;
    // Members are read in the object's iteration order and the first bad one ends the read; "do"
    // is skipped because no rule lists it.
    json_object_foreach(s, key, v) {
        if (std::string(key) == "do") continue;
        const Member* member = nullptr;
        for (const Member& m : rule->members)
            if (key == std::string(m.name)) member = &m;
        if (!member) {
            err = where + ": unknown member " + Quoted(key) + " (" + MembersOf(*rule) + ")";
            return false;
        }
        std::string value, why;
        if (!ReadValue(v, member->value, value, why)) {
            err = where + ": " + Quoted(key) + " " + why + ": " + Shown(v);
            return false;
        }
        // Only members present in the JSON enter args; absent optional members get no default.
        step.args[key] = value;
    }
    // Runs after every given member is read, so a bad value is reported before a missing required
    // member.
    for (const Member& m : rule->members) {
        if (m.required && !step.args.count(m.name)) {
            err = where + ": " + Quoted(m.name) + " is missing (" + MembersOf(*rule) + ")";
            return false;
        }
    }
    return true;
}

bool Parse(json_t* root, SessionFile& out, std::string& err) {
    // All top-level keys are checked first, so an unknown key is reported even when the language
    // or the steps are also wrong.
    if (!json_is_object(root)) {
        err = "a session file is a JSON object";
        return false;
    }
    const char* key;
    json_t* v;
    json_object_foreach(root, key, v) {
        const std::string k = key;
        if (k != "ui-language" && k != "steps") {
            err = "unknown member " + Quoted(k) + " (a session file has \"ui-language\" and \"steps\")";
            return false;
        }
    }
    // An absent "ui-language" leaves out.uiLanguage as it was.
    if (json_t* lang = json_object_get(root, "ui-language")) {
        if (!json_is_string(lang) || !host::LanguageIdFromCode(json_string_value(lang))) {
            err = "\"ui-language\": unknown UI language " + Shown(lang) +
                  " (the host's languages: " + host::LanguageCodes() + ")";
            return false;
        }
        out.uiLanguage = json_string_value(lang);
    }
    // "steps" may be missing: json_array_foreach over a null value runs zero times, so such a file
    // reads as valid with no steps.
    json_t* steps = json_object_get(root, "steps");
    if (steps && !json_is_array(steps)) {
        err = "\"steps\" is not a list";
        return false;
    }
    size_t i;
    json_t* s;
    json_array_foreach(steps, i, s) {
        host::UserStep step;
        // Each step is appended only once fully read, so out.steps ends with the steps before the
        // first bad one.
        if (!ReadStep(s, i, step, err)) return false;
        out.steps.push_back(std::move(step));
    }
    return true;
}

}  // namespace

// An unknown kind also gives "", the same as a step the runner takes itself.
std::string StepNeeds(const std::string& kind) {
    const StepRule* rule = FindRule(kind);
    return rule ? rule->needs : "";
}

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
    std::error_code ec;
    // The folder test comes first so that a folder gets its own message rather than a load error;
    // ec keeps both tests from throwing.
    if (std::filesystem::is_directory(path, ec)) {
        err = path + ": a folder, not a session file";
        return false;
    }
    if (!std::filesystem::exists(path, ec)) {
        err = path + ": no such file";
        return false;
    }
    json_error_t jerr;
    JsonPtr root(json_load_file(path.c_str(), 0, &jerr));
    if (!root) {
        err = path + " line " + std::to_string(jerr.line) + ": " + jerr.text;
        return false;
    }
    // Prefixes Parse's message with the path, e.g. "s.json: step 2 (wait): ...".
    if (!Parse(root.get(), out, err)) {
        err = path + ": " + err;
        return false;
    }
    return true;
}
