/*
 * Runs script text in the embedded Duktape engine. Each run gets a fresh heap whose allocator
 * counts every byte against a cap, and a deadline that the engine's timeout hook checks. A
 * thread-local pointer lets native callbacks reach the running run's budget. The heap is set up by
 * calling a small object model, then the app model, with a hidden object of native functions; only
 * then is the user's source compiled and run. The singleton's mutex guards limits, the last error,
 * the question handler and approved script bytes, and is never held while a script runs.
 */
#include "host/ScriptEngine.h"

#include <duktape.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "AppModel.h"
#include "host/ScriptArgs.h"
#include "platform/Platform.h"

namespace host {
namespace {

// One run's budget: the engine's allocator and its timeout hook share it.
struct RunState {
    // Absolute end of the run; it is computed once from the time limit when the run starts.
    std::chrono::steady_clock::time_point deadline;
    bool timedOut = false;
    // Byte limit for the whole heap, with used counting only the sizes the engine asked for, not
    // kHeader.
    std::size_t cap = 0;
    std::size_t used = 0;
    bool capHit = false;
    int depth = 0;  // nested doScript calls
};

// The budget of the run executing on this thread, so native functions such as doScript can reach
// its depth counter; RunInFreshHeap sets it and restores the previous value on exit.
thread_local RunState* tRun = nullptr;

// Every block carries its size in front, so that the cap can be kept exactly.
constexpr std::size_t kHeader = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;

// Reads or writes the size slot at the start of a raw block, kHeader bytes before the pointer the
// engine receives.
std::size_t& BlockSize(void* base) { return *static_cast<std::size_t*>(base); }

void* Alloc(void* udata, duk_size_t size) {
    auto* st = static_cast<RunState*>(udata);
    if (size == 0) return nullptr;
    // Written as used > cap - size, not used + size > cap, so the sum cannot wrap; with cap 100,
    // used 60 and size 50, 60 > 50 refuses the block and marks the cap as hit.
    if (size > st->cap || st->used > st->cap - size) {
        st->capHit = true;
        return nullptr;
    }
    void* base = std::malloc(size + kHeader);
    // A failed malloc returns null without setting capHit, so it is not reported as a memory-cap
    // error.
    if (!base) return nullptr;
    BlockSize(base) = size;
    st->used += size;
    return static_cast<char*>(base) + kHeader;
}

void Free(void* udata, void* ptr) {
    if (!ptr) return;
    auto* st = static_cast<RunState*>(udata);
    void* base = static_cast<char*>(ptr) - kHeader;
    // Subtracts the size recorded at allocation, keeping used equal to the sum of live blocks.
    st->used -= BlockSize(base);
    std::free(base);
}

void* Realloc(void* udata, void* ptr, duk_size_t size) {
    if (!ptr) return Alloc(udata, size);
    if (size == 0) {
        Free(udata, ptr);
        return nullptr;
    }
    auto* st = static_cast<RunState*>(udata);
    void* base = static_cast<char*>(ptr) - kHeader;
    const std::size_t old = BlockSize(base);
    // Only growth is checked against the cap, using the same overflow-free form on the difference;
    // with old 40 and size 70, the extra 30 must fit under cap - used. Shrinking always passes.
    if (size > old && (size - old > st->cap || st->used > st->cap - (size - old))) {
        st->capHit = true;
        return nullptr;
    }
    void* grown = std::realloc(base, size + kHeader);
    if (!grown) return nullptr;
    // used is updated only after realloc succeeds, so a failed realloc leaves both the old block
    // and the count as they were.
    st->used = st->used - old + size;
    BlockSize(grown) = size;
    return static_cast<char*>(grown) + kHeader;
}

[[noreturn]] void Fatal(void*, const char* msg) {
    std::fprintf(stderr, "script engine: fatal error: %s\n", msg ? msg : "");
    std::abort();
}

using script::ArgStr;
using script::PushStr;

// Skips a UTF-8 byte-order mark and turns a leading "#" directive line into a comment,
// keeping the line numbers.
std::string PrepareSource(std::string_view text) {
    // The byte-order mark is removed first, so a file starting with the mark and then "#" still
    // has its directive line turned into a comment.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
    std::string src;
    if (!text.empty() && text.front() == '#') {
        // Replacing the single "#" with "//" comments out only the first line and keeps its
        // newline, so "#target x\nfoo()" becomes "//target x\nfoo()" and errors report the same
        // line numbers as the file.
        src = "//";
        src.append(text.substr(1));
    } else {
        src.assign(text);
    }
    return src;
}

// --- native functions behind the object model -------------------------------------------

duk_ret_t NArgsSet(duk_context* ctx) {
    ScriptArgs::Instance().SetUTF8(ArgStr(ctx, 0), ArgStr(ctx, 1));
    return 0;
}
duk_ret_t NArgsGet(duk_context* ctx) {
    PushStr(ctx, ScriptArgs::Instance().GetUTF8(ArgStr(ctx, 0)));
    return 1;
}
duk_ret_t NArgsIsDefined(duk_context* ctx) {
    duk_push_boolean(ctx, ScriptArgs::Instance().IsDefinedUTF8(ArgStr(ctx, 0)));
    return 1;
}
duk_ret_t NFileExecute(duk_context* ctx) {
    // Returns whatever platform::OpenFile reports as a boolean to the script.
    duk_push_boolean(ctx, platform::OpenFile(std::filesystem::path(ArgStr(ctx, 0))));
    return 1;
}
duk_ret_t NFileExists(duk_context* ctx) {
    std::error_code ec;
    // The error_code overload turns any filesystem error into false instead of throwing into the
    // engine.
    duk_push_boolean(ctx, std::filesystem::exists(std::filesystem::path(ArgStr(ctx, 0)), ec));
    return 1;
}
// Counts one nesting level for as long as a doScript body runs, and undoes it when the scope ends.
struct DepthGuard {
    explicit DepthGuard(RunState* st) : fSt(st) { ++fSt->depth; }
    ~DepthGuard() { --fSt->depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    RunState* fSt;
};

// Runs a text as global code of the current run; its errors go to the calling script.
duk_ret_t CompileAndCall(duk_context* ctx, const std::string& text, const std::string& name) {
    // Checked before compiling, so calls made while the depth is 0 to 15 run and the next,
    // seventeenth level from the top script, raises a RangeError in the calling script.
    if (tRun->depth >= 16) (void)duk_error(ctx, DUK_ERR_RANGE_ERROR, "doScript nested too deeply");
    const std::string src = PrepareSource(text);
    PushStr(ctx, name);
    duk_compile_lstring_filename(ctx, 0, src.data(), src.size());
    // The guard starts after compilation, so only the call itself counts as a nested level; the
    // call's result is left on the stack as the native's return value.
    DepthGuard guard(tRun);
    duk_call(ctx, 0);
    return 1;
}
duk_ret_t NDoScriptText(duk_context* ctx) { return CompileAndCall(ctx, ArgStr(ctx, 0), "doScript"); }
duk_ret_t NDoScriptFile(duk_context* ctx) {
    const std::string path = ArgStr(ctx, 0);
    std::string bytes;
    // Only bytes stored earlier by ApproveScriptFile, under exactly this path string, are run; the
    // file on disk is never read here.
    if (!ScriptEngine::Instance().GetApprovedScript(path, bytes)) {
        (void)duk_error(ctx, DUK_ERR_ERROR, "doScript: not an approved script file: %s", path.c_str());
    }
    return CompileAndCall(ctx, bytes, path);
}
duk_ret_t NAskUser(duk_context* ctx) {
    ScriptQuestion q;
    q.message = ArgStr(ctx, 0);
    // Argument 1 is read as an array-like value; each element is fetched by index, turned into
    // text, and popped to keep the stack balanced.
    const duk_size_t n = duk_get_length(ctx, 1);
    for (duk_size_t i = 0; i < n; ++i) {
        duk_get_prop_index(ctx, 1, static_cast<duk_uarridx_t>(i));
        q.buttons.push_back(ArgStr(ctx, -1));
        duk_pop(ctx);
    }
    q.title = ArgStr(ctx, 2);
    q.defaultButton = duk_to_int32(ctx, 3);
    duk_push_int(ctx, ScriptEngine::Instance().AskUser(q));
    return 1;
}

// Each entry gives the script-visible name, the native and its fixed argument count; the all-null
// entry ends the list for duk_put_function_list.
const duk_function_list_entry kNatives[] = {
    {"argsSet", NArgsSet, 2},
    {"argsGet", NArgsGet, 1},
    {"argsIsDefined", NArgsIsDefined, 1},
    {"fileExecute", NFileExecute, 1},
    {"fileExists", NFileExists, 1},
    {"doScriptText", NDoScriptText, 1},
    {"doScriptFile", NDoScriptFile, 1},
    {"askUser", NAskUser, 4},
    {nullptr, nullptr, 0},
};

// The object model, written in the engine's own language over the natives above. The
// natives object is handed to this function only; scripts never see it.
const char* const kObjectModel = R"JS(function (h, global) {
  function str(v) { return (v === undefined || v === null) ? "" : String(v); }
  function FileObj(path) {
    this.fsName = path;
    this.fullName = path;
    var i = path.lastIndexOf("/");
    this.name = i >= 0 ? path.substring(i + 1) : path;
    this.path = i > 0 ? path.substring(0, i) : (i === 0 ? "/" : "");
  }
  Object.defineProperty(FileObj.prototype, "exists", {
    get: function () { return h.fileExists(this.fsName); }
  });
  FileObj.prototype.execute = function () { return h.fileExecute(this.fsName); };
  FileObj.prototype.toString = function () { return this.fullName; };
  function File(path) { return new FileObj(str(path)); }
  File.prototype = FileObj.prototype;
  FileObj.prototype.constructor = File;

