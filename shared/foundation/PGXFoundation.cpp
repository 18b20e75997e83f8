/*
 * Keeps the plug-in's one foundation binding in a function-local static, which BindFoundation
 * overwrites and Foundation reads; a binding with no edition falls back to kLeafcraft.
 */
#include "shared/foundation/PGXFoundation.h"

#include "shared/PGXLogFile.h"

namespace pgx {

namespace {
FoundationBinding& Binding() {
    static FoundationBinding binding;
    return binding;
}
}  // namespace

bool BindFoundation(const FoundationBinding& binding) {
    Binding() = binding;
    if (!Binding().edition) Binding().edition = &kLeafcraft;
    return true;
}

const FoundationBinding& Foundation() { return Binding(); }

}  // namespace pgx

void LogMessage(std::string message) { pgx::LogMessage(pgx::FoundationEdition(), std::move(message)); }
