/*
 * Tests the script engine from the host side: running script text under time and memory limits
 * with one error code per kind of failure, a fresh global scope per run, the argument store that
 * host and scripts share, File.execute through the platform opener, app.doScript, app.askUser
 * routed to a handler or scripted user, and documents with their metadata as scripts see them.
 * Engine, argument store and application document list are reached through static accessors and
 * outlive each test. The fixture therefore resets them before each test and clears handler, limits
 * and documents after it. Scripts report results by setting app.scriptArgs, which Arg reads back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

using host::ScriptArgs;
using host::ScriptEngine;

class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptArgs::Instance().Reset();
        ScriptEngine::Instance().SetLimits(host::ScriptLimits{});
        ScriptEngine::Instance().ForgetApprovedScripts();
        host::DocumentList::GetAppDocumentList()->CloseAll();
    }
    void TearDown() override {
        // Handlers set by tests capture their locals by reference, so the handler is cleared
        // before those locals go out of scope.
        ScriptEngine::Instance().SetQuestionHandler(nullptr);
        ScriptEngine::Instance().SetLimits(host::ScriptLimits{});
        host::DocumentList::GetAppDocumentList()->CloseAll();
    }
    // Every run gets the same script name; the returned code is the only result besides what the
    // script leaves in the argument store.
    static ErrorCode Run(const std::string& text) { return ScriptEngine::Instance().RunUTF8(text, "test.jsx"); }
    static std::string Arg(const std::string& name) { return ScriptArgs::Instance().GetUTF8(name); }
    // Each test gets its own temporary root for the files it writes.
    testsupport::TempHome fHome;
};

// One row: a script and the code its run must return.
struct RunCase {
    const char* name;
    const char* script;
    ErrorCode code;
};

TEST_F(ScriptEngineTest, RunsAndReportsEachKindOfFailureWithItsOwnCode) {
    // A directive line is skipped only as the first line, also right after a UTF-8 byte-order
    // mark; later it is a syntax error. The catching variants check that a script's own try/catch
    // cannot swallow a limit stop.
    const RunCase cases[] = {
        {"plain statement", "app.scriptArgs.set('r', String(1 + 2));", kSuccess},
        {"leading directive line", "#target somewhere\napp.scriptArgs.set('r', 'ran');", kSuccess},
        {"directive after byte-order mark", "\xEF\xBB\xBF#include nothing\napp.scriptArgs.set('r', 'ran');", kSuccess},
        {"syntax error", "var x = ;", host::kScriptErrSyntax},
        {"directive line later is a syntax error", "var a = 1;\n#x\n", host::kScriptErrSyntax},
        {"uncaught exception", "throw new Error('boom');", host::kScriptErrException},
        {"caught exception", "try { throw 1; } catch (e) {}", kSuccess},
        // The limit under test is small, the other one far away, so that only it can stop the run.
        {"endless loop", "for (;;) {}", host::kScriptErrTimeLimit},
        {"endless loop that catches", "for (;;) { try { for (;;) {} } catch (e) {} }", host::kScriptErrTimeLimit},
        {"memory hog", "var s = 'x'; for (;;) s = s + s;", host::kScriptErrMemoryCap},
        {"memory hog that catches", "var a = [], s = 'y'; for (;;) { try { s = s + s; a.push(s); } catch (e) {} }",
         host::kScriptErrMemoryCap},
        {"no file access beyond File", "require('fs');", host::kScriptErrException},
    };
    // Only the time-limit cases run under the short limit: on a loaded machine a sanitizer build
    // can take longer than that to set up a heap, and a good script must not fail for it.
    const host::ScriptLimits timeTest{/*timeLimitMs*/ 300, /*memoryCapBytes*/ 256u * 1024u * 1024u};
    // Ten minutes of time and a 2 MiB cap, so only memory can stop these runs.
    const host::ScriptLimits memoryTest{/*timeLimitMs*/ 600000, /*memoryCapBytes*/ 2u * 1024u * 1024u};
    // Both limits far away, for cases that must finish on their own.
    const host::ScriptLimits roomy{/*timeLimitMs*/ 600000, /*memoryCapBytes*/ 256u * 1024u * 1024u};
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The limits follow the expected code: "memory hog" expects kScriptErrMemoryCap and so
        // runs under memoryTest.
        ScriptEngine::Instance().SetLimits(c.code == host::kScriptErrMemoryCap ? memoryTest
                                           : c.code == host::kScriptErrTimeLimit ? timeTest
                                                                                 : roomy);
        // Erasing "r" first keeps a value from an earlier case from passing the check below.
        ScriptArgs::Instance().Erase("r");
        EXPECT_EQ(Run(c.script), c.code) << ScriptEngine::Instance().GetLastErrorText();
        // Only successful scripts that mention 'r' are checked for having set it; "caught
        // exception" sets nothing.
        if (c.code == kSuccess && std::string(c.script).find("'r'") != std::string::npos) {
            EXPECT_TRUE(ScriptArgs::Instance().IsDefinedUTF8("r"));
        }
    }
}

