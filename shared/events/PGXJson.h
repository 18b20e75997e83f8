// Owning reference to a Jansson value: released when the holder goes.
#pragma once

#include <jansson.h>

#include <memory>

struct PGXJsonRelease {
    void operator()(json_t* v) const { json_decref(v); }
};
using PGXJsonRef = std::unique_ptr<json_t, PGXJsonRelease>;
