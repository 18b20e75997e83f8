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

inline std::string ArgStr(duk_context* ctx, duk_idx_t i) {
    duk_size_t n = 0;
    const char* s = duk_safe_to_lstring(ctx, i, &n);
    return std::string(s, n);
}
inline void PushStr(duk_context* ctx, const std::string& s) { duk_push_lstring(ctx, s.data(), s.size()); }

}  // namespace host::script