TEST_F(ScriptEngineTest, EveryRunStartsWithAFreshHeap) {
    // Leaves both a declared variable and a property set directly on the global object.
    ASSERT_EQ(Run("var leftOver = 42; this.alsoLeft = 1;"), kSuccess);
    ASSERT_EQ(Run("app.scriptArgs.set('seen', typeof leftOver + ',' + typeof alsoLeft);"), kSuccess);
    // typeof of an undeclared name gives "undefined" without throwing, so this shows neither
    // global survived the earlier run.
    EXPECT_EQ(Arg("seen"), "undefined,undefined");
    // A run after a failed one is not affected by it.
    ScriptEngine::Instance().SetLimits({600000, 4u * 1024u * 1024u});
    ASSERT_EQ(Run("var s = 'x'; for (;;) s = s + s;"), host::kScriptErrMemoryCap);
    // The limits are still the tight 4 MiB ones here, so the engine has recovered from the failed
    // run.
    EXPECT_EQ(Run("app.scriptArgs.set('after', 'ok');"), kSuccess);
    EXPECT_EQ(Arg("after"), "ok");
}

TEST_F(ScriptEngineTest, ScriptArgumentsOutliveRunsAndSaveRestoreNests) {
    auto& args = ScriptArgs::Instance();
    // Quotes, a backslash and a newline must pass to the script and back unchanged.
    args.SetUTF8("in", "from host \"quoted\" \\ \n line");
    ASSERT_EQ(Run("app.scriptArgs.set('out', app.scriptArgs.get('in'));"
                  "app.scriptArgs.set('defined', String(app.scriptArgs.isDefined('in')) + ',' +"
                  " String(app.scriptArgs.isDefined('nope')) + ',[' + app.scriptArgs.get('nope') + ']');"),
              kSuccess);
    EXPECT_EQ(Arg("out"), "from host \"quoted\" \\ \n line");
    // isDefined is false for an unknown name and get gives an empty string for it, hence "[]".
    EXPECT_EQ(Arg("defined"), "true,false,[]");

    // Save pushes a snapshot and Restore pops the latest: the first Restore brings back "changed",
    // the second the original value without "extra", and a third finds nothing left and returns
    // false.
    args.Save();
    args.SetUTF8("out", "changed");
    args.SetUTF8("extra", "1");
    args.Save();
    args.Erase("out");
    EXPECT_FALSE(args.IsDefinedUTF8("out"));
    EXPECT_TRUE(args.Restore());
    EXPECT_EQ(Arg("out"), "changed");
    EXPECT_TRUE(args.Restore());
    EXPECT_EQ(Arg("out"), "from host \"quoted\" \\ \n line");
    EXPECT_FALSE(args.IsDefinedUTF8("extra"));
    EXPECT_FALSE(args.Restore());
}

TEST_F(ScriptEngineTest, NonAsciiTextRoundTrips) {
    // U+2028 is a line terminator in JavaScript and the emoji lies outside the Basic Multilingual
    // Plane, so it needs a surrogate pair in a JavaScript string; both must survive the trip.
    const std::string text = "\xC3\xA4\xE2\x80\xA8\xF0\x9F\x93\x96 end";  // a-umlaut, U+2028, a book emoji
    ScriptArgs::Instance().SetUTF8("in", text);
    ASSERT_EQ(Run("app.scriptArgs.set('out', app.scriptArgs.get('in'));"), kSuccess);
    EXPECT_EQ(Arg("out"), text);
}

