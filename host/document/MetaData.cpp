// A document's metadata: XMP-style properties by namespace and path.
#include "host/Document.h"

namespace host {

// Looks up the namespace, then the path, and returns a copy of the array. The result is empty when
// either key is missing or when the property holds text, so a path written by SetText reads as an
// empty array here.
std::vector<std::string> MetaData::GetArray(const std::string& ns, const std::string& path) const {
    auto n = fProps.find(ns);
    if (n == fProps.end()) return {};
    auto p = n->second.find(path);
    if (p == n->second.end()) return {};
    if (const auto* arr = std::get_if<std::vector<std::string>>(&p->second)) return *arr;
    return {};
}

// Creates the namespace and path entries as needed and replaces whatever value was there, whether
// text or array.
void MetaData::SetArray(const std::string& ns, const std::string& path, std::vector<std::string> items) {
    fProps[ns][path] = std::move(items);
}

// Mirrors GetArray: a missing key or an array-valued property yields an empty string.
std::string MetaData::GetText(const std::string& ns, const std::string& path) const {
    auto n = fProps.find(ns);
    if (n == fProps.end()) return {};
    auto p = n->second.find(path);
    if (p == n->second.end()) return {};
    if (const auto* s = std::get_if<std::string>(&p->second)) return *s;
    return {};
}

void MetaData::SetText(const std::string& ns, const std::string& path, std::string value) {
    fProps[ns][path] = std::move(value);
}

// Counts a full copy of the array, so a missing path or a text property counts as 0.
int32 MetaData::CountContainerItems(const PMString& ns, const PMString& path) const {
    return static_cast<int32>(GetArray(ns.GetUTF8String(), path.GetUTF8String()).size());
}

bool MetaData::GetArrayItem(const PMString& ns, const PMString& path, int32 index, PMString& out, int32) const {
    const std::vector<std::string> items = GetArray(ns.GetUTF8String(), path.GetUTF8String());
    // The index is 1-based: with 3 items, only 1 to 3 succeed, and 0 or 4 answer false and leave
    // out untouched. The trailing argument is ignored.
    if (index < 1 || static_cast<std::size_t>(index) > items.size()) return false;
    out.SetUTF8String(items[static_cast<std::size_t>(index - 1)]);
    return true;
}

bool MetaData::AppendArrayItem(const PMString& ns, const PMString& path, const PMString& value, int32, int32) {
    // Reads the whole array, appends and writes it back, so a text property at this path becomes a
    // one-item array. It always answers true, and the last two arguments are ignored.
    std::vector<std::string> items = GetArray(ns.GetUTF8String(), path.GetUTF8String());
    items.push_back(value.GetUTF8String());
    SetArray(ns.GetUTF8String(), path.GetUTF8String(), std::move(items));
    return true;
}

}  // namespace host