  var ScriptLanguage = { JAVASCRIPT: 1246973031 };

  var scriptArgs = {
    set: function (n, v) { h.argsSet(str(n), str(v)); },
    get: function (n) { return h.argsGet(str(n)); },
    isDefined: function (n) { return h.argsIsDefined(str(n)); }
  };

  var app = {};
  Object.defineProperty(app, "scriptArgs", { value: scriptArgs, enumerable: true });
  app.doScript = function (what, language) {
    if (language !== undefined && language !== ScriptLanguage.JAVASCRIPT)
      throw new Error("Unsupported script language.");
    if (what instanceof FileObj) return h.doScriptFile(what.fsName);
    return h.doScriptText(str(what));
  };
  app.askUser = function (message, buttons, title, defaultButton) {
    var b = [];
    for (var i = 0; buttons && i < buttons.length; i++) b.push(str(buttons[i]));
    return h.askUser(str(message), b, str(title), defaultButton === undefined ? 0 : (defaultButton | 0));
  };

  global.app = app;
  global.File = File;
  global.ScriptLanguage = ScriptLanguage;
})JS";

std::string ErrorText(duk_context* ctx) {
    std::string text = ArgStr(ctx, -1);
    if (duk_is_object(ctx, -1)) {
        duk_get_prop_string(ctx, -1, "lineNumber");
        if (duk_is_number(ctx, -1)) text += " (line " + std::to_string(duk_get_int(ctx, -1)) + ")";
        duk_pop(ctx);
    }
    return text;
}

// A timeout outranks a memory-cap hit, and both replace the code the caller would otherwise
// report, since an error thrown after either is a symptom of that limit.
ErrorCode Classify(const RunState& st, ErrorCode otherwise) {
    if (st.timedOut) return kScriptErrTimeLimit;
    if (st.capHit) return kScriptErrMemoryCap;
    return otherwise;
}

// Destroys the heap and puts back the previous thread-local run on every return path.
struct HeapGuard {
    duk_context* ctx;
    RunState* previous;
    ~HeapGuard() {
        if (ctx) duk_destroy_heap(ctx);
        tRun = previous;
    }
};

ErrorCode RunInFreshHeap(std::string_view text, std::string_view sourceName,
                         const ScriptLimits& limits, std::string& error) {
    // st is declared before the guard, so it is still alive while duk_destroy_heap frees blocks
    // through Free with &st as its user data.
    RunState st;
    st.cap = limits.memoryCapBytes;
    st.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeLimitMs);
    duk_context* ctx = duk_create_heap(Alloc, Realloc, Free, &st, Fatal);
    if (!ctx) {
        error = "the script engine could not start";
        return Classify(st, kScriptErrEngine);
    }
    // The guard records the outer run before tRun is pointed at this one, so a nested run on the
    // same thread leaves the outer pointer intact.
    HeapGuard guard{ctx, tRun};
    tRun = &st;

