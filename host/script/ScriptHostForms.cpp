// The host-string forms of the script engine.
#include <fstream>
#include <iterator>

#include "host/ScriptEngine.h"

namespace host {
namespace {
// Only the engine named "main" exists; any other name fails with kScriptErrEngine and leaves the
// last error unchanged.
bool IsMainEngine(const PMString& engineName) { return engineName.GetUTF8String() == "main"; }
}  // namespace

ErrorCode ScriptEngine::RunFileInEngine(const PMString& engineName, const IDFile& file, const void*, bool) {
    if (!IsMainEngine(engineName)) return kScriptErrEngine;
    std::ifstream in(file.GetPath(), std::ios::binary);
    // This path sets fLastError itself because RunUTF8, which normally records it, is never
    // reached.
    if (!in) {
        std::lock_guard<std::mutex> lock(fMutex);
        fLastError = "cannot read " + file.GetPath().string();
        return kScriptErrNoFile;
    }
    // Reads the whole file as raw bytes; the path becomes the source name in error messages, and
    // the remaining parameters are ignored.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RunUTF8(bytes, file.GetPath().string());
}

ErrorCode ScriptEngine::RunFileTextInEngine(const PMString& engineName, const IDFile& file, std::string_view bytes) {
    if (!IsMainEngine(engineName)) return kScriptErrEngine;
    return RunUTF8(bytes, file.GetPath().string());
}

ErrorCode ScriptEngine::RunScriptInEngine(const PMString& engineName, const PMString& script, const void*, bool) {
    if (!IsMainEngine(engineName)) return kScriptErrEngine;
    // Inline scripts all share the source name "script".
    return RunUTF8(script.GetUTF8String(), "script");
}

}  // namespace host
