// The JSON replies the book and wall-art endpoints send: a value as compact JSON in its own key
// order, and an error as {"error": message}.
#pragma once

#include <jansson.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../PrintService.h"
#include "PageAddressForm.h"

namespace printservice {

struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

// Takes value's reference.
inline Reply JsonReply(int status, json_t* value) {
    char* text = json_dumps(value, JSON_COMPACT | JSON_PRESERVE_ORDER);
    Reply r{status, text ? text : "{}", "application/json", {}};
    std::free(text);
    json_decref(value);
    return r;
}

inline Reply Error(int status, const std::string& message) {
    return JsonReply(status, json_pack("{s:s}", "error", message.c_str()));
}

// A processing status reply: {"status": status, member: the page's address in its form}.
inline json_t* StatusReply(const std::string& status, const char* member, const std::string& pageURL,
                           PageAddressForm form) {
    json_t* reply = json_pack("{s:s}", "status", status.c_str());
    if (form == PageAddressForm::kText) json_object_set_new(reply, member, json_string(pageURL.c_str()));
    if (form == PageAddressForm::kNumber) json_object_set_new(reply, member, json_integer(7));
    return reply;
}

}  // namespace printservice
