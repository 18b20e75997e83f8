// Text between the host's UTF-8 and the script engine's own string form.
#include <string>

#include "AppModel.h"
#include "host/PMString.h"

namespace host::script {

std::string EngineTextToUTF8(const char* bytes, size_t n) {
    const std::u16string units = StringUtils::Utf8ToUtf16(std::string_view(bytes ? bytes : "", bytes ? n : 0), true);
    return StringUtils::Utf16ToUtf8(units);
}

std::string UTF8ToEngineText(const std::string& utf8) {
    return StringUtils::Utf16ToUtf8(StringUtils::Utf8ToUtf16(utf8), true);
}

}  // namespace host::script
