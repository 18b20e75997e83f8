// The first byte picks the parser: even -> upload plan JSON, odd -> log-in reply XML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/service/PGXLogInReply.h"
#include "shared/service/PGXServerUploadData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        PGXServerUploadData plan(text);
        if (plan.IsValid()) {
            for (PGXFileUploadInfo* f : {plan.GetGutsUploadInfo(), plan.GetCoverUploadInfo()}) {
                // A valid plan has a sound https URL for every part it lists.
                for (uint64_t i = 0; i < f->GetNumParts(); ++i) {
                    if (!PGXIsSecureURL(f->GetPartUploadURL(i))) __builtin_trap();
                    f->SetPartETag(i, "\"e\"");
                }
                if (!PGXIsSecureURL(f->GetFinishFileURL())) __builtin_trap();
            }
        }
    } else {
        const PGXLogInReply r = PGXLogInReply::Parse(text);
        if (!r.wellFormed && (!r.sessionID.empty() || r.hasError)) __builtin_trap();
    }
    return 0;
}