TEST_F(ScriptEngineTest, FileExecuteHandsThePathToTheOpener) {
    // The folder name has a space, and the path must reach the opener unchanged.
    const std::string pdf = (fHome.Root() / "a b" / "x.pdf").string();
    testsupport::WriteFile(pdf, "%PDF-1.4\n");
    std::vector<std::string> opened;
    bool answer = true;
    // SetOpener returns the opener it replaces, restored at the end. The opener's answer becomes
    // the result of execute.
    platform::Opener previous = platform::SetOpener([&](const std::string& kind, const std::string& p) {
        opened.push_back(kind + ":" + p);
        return answer;
    });
    // File is called both without and with new; name is the last path component and fsName the
    // whole path.
    ASSERT_EQ(Run("var r = File(\"" + pdf + "\").execute();\n"
                  "if (r) app.scriptArgs.set(\"opened\", \"t\");\n"
                  "var f = new File('/tmp/y.pdf'); app.scriptArgs.set('name', f.name + '|' + f.fsName + '|' + (f instanceof File));"),
              kSuccess);
    EXPECT_EQ(opened, (std::vector<std::string>{"file:" + pdf}));
    EXPECT_EQ(Arg("opened"), "t");
    EXPECT_EQ(Arg("name"), "y.pdf|/tmp/y.pdf|true");

    // The lambda reads answer by reference, so this makes the opener refuse and execute return
    // false.
    answer = false;
    ASSERT_EQ(Run("app.scriptArgs.set('opened', String(File('" + pdf + "').execute()));"), kSuccess);
    EXPECT_EQ(Arg("opened"), "false");
    platform::SetOpener(previous);
}

TEST_F(ScriptEngineTest, DoScriptRunsTextsAndOnlyApprovedFiles) {
    auto& engine = ScriptEngine::Instance();
    const std::filesystem::path file = fHome.Root() / "inner.jsx";
    testsupport::WriteFile(file, "app.scriptArgs.set('inner', 'from disk');");
    // Not approved: the file is not read, the calling script gets the error.
    ASSERT_EQ(Run("try { app.doScript(File('" + file.string() + "'), ScriptLanguage.JAVASCRIPT); }"
                  " catch (e) { app.scriptArgs.set('err', 'refused'); }"),
              kSuccess);
    EXPECT_EQ(Arg("err"), "refused");
    // "inner" stays undefined, proving the file on disk never ran.
    EXPECT_FALSE(ScriptArgs::Instance().IsDefinedUTF8("inner"));

    // Approved: the approved bytes run, not what is on disk now.
    engine.ApproveScriptFile(IDFile(file), "#directive\napp.scriptArgs.set('inner', 'approved');");
    ASSERT_EQ(Run("app.doScript(File('" + file.string() + "'), ScriptLanguage.JAVASCRIPT);"), kSuccess);
    EXPECT_EQ(Arg("inner"), "approved");

    // doScript on text returns the value of its last expression, 5 * 2 = 10, and "g" declared
    // inside stays visible to the caller afterwards.
    ASSERT_EQ(Run("var v = app.doScript('var g = 5; g * 2', ScriptLanguage.JAVASCRIPT);"
                  "app.scriptArgs.set('text', v + ',' + g);"),
              kSuccess);
    EXPECT_EQ(Arg("text"), "10,5");
    // An unknown language number, a syntax error inside doScript, and a doScript that calls itself
    // without end all reach the outer run as kScriptErrException.
    EXPECT_EQ(Run("app.doScript('1', 12345);"), host::kScriptErrException);
    EXPECT_EQ(Run("app.doScript('var = ;');"), host::kScriptErrException);
    EXPECT_EQ(Run("function f() { app.doScript('f()'); } f();"), host::kScriptErrException);
}

TEST_F(ScriptEngineTest, AskUserGoesToTheQuestionHandler) {
    std::vector<host::ScriptQuestion> asked;
    // The handler answers 2 to every question, and askUser gives that number to the script.
    ScriptEngine::Instance().SetQuestionHandler([&](const host::ScriptQuestion& q) {
        asked.push_back(q);
        return 2;
    });
    // The arguments are message, buttons, title and default button index, each checked on the
    // recorded question.
    ASSERT_EQ(Run("app.scriptArgs.set('r', String(app.askUser('Go on?', ['Yes', 'No', 'Help'], 'Title', 1)));"),
              kSuccess);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, "Go on?");
    EXPECT_EQ(asked[0].title, "Title");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Yes", "No", "Help"}));
    EXPECT_EQ(asked[0].defaultButton, 1);
    EXPECT_EQ(Arg("r"), "2");

    // With the handler cleared, askUser returns -1.
    ScriptEngine::Instance().SetQuestionHandler(nullptr);
    ASSERT_EQ(Run("app.scriptArgs.set('r', String(app.askUser('?', ['OK'])));"), kSuccess);
    EXPECT_EQ(Arg("r"), "-1");
}

