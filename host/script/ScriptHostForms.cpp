// The host-string forms of the script engine and the documents.
#include <fstream>
#include <iterator>

#include "host/Document.h"
#include "host/ScriptEngine.h"

namespace host {
namespace {
bool IsMainEngine(const PMString& engineName) { return engineName.GetUTF8String() == "main"; }
}  // namespace

ErrorCode ScriptEngine::RunFileInEngine(const PMString& engineName, const IDFile& file, const void*, bool) {
    if (!IsMainEngine(engineName)) return kScriptErrEngine;
    std::ifstream in(file.GetPath(), std::ios::binary);
    if (!in) {
        std::lock_guard<std::mutex> lock(fMutex);
        fLastError = "cannot read " + file.GetPath().string();
        return kScriptErrNoFile;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RunUTF8(bytes, file.GetPath().string());
}

ErrorCode ScriptEngine::RunFileTextInEngine(const PMString& engineName, const IDFile& file, std::string_view bytes) {
    if (!IsMainEngine(engineName)) return kScriptErrEngine;
    return RunUTF8(bytes, file.GetPath().string());
}

ErrorCode ScriptEngine::RunScriptInEngine(const PMString& engineName, const PMString& script, const void*, bool) {
    if (!IsMainEngine(engineName)) return kScriptErrEngine;
    return RunUTF8(script.GetUTF8String(), "script");
}

PMString Document::GetName() const {
    PMString s;
    s.SetUTF8String(GetNameUTF8());
    return s;
}

int32 MetaData::CountContainerItems(const PMString& ns, const PMString& path) const {
    return static_cast<int32>(GetArray(ns.GetUTF8String(), path.GetUTF8String()).size());
}

bool MetaData::GetArrayItem(const PMString& ns, const PMString& path, int32 index, PMString& out, int32) const {
    const std::vector<std::string> items = GetArray(ns.GetUTF8String(), path.GetUTF8String());
    if (index < 1 || static_cast<std::size_t>(index) > items.size()) return false;
    out.SetUTF8String(items[static_cast<std::size_t>(index - 1)]);
    return true;
}

bool MetaData::AppendArrayItem(const PMString& ns, const PMString& path, const PMString& value, int32, int32) {
    std::vector<std::string> items = GetArray(ns.GetUTF8String(), path.GetUTF8String());
    items.push_back(value.GetUTF8String());
    SetArray(ns.GetUTF8String(), path.GetUTF8String(), std::move(items));
    return true;
}

}  // namespace host