    // The object model first.
    duk_push_string(ctx, "object model");
    // The object model compiles to a function and is called with two arguments, the natives object
    // and the global object, so it can define globals while the natives object stays private to
    // it.
    if (duk_pcompile_string_filename(ctx, DUK_COMPILE_FUNCTION, kObjectModel) != 0) {
        error = ErrorText(ctx);
        return Classify(st, kScriptErrEngine);
    }
    duk_push_object(ctx);
    duk_put_function_list(ctx, -1, kNatives);
    duk_push_global_object(ctx);
    if (duk_pcall(ctx, 2) != DUK_EXEC_SUCCESS) {
        error = ErrorText(ctx);
        return Classify(st, kScriptErrEngine);
    }
    // Drops the model function's return value.
    duk_pop(ctx);
    // Then the document model, over the same natives.
    duk_push_string(ctx, "app model");
    // The app model's natives object carries both native lists, so it can use the same basic
    // natives as the object model plus its own.
    if (duk_pcompile_string_filename(ctx, DUK_COMPILE_FUNCTION, script::kAppObjectModel) != 0) {
        error = ErrorText(ctx);
        return Classify(st, kScriptErrEngine);
    }
    duk_push_object(ctx);
    duk_put_function_list(ctx, -1, kNatives);
    duk_put_function_list(ctx, -1, script::kAppNatives);
    duk_push_global_object(ctx);
    if (duk_pcall(ctx, 2) != DUK_EXEC_SUCCESS) {
        error = ErrorText(ctx);
        return Classify(st, kScriptErrEngine);
    }
    duk_pop(ctx);