TEST_F(ScriptEngineTest, DocumentsAndTheirKeywords) {
    auto* list = host::DocumentList::GetAppDocumentList();
    // No document: the active document is an error the script can catch.
    ASSERT_EQ(Run("try { app.activeDocument.name; } catch (e) { app.scriptArgs.set('e', e.toString()); }"
                  "app.scriptArgs.set('n', String(app.documents.length));"),
              kSuccess);
    // The message is fixed text that scripts can match.
    EXPECT_EQ(Arg("e"), "Error: No documents are open.");
    EXPECT_EQ(Arg("n"), "0");

    auto first = std::make_unique<host::Document>();
    first->SetName("First.indd");
    first->SetKeywords({"alpha", "2.10.7.0d5"});
    first->Pages().push_back({595.0, 842.0});
    // AddDoc takes ownership and returns the stored pointer; the document added last is the active
    // one, as "Second.indd" shows.
    list->AddDoc(std::move(first));
    auto second = std::make_unique<host::Document>();
    second->SetName("Second.indd");
    second->SetConverted(true);
    host::Document* secondPtr = list->AddDoc(std::move(second));

    // documents[0] is the first document added; item(0) and [0] both reach a page, and 595.0
    // prints as "595". Assigning keywords fills the Dublin Core subject array, whose items count
    // from 1, so subject[2] is "y".
    ASSERT_EQ(Run("var d = app.activeDocument;"
                  "app.scriptArgs.set('active', d.name + ',' + d.converted);"
                  "var f = app.documents[0];"
                  "app.scriptArgs.set('kw', f.metadataPreferences.keywords.toString());"
                  "app.scriptArgs.set('pages', f.pages.length + ':' + f.pages.item(0).width + 'x' + f.pages[0].height);"
                  "d.metadataPreferences.keywords = ['x', 'y'];"
                  "app.scriptArgs.set('count', String(d.metadataPreferences.countContainer("
                  "'http://purl.org/dc/elements/1.1/', 'subject')) + d.metadataPreferences.getProperty("
                  "'http://purl.org/dc/elements/1.1/', 'subject[2]'));"),
              kSuccess)
        << ScriptEngine::Instance().GetLastErrorText();
    EXPECT_EQ(Arg("active"), "Second.indd,true");
    EXPECT_EQ(Arg("kw"), "alpha,2.10.7.0d5");
    EXPECT_EQ(Arg("pages"), "1:595x842");
    EXPECT_EQ(Arg("count"), "2y");
    // The keywords set by the script reach the host document itself.
    EXPECT_EQ(secondPtr->GetKeywords(), (std::vector<std::string>{"x", "y"}));

    // A document without metadata answers with an error the script sees.
    secondPtr->RemoveMetaData();
    ASSERT_EQ(Run("try { app.activeDocument.metadataPreferences.keywords; } catch (e) { app.scriptArgs.set('e', e.message); }"),
              kSuccess);
    EXPECT_EQ(Arg("e"), "The document has no metadata.");

    // No document list at all.
    host::DocumentList* previous = host::DocumentList::SetAppDocumentList(nullptr);
    EXPECT_EQ(Run("app.scriptArgs.set('n', String(app.documents.length));"), kSuccess);
    EXPECT_EQ(Arg("n"), "0");
    host::DocumentList::SetAppDocumentList(previous);
}

}  // namespace

