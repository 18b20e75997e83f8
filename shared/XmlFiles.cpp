#include "shared/XmlFiles.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Platform.h"

namespace pgx {

bool LoadXmlFile(TiXmlDocument& doc, const std::filesystem::path& p) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
    return doc.LoadFile(f);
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