    // The user's source is compiled as global code, with sourceName as the file name shown in
    // errors.
    const std::string src = PrepareSource(text);
    duk_push_lstring(ctx, sourceName.data(), sourceName.size());
    if (duk_pcompile_lstring_filename(ctx, 0, src.data(), src.size()) != 0) {
        error = ErrorText(ctx);
        // A compile failure counts as a syntax error and a failure while running counts as an
        // exception, unless Classify finds a timeout or a cap hit.
        return Classify(st, kScriptErrSyntax);
    }
    if (duk_pcall(ctx, 0) != DUK_EXEC_SUCCESS) {
        error = ErrorText(ctx);
        return Classify(st, kScriptErrException);
    }
    error.clear();
    return kSuccess;
}

}  // namespace

ScriptEngine& ScriptEngine::Instance() {
    static ScriptEngine engine;
    return engine;
}

ErrorCode ScriptEngine::RunUTF8(std::string_view text, std::string_view sourceName) {
    // Limits are copied under the lock and the script runs without it, because natives such as
    // doScriptFile and askUser lock fMutex themselves.
    const ScriptLimits limits = GetLimits();
    std::string error;
    const ErrorCode rc = RunInFreshHeap(text, sourceName, limits, error);
    std::lock_guard<std::mutex> lock(fMutex);
    fLastError = std::move(error);
    return rc;
}

std::string ScriptEngine::GetLastErrorText() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fLastError;
}

void ScriptEngine::SetLimits(const ScriptLimits& limits) {
    std::lock_guard<std::mutex> lock(fMutex);
    fLimits = limits;
}

ScriptLimits ScriptEngine::GetLimits() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fLimits;
}

ScriptEngine::QuestionHandler ScriptEngine::SetQuestionHandler(QuestionHandler handler) {
    std::lock_guard<std::mutex> lock(fMutex);
    // Returns the previous handler so a caller can put it back after a temporary swap.
    return std::exchange(fQuestionHandler, std::move(handler));
}

int32 ScriptEngine::AskUser(const ScriptQuestion& q) {
    QuestionHandler handler;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // The handler is copied under the lock and called after releasing it, so it may call back
        // into the engine; with no handler set, the question goes to AskSessionUser.
        handler = fQuestionHandler;
    }
    return handler ? handler(q) : AskSessionUser(q);
}

void ScriptEngine::ApproveScriptFile(const IDFile& file, std::string bytes) {
    std::lock_guard<std::mutex> lock(fMutex);
    // Stored under the path's string form; a later doScript must pass exactly this string to find
    // the bytes.
    fApproved.insert_or_assign(file.GetPath().string(), std::move(bytes));
}

void ScriptEngine::ForgetApprovedScripts() {
    std::lock_guard<std::mutex> lock(fMutex);
    fApproved.clear();
}

bool ScriptEngine::GetApprovedScript(const std::string& path, std::string& bytes) const {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fApproved.find(path);
    if (it == fApproved.end()) return false;
    bytes = it->second;
    return true;
}

}  // namespace host

// The engine's execution-timeout hook (see cmake/Dependencies.cmake). It also ends a run
// that reached the memory cap, so that a script catching its out-of-memory errors cannot
// go on.
duk_bool_t pgx_duk_exec_timeout_check(void* udata) {
    // udata is the RunState given to duk_create_heap; with none, the hook never ends a run.
    auto* st = static_cast<host::RunState*>(udata);
    if (!st) return 0;
    // Once either limit is reached, every later check answers 1, so the run keeps being stopped.
    if (st->timedOut || st->capHit) return 1;
    if (std::chrono::steady_clock::now() >= st->deadline) {
        st->timedOut = true;
        return 1;
    }
    return 0;
}