namespace {

TEST_F(ScriptEngineTest, HostFormsOfTheScriptUtility) {
    auto& engine = ScriptEngine::Instance();
    const std::filesystem::path file = fHome.Root() / "s.jsx";
    testsupport::WriteFile(file, "#target\napp.scriptArgs.set('from', 'disk');");
    // The file starts with a directive line, which is skipped before the rest runs.
    EXPECT_EQ(engine.RunFileInEngine(PMString("main"), IDFile(file), nullptr, false), kSuccess);
    EXPECT_EQ(Arg("from"), "disk");
    // Only the engine named "main" runs files here; another name gives kScriptErrEngine and a
    // missing file kScriptErrNoFile.
    EXPECT_EQ(engine.RunFileInEngine(PMString("other"), IDFile(file)), host::kScriptErrEngine);
    EXPECT_EQ(engine.RunFileInEngine(PMString("main"), IDFile(fHome.Root() / "none.jsx")), host::kScriptErrNoFile);
    // The given bytes run, whatever the file holds.
    EXPECT_EQ(engine.RunFileTextInEngine(PMString("main"), IDFile(file), "app.scriptArgs.set('from', 'bytes');"),
              kSuccess);
    EXPECT_EQ(Arg("from"), "bytes");
    EXPECT_EQ(engine.RunScriptInEngine(PMString("main"), PMString("app.scriptArgs.set('from', 'text');")), kSuccess);
    EXPECT_EQ(Arg("from"), "text");

    auto& args = ScriptArgs::Instance();
    // The PMString forms take and give UTF-8, so "v" followed by a-umlaut round-trips byte for
    // byte.
    EXPECT_EQ(args.Set(PMString("n"), PMString("v\xC3\xA4")), kSuccess);
    EXPECT_TRUE(args.IsDefined(PMString("n")));
    EXPECT_EQ(args.Get(PMString("n")).GetUTF8String(), "v\xC3\xA4");
    // Get on a name never set gives an empty string.
    EXPECT_TRUE(args.Get(PMString("missing")).empty());
}

// Array items are numbered from 1: after two appends, indices 1 and 2 hold "a" and "b", while 0
// and 3 fail.
TEST(MetaDataTest, ArrayItemsCountFromOne) {
    host::MetaData meta;
    const PMString ns(host::kDublinCoreNamespace), path("subject");
    EXPECT_EQ(meta.CountContainerItems(ns, path), 0);
    EXPECT_TRUE(meta.AppendArrayItem(ns, path, PMString("a"), 1, 0));
    EXPECT_TRUE(meta.AppendArrayItem(ns, path, PMString("b"), 1, 0));
    EXPECT_EQ(meta.CountContainerItems(ns, path), 2);
    PMString item;
    EXPECT_FALSE(meta.GetArrayItem(ns, path, 0, item));
    EXPECT_TRUE(meta.GetArrayItem(ns, path, 1, item));
    EXPECT_EQ(item.GetUTF8String(), "a");
    EXPECT_TRUE(meta.GetArrayItem(ns, path, 2, item));
    EXPECT_EQ(item.GetUTF8String(), "b");
    EXPECT_FALSE(meta.GetArrayItem(ns, path, 3, item));
}

}  // namespace

#include "host/ScriptedUser.h"
#include "host/Transcript.h"

namespace {

TEST_F(ScriptEngineTest, TheScriptedUserAnswersScriptQuestions) {
    host::ScriptedUser user;
    host::Transcript transcript;
    // A single queued "answer-alert" step answering "Cancel", which is index 1 of the buttons.
    user.Append({"answer-alert", {{"button", "Cancel"}}, 1});
    // The adapter turns the scripted user into a question handler and records each exchange in the
    // transcript as "title: message [buttons] -> answer".
    ScriptEngine::Instance().SetQuestionHandler(host::ScriptQuestionsToUser(user, &transcript));
    ASSERT_EQ(Run("app.scriptArgs.set('a', String(app.askUser('Go?', ['Continue', 'Cancel'], 'ISBN')));"
                  "app.scriptArgs.set('b', String(app.askUser('Again?', ['Continue', 'Cancel'], 'ISBN')));"),
              kSuccess);
    EXPECT_EQ(Arg("a"), "1");
    // The second question finds no step left, so it gets -1 and the transcript shows "(closed)".
    EXPECT_EQ(Arg("b"), "-1");  // no step left: the dialog is closed
    EXPECT_EQ(transcript.Texts("script-dialog"),
              (std::vector<std::string>{"ISBN: Go? [Continue | Cancel] -> Cancel",
                                        "ISBN: Again? [Continue | Cancel] -> (closed)"}));
}

}  // namespace

#include "host/HostSession.h"

namespace {

TEST_F(ScriptEngineTest, WithoutAHandlerTheSessionsUserAnswers) {
    host::Session session;
    host::Session::SetCurrent(&session);
    // With no handler, the current session's user answers; a button given as "2" picks the second
    // button, index 1.
    session.User().Append({"answer-alert", {{"button", "2"}}, 1});
    ASSERT_EQ(Run("app.scriptArgs.set('a', String(app.askUser('Go?', ['Continue', 'Cancel'], 'ISBN')));"
                  "app.scriptArgs.set('b', String(app.askUser('Again?', ['Continue', 'Cancel'], 'ISBN')));"),
              kSuccess);
    EXPECT_EQ(Arg("a"), "1");
    EXPECT_EQ(Arg("b"), "-1");
    // Both questions, answered or closed, land in the session transcript under "alert".
    EXPECT_EQ(session.GetTranscript().Texts("alert").size(), 2u);
}

}  // namespace
