#include "shared/XmlFiles.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Platform.h"
#include "shared/XmlText.h"

namespace pgx {

bool LoadXmlFile(TiXmlDocument& doc, const std::filesystem::path& p, bool keepWhiteSpace) {
    // Read here rather than by the library, which takes a folder for a file of absurd size.
    std::string bytes;
    if (!platform::ReadFileBytes(p, bytes) || bytes.empty()) return false;
    // The library's own line-end rule: CR LF and a lone CR both become LF.
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text.push_back(bytes[i]);
        }
    }
    doc.Clear();
    const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    if (keepWhiteSpace) TiXmlBase::SetCondenseWhiteSpace(false);
    ParseXmlText(doc, text, TIXML_DEFAULT_ENCODING);
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    return !doc.Error();
}

std::string XmlFileBytes(const TiXmlDocument& doc) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* mem = open_memstream(&data, &size);
    if (!mem) return {};
    bool ok = doc.SaveFile(mem);
    std::fclose(mem);
    std::string bytes = ok && data ? std::string(data, size) : std::string();
    std::free(data);
    return platform::ToTextMode(bytes);
}

bool SaveXmlFileAtomic(const TiXmlDocument& doc, const std::filesystem::path& p) {
    std::string bytes = XmlFileBytes(doc);
    if (bytes.empty()) return false;
    return platform::WriteFileAtomic(p, bytes, 0644);
}

}  // namespace pgx
