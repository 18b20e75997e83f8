// The document template id in a document's XMP subject.
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/Document.h"

namespace {

constexpr const char* kTemplateIDPrefix = "lkfTID:";
constexpr int32 kTemplateItemLength = 43;  // the prefix and a 36-character id

PMString DublinCore() { return PMString(host::kDublinCoreNamespace); }
PMString Subject() { return PMString("subject"); }

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string PGXFileUtils::GetDocTemplateID(host::Document* doc, bool createIfMissing) {
    std::string id;
    host::MetaData* meta = doc ? doc->GetMetaData() : nullptr;
    if (!meta) return id;
    // XMP array items are numbered from 1, hence the loop bounds.
    const int32 count = meta->CountContainerItems(DublinCore(), Subject());
    for (int32 i = 1; i <= count; ++i) {
        PMString item;
        if (!meta->GetArrayItem(DublinCore(), Subject(), i, item, 0)) continue;
        // Length is checked before trimming, so surrounding white space counts toward the 43
        // characters.
        if (item.CharCount() < kTemplateItemLength) continue;
        const std::string text = Trim(PMStringToUTF8Str(item));
        if (text.rfind(kTemplateIDPrefix, 0) == 0) {
            // Everything after the 7-character "lkfTID:" prefix is the id, whatever its length;
            // the first matching item wins.
            id = text.substr(7);
            break;
        }
    }
    // A new id is added only when none was found, so repeated calls reuse the first one.
    if (id.empty() && createIfMissing) {
        std::string created;
        if (AddDocTemplateID(doc, created) == 0) id = created;
    }
    return id;
}

int32 PGXFileUtils::AddDocTemplateID(host::Document* doc, std::string& idOut) {
    host::MetaData* meta = doc ? doc->GetMetaData() : nullptr;
    if (!meta) return 1;
    const std::string id = CreateUUIDString();
    // The new item goes in as "lkfTID:" followed by the UUID, and 0 comes back whenever the
    // document has metadata.
    meta->AppendArrayItem(DublinCore(), Subject(), UTF8StrToPMString(kTemplateIDPrefix + id, true), 1, 0);
    idOut = id;
    return 0;
}
