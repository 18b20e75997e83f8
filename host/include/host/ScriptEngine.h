// The host's script engine (Duktape, ECMAScript 5): runs script files and script texts with
// the small object model the plug-ins' scripts use:
//   app.scriptArgs.set(name, value) / get(name) / isDefined(name)
//   app.doScript(fileOrText, ScriptLanguage.JAVASCRIPT)
//   app.askUser(message, buttons, title, defaultButton) -> index chosen by the user, or -1
//   File(path) / new File(path): fsName, fullName, name, path, exists, execute() (hands the
//     file to the platform's opener, platform::OpenFile), open/read/readln/eof/write/writeln/
//     close (UTF-8 text), File.saveDialog(prompt, name) / File.openDialog(prompt) (the host's
//     choosers; null when cancelled); Folder(path).exists
//   app.documents, app.activeDocument, app.open(file), documents, pages, page items, swatches,
//     metadata and export: host/document/README.md
// Scripts get no other file or network access. Every run has a fresh heap, a time limit and
// a memory cap; a leading "#" directive line is skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "host/PMString.h"

namespace host {

// Error codes of a run. 0 means the script ran to its end.
enum : ErrorCode {
    kScriptErrSyntax = 30001,     // the text does not compile
    kScriptErrException = 30002,  // an exception was not caught by the script
    kScriptErrTimeLimit = 30003,  // the run took longer than the time limit
    kScriptErrMemoryCap = 30004,  // the run needed more memory than the cap
    kScriptErrNoFile = 30005,     // the script file could not be read
    kScriptErrEngine = 30006,     // no engine of that name, or it could not start
};

struct ScriptLimits {
    uint32 timeLimitMs = 30000;
    std::size_t memoryCapBytes = 128u * 1024u * 1024u;
};

// A question a script puts to the user (app.askUser).
struct ScriptQuestion {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    int32 defaultButton = 0;
};

class ScriptEngine {
public:
    static constexpr uint32 kDefaultIID = 89862;
    static ScriptEngine& Instance();

    // The host's script utility. The engine name is "main"; request and undo are unused.
    ErrorCode RunFileInEngine(const PMString& engineName, const IDFile& file,
                              const void* request = nullptr, bool undoable = false);
    ErrorCode RunScriptInEngine(const PMString& engineName, const PMString& script,
                                const void* request = nullptr, bool undoable = false);
    // Runs the given bytes as the text of file (read once by the caller, e.g. after a
    // signature check), so that what runs is exactly what was checked.
    ErrorCode RunFileTextInEngine(const PMString& engineName, const IDFile& file,
                                  std::string_view bytes);

    // UTF-8 core of the above. sourceName names the text in error messages.
    ErrorCode RunUTF8(std::string_view text, std::string_view sourceName);

    // The last run's error text ("" after a run without error).
    std::string GetLastErrorText() const;

    void SetLimits(const ScriptLimits& limits);
    ScriptLimits GetLimits() const;

    // Who answers app.askUser. Without one, the current session's scripted user answers
    // (AskSessionUser); without a session the question is closed (-1).
    using QuestionHandler = std::function<int32(const ScriptQuestion&)>;
    QuestionHandler SetQuestionHandler(QuestionHandler handler);
    int32 AskUser(const ScriptQuestion& q);

    // app.doScript(File) runs only files the host approved, with the approved bytes.
    void ApproveScriptFile(const IDFile& file, std::string bytes);
    void ForgetApprovedScripts();
    bool GetApprovedScript(const std::string& path, std::string& bytes) const;

private:
    mutable std::mutex fMutex;
    ScriptLimits fLimits;
    std::string fLastError;
    QuestionHandler fQuestionHandler;
    std::map<std::string, std::string> fApproved;
};

class ScriptedUser;
class Transcript;
// A question handler that lets the scripted user answer (its next "answer-alert" step, by
// button text or number; no step cancels) and writes the question and the answer to the
// transcript as a "script-dialog" event when one is given.
ScriptEngine::QuestionHandler ScriptQuestionsToUser(ScriptedUser& user, Transcript* transcript);
// The current session's alert recorder answers (recorded as a "script-dialog" alert).
int32 AskSessionUser(const ScriptQuestion& q);

}  // namespace host
