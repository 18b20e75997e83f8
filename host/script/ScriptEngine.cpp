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

#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "platform/Platform.h"

namespace host {
namespace {

// One run's budget: the engine's allocator and its timeout hook share it.
struct RunState {
    std::chrono::steady_clock::time_point deadline;
    bool timedOut = false;
    std::size_t cap = 0;
    std::size_t used = 0;
    bool capHit = false;
    int depth = 0;  // nested doScript calls
};

thread_local RunState* tRun = nullptr;

// Every block carries its size in front, so that the cap can be kept exactly.
constexpr std::size_t kHeader = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;

std::size_t& BlockSize(void* base) { return *static_cast<std::size_t*>(base); }

void* Alloc(void* udata, duk_size_t size) {
    auto* st = static_cast<RunState*>(udata);
    if (size == 0) return nullptr;
    if (size > st->cap || st->used > st->cap - size) {
        st->capHit = true;
        return nullptr;
    }
    void* base = std::malloc(size + kHeader);
    if (!base) return nullptr;
    BlockSize(base) = size;
    st->used += size;
    return static_cast<char*>(base) + kHeader;
}

void Free(void* udata, void* ptr) {
    if (!ptr) return;
    auto* st = static_cast<RunState*>(udata);
    void* base = static_cast<char*>(ptr) - kHeader;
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
    if (size > old && (size - old > st->cap || st->used > st->cap - (size - old))) {
        st->capHit = true;
        return nullptr;
    }
    void* grown = std::realloc(base, size + kHeader);
    if (!grown) return nullptr;
    st->used = st->used - old + size;
    BlockSize(grown) = size;
    return static_cast<char*>(grown) + kHeader;
}

[[noreturn]] void Fatal(void*, const char* msg) {
    std::fprintf(stderr, "script engine: fatal error: %s\n", msg ? msg : "");
    std::abort();
}

std::string ArgStr(duk_context* ctx, duk_idx_t i) {
    duk_size_t n = 0;
    const char* s = duk_safe_to_lstring(ctx, i, &n);
    return std::string(s, n);
}

void PushStr(duk_context* ctx, const std::string& s) { duk_push_lstring(ctx, s.data(), s.size()); }

// Skips a UTF-8 byte-order mark and turns a leading "#" directive line into a comment,
// keeping the line numbers.
std::string PrepareSource(std::string_view text) {
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
    std::string src;
    if (!text.empty() && text.front() == '#') {
        src = "//";
        src.append(text.substr(1));
    } else {
        src.assign(text);
    }
    return src;
}

DocumentList* Docs() { return DocumentList::GetAppDocumentList(); }

Document* DocArg(duk_context* ctx, duk_idx_t i) {
    const auto id = static_cast<uint32>(duk_to_uint32(ctx, i));
    DocumentList* list = Docs();
    Document* doc = list ? list->FindDocByID(id) : nullptr;
    if (!doc) (void)duk_error(ctx, DUK_ERR_ERROR, "The document is no longer open.");
    return doc;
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
    duk_push_boolean(ctx, platform::OpenFile(std::filesystem::path(ArgStr(ctx, 0))));
    return 1;
}
// Reading a text file: the whole file (at most kMaxReadBytes, a regular file), or undefined.
constexpr std::uintmax_t kMaxReadBytes = 4u * 1024u * 1024u;
duk_ret_t NFileRead(duk_context* ctx) {
    const std::filesystem::path path(ArgStr(ctx, 0));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return 0;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxReadBytes) return 0;
    std::string bytes;
    if (!platform::ReadFileBytes(path, bytes) || bytes.size() > kMaxReadBytes) return 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    PushStr(ctx, bytes);
    return 1;
}
duk_ret_t NFileExists(duk_context* ctx) {
    std::error_code ec;
    duk_push_boolean(ctx, std::filesystem::exists(std::filesystem::path(ArgStr(ctx, 0)), ec));
    return 1;
}
duk_ret_t NDocIds(duk_context* ctx) {
    duk_push_array(ctx);
    if (DocumentList* list = Docs()) {
        for (int32 i = 0; i < list->GetDocCount(); ++i) {
            duk_push_uint(ctx, list->GetNthDoc(i)->GetID());
            duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
        }
    }
    return 1;
}
duk_ret_t NActiveDoc(duk_context* ctx) {
    DocumentList* list = Docs();
    Document* doc = list ? list->GetActiveDocument() : nullptr;
    if (doc) {
        duk_push_uint(ctx, doc->GetID());
    } else {
        duk_push_int(ctx, -1);
    }
    return 1;
}
duk_ret_t NDocName(duk_context* ctx) {
    PushStr(ctx, DocArg(ctx, 0)->GetNameUTF8());
    return 1;
}
duk_ret_t NDocPath(duk_context* ctx) {
    PushStr(ctx, DocArg(ctx, 0)->GetFile().GetPath().string());
    return 1;
}
duk_ret_t NDocConverted(duk_context* ctx) {
    duk_push_boolean(ctx, DocArg(ctx, 0)->IsConverted());
    return 1;
}
duk_ret_t NDocPages(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    duk_push_array(ctx);
    duk_uarridx_t i = 0;
    for (const PageSize& p : doc->Pages()) {
        duk_push_array(ctx);
        duk_push_number(ctx, p.width);
        duk_put_prop_index(ctx, -2, 0);
        duk_push_number(ctx, p.height);
        duk_put_prop_index(ctx, -2, 1);
        duk_put_prop_index(ctx, -2, i++);
    }
    return 1;
}
duk_ret_t NDocGetArray(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const MetaData* meta = doc->GetMetaData();
    if (!meta) return 0;  // undefined
    const std::vector<std::string> items = meta->GetArray(ArgStr(ctx, 1), ArgStr(ctx, 2));
    duk_push_array(ctx);
    for (std::size_t i = 0; i < items.size(); ++i) {
        PushStr(ctx, items[i]);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    return 1;
}
duk_ret_t NDocSetArray(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    MetaData* meta = doc->GetMetaData();
    if (!meta) {
        duk_push_false(ctx);
        return 1;
    }
    std::vector<std::string> items;
    const duk_size_t n = duk_get_length(ctx, 3);
    for (duk_size_t i = 0; i < n; ++i) {
        duk_get_prop_index(ctx, 3, static_cast<duk_uarridx_t>(i));
        items.push_back(ArgStr(ctx, -1));
        duk_pop(ctx);
    }
    meta->SetArray(ArgStr(ctx, 1), ArgStr(ctx, 2), std::move(items));
    duk_push_true(ctx);
    return 1;
}
duk_ret_t NDocSave(duk_context* ctx) {
    duk_push_boolean(ctx, DocArg(ctx, 0)->Save());
    return 1;
}

struct DepthGuard {
    explicit DepthGuard(RunState* st) : fSt(st) { ++fSt->depth; }
    ~DepthGuard() { --fSt->depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    RunState* fSt;
};

// Runs a text as global code of the current run; its errors go to the calling script.
duk_ret_t CompileAndCall(duk_context* ctx, const std::string& text, const std::string& name) {
    if (tRun->depth >= 16) (void)duk_error(ctx, DUK_ERR_RANGE_ERROR, "doScript nested too deeply");
    const std::string src = PrepareSource(text);
    PushStr(ctx, name);
    duk_compile_lstring_filename(ctx, 0, src.data(), src.size());
    DepthGuard guard(tRun);
    duk_call(ctx, 0);
    return 1;
}
duk_ret_t NDoScriptText(duk_context* ctx) { return CompileAndCall(ctx, ArgStr(ctx, 0), "doScript"); }
duk_ret_t NDoScriptFile(duk_context* ctx) {
    const std::string path = ArgStr(ctx, 0);
    std::string bytes;
    if (!ScriptEngine::Instance().GetApprovedScript(path, bytes)) {
        (void)duk_error(ctx, DUK_ERR_ERROR, "doScript: not an approved script file: %s", path.c_str());
    }
    return CompileAndCall(ctx, bytes, path);
}
duk_ret_t NAskUser(duk_context* ctx) {
    ScriptQuestion q;
    q.message = ArgStr(ctx, 0);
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

const duk_function_list_entry kNatives[] = {
    {"argsSet", NArgsSet, 2},
    {"argsGet", NArgsGet, 1},
    {"argsIsDefined", NArgsIsDefined, 1},
    {"fileExecute", NFileExecute, 1},
    {"fileExists", NFileExists, 1},
    {"fileRead", NFileRead, 1},
    {"docIds", NDocIds, 0},
    {"activeDoc", NActiveDoc, 0},
    {"docName", NDocName, 1},
    {"docPath", NDocPath, 1},
    {"docConverted", NDocConverted, 1},
    {"docPages", NDocPages, 1},
    {"docGetArray", NDocGetArray, 3},
    {"docSetArray", NDocSetArray, 4},
    {"docSave", NDocSave, 1},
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
  // Text files open for reading only ("r"); other modes are refused (false).
  FileObj.prototype.encoding = "UTF-8";
  FileObj.prototype.open = function (mode) {
    this._text = undefined;
    if (str(mode) !== "r") return false;
    var t = h.fileRead(this.fsName);
    if (t === undefined) return false;
    this._text = t;
    this._pos = 0;
    return true;
  };
  Object.defineProperty(FileObj.prototype, "eof", {
    get: function () { return this._text === undefined || this._pos >= this._text.length; }
  });
  FileObj.prototype.read = function () {
    if (this._text === undefined) return "";
    var rest = this._text.substring(this._pos);
    this._pos = this._text.length;
    return rest;
  };
  FileObj.prototype.readln = function () {
    if (this._text === undefined || this._pos >= this._text.length) return "";
    var lf = this._text.indexOf("\n", this._pos);
    var end = lf < 0 ? this._text.length : lf;
    var line = this._text.substring(this._pos, end);
    this._pos = lf < 0 ? this._text.length : lf + 1;
    return line.charAt(line.length - 1) === "\r" ? line.substring(0, line.length - 1) : line;
  };
  FileObj.prototype.close = function () {
    var open = this._text !== undefined;
    this._text = undefined;
    return open;
  };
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

  var DC = "http://purl.org/dc/elements/1.1/";
  function Metadata(id) { this._id = id; }
  Object.defineProperty(Metadata.prototype, "keywords", {
    get: function () {
      var a = h.docGetArray(this._id, DC, "subject");
      if (a === undefined) throw new Error("The document has no metadata.");
      return a;
    },
    set: function (v) {
      var a = [];
      for (var i = 0; v && i < v.length; i++) a.push(str(v[i]));
      if (!h.docSetArray(this._id, DC, "subject", a)) throw new Error("The document has no metadata.");
    }
  });
  Metadata.prototype.countContainer = function (ns, path) {
    var a = h.docGetArray(this._id, str(ns), str(path));
    return a === undefined ? 0 : a.length;
  };
  Metadata.prototype.getProperty = function (ns, path) {
    var m = /^(.*)\[(\d+)\]$/.exec(str(path));
    if (!m) return "";
    var a = h.docGetArray(this._id, str(ns), m[1]), i = +m[2];
    return (a && i >= 1 && i <= a.length) ? a[i - 1] : "";
  };

  function Page(width, height) {
    this.width = width;
    this.height = height;
    this.bounds = [0, 0, height, width];
  }
  function collection(items) {
    items.item = function (i) { return this[i]; };
    return items;
  }
  function Doc(id) {
    this._id = id;
    this.metadataPreferences = new Metadata(id);
  }
  Object.defineProperty(Doc.prototype, "name", { get: function () { return h.docName(this._id); } });
  Object.defineProperty(Doc.prototype, "converted", { get: function () { return h.docConverted(this._id); } });
  Object.defineProperty(Doc.prototype, "fullName", {
    get: function () {
      var p = h.docPath(this._id);
      if (!p) throw new Error("The document has not been saved yet.");
      return new FileObj(p);
    }
  });
  Object.defineProperty(Doc.prototype, "pages", {
    get: function () {
      var s = h.docPages(this._id), c = [];
      for (var i = 0; i < s.length; i++) c.push(new Page(s[i][0], s[i][1]));
      return collection(c);
    }
  });
  Doc.prototype.save = function () { return h.docSave(this._id); };

  var app = {};
  Object.defineProperty(app, "scriptArgs", { value: scriptArgs, enumerable: true });
  Object.defineProperty(app, "documents", {
    enumerable: true,
    get: function () {
      var ids = h.docIds(), c = [];
      for (var i = 0; i < ids.length; i++) c.push(new Doc(ids[i]));
      return collection(c);
    }
  });
  Object.defineProperty(app, "activeDocument", {
    enumerable: true,
    get: function () {
      var id = h.activeDoc();
      if (id < 0) throw new Error("No documents are open.");
      return new Doc(id);
    }
  });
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

ErrorCode Classify(const RunState& st, ErrorCode otherwise) {
    if (st.timedOut) return kScriptErrTimeLimit;
    if (st.capHit) return kScriptErrMemoryCap;
    return otherwise;
}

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
    RunState st;
    st.cap = limits.memoryCapBytes;
    st.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeLimitMs);
    duk_context* ctx = duk_create_heap(Alloc, Realloc, Free, &st, Fatal);
    if (!ctx) {
        error = "the script engine could not start";
        return Classify(st, kScriptErrEngine);
    }
    HeapGuard guard{ctx, tRun};
    tRun = &st;

    // The object model first.
    duk_push_string(ctx, "object model");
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
    duk_pop(ctx);

    const std::string src = PrepareSource(text);
    duk_push_lstring(ctx, sourceName.data(), sourceName.size());
    if (duk_pcompile_lstring_filename(ctx, 0, src.data(), src.size()) != 0) {
        error = ErrorText(ctx);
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
    return std::exchange(fQuestionHandler, std::move(handler));
}

int32 ScriptEngine::AskUser(const ScriptQuestion& q) {
    QuestionHandler handler;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        handler = fQuestionHandler;
    }
    return handler ? handler(q) : AskSessionUser(q);
}

void ScriptEngine::ApproveScriptFile(const IDFile& file, std::string bytes) {
    std::lock_guard<std::mutex> lock(fMutex);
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
    auto* st = static_cast<host::RunState*>(udata);
    if (!st) return 0;
    if (st->timedOut || st->capHit) return 1;
    if (std::chrono::steady_clock::now() >= st->deadline) {
        st->timedOut = true;
        return 1;
    }
    return 0;
}
