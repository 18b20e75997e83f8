// The part of the script engine's object model that adapts the host's documents (app.documents,
// pages, page items, swatches, metadata, export) and the scripts' own file access.
#pragma once

#include <duktape.h>

#include <string>

namespace host::script {

// Natives handed (with the engine's own) to the object model functions only.
extern const duk_function_list_entry kAppNatives[];
// A function (natives, global) that adds the document model to the global app object.
extern const char* const kAppObjectModel;

// The engine keeps its strings as UTF-16 code units, each written in the UTF-8 form (so a
// character outside the Basic Multilingual Plane is two 3-byte surrogate halves). Text crosses
// into and out of the engine only through these two, which go by way of the host's one UTF-16
// conversion: a pair leaves as one 4-byte character, a lone half as U+FFFD.
std::string EngineTextToUTF8(const char* bytes, size_t n);
std::string UTF8ToEngineText(const std::string& utf8);

inline std::string ArgStr(duk_context* ctx, duk_idx_t i) {
    duk_size_t n = 0;
    const char* s = duk_safe_to_lstring(ctx, i, &n);
    return EngineTextToUTF8(s, n);
}
inline void PushStr(duk_context* ctx, const std::string& s) {
    const std::string text = UTF8ToEngineText(s);
    duk_push_lstring(ctx, text.data(), text.size());
}

}  // namespace host::script
