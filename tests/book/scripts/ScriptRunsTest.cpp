// Running scripts: script texts as string literals, the log list, header dumps, the two fixed
// snippets, the desktop switches and the script-based dialog.
#include "ScriptsTestKit.h"
#include "book/foundation/PGXScriptDialog.h"
#include "platform/Platform.h"

namespace {

using scriptstest::ScriptsTest;

// Reads one value of the shared args table as UTF-8.
std::string Arg(const std::string& name) { return host::ScriptArgs::Instance().GetUTF8(name); }

TEST(ScriptLiteralTest, EscapesWhatWouldChangeTheScript) {
    const struct {
        const char* name;
        std::string value;
        std::string literal;
    } cases[] = {
        {"plain text stays as it was", "enUS", "\"enUS\""},
        {"URL", "https://127.0.0.1:8443/terms?a=1&b=2", "\"https://127.0.0.1:8443/terms?a=1&b=2\""},
        {"quotation mark", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"backslash", "C:\\Data\\x", "\"C:\\\\Data\\\\x\""},
        {"backslash before quotation mark", "\\\"", "\"\\\\\\\"\""},
        {"CR and LF", "a\r\nb", "\"a\\r\\nb\""},
        {"TAB and other control characters", std::string("\t\x01\x1f\x7f", 4), "\"\\t\\u0001\\u001f\\u007f\""},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},
        {"other non-ASCII text stays", "\xC3\xA4\xE2\x80\xA6", "\"\xC3\xA4\xE2\x80\xA6\""},
        {"single quotation mark stays", "it's", "\"it's\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PGXFileUtils::ToScriptStringLiteral(c.value), c.literal);
    }
}

// Each value goes into a header built like the real ones; the engine evaluates the header, reads
// the value back, and it must come out byte for byte.
TEST_F(ScriptsTest, HeaderValuesReachTheScriptUnchanged) {
    // The second value tries to end the literal and call set("hacked"), and it must stay plain
    // text; the empty last value must also make a valid literal.
    const std::string values[] = {
        "quote \" backslash \\ line end \n and CR \r end",
        "\");app.scriptArgs.set(\"hacked\",\"1\");//",
        "\xE2\x80\xA8 separators \xE2\x80\xA9",
        "",
    };
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        const std::string header = "var gData = {\nvalue:" + PGXFileUtils::ToScriptStringLiteral(v) + ",\n\n};\n";
        host::ScriptArgs::Instance().SetUTF8("Tolva_gData_test", header);
        ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(
                      "eval(app.scriptArgs.get('Tolva_gData_test')); app.scriptArgs.set('out', gData.value);", "t"),
                  0)
            << host::ScriptEngine::Instance().GetLastErrorText();
        EXPECT_EQ(Arg("out"), v);
        // Nothing outside the literal ran.
        EXPECT_FALSE(host::ScriptArgs::Instance().IsDefinedUTF8("hacked"));
    }
}

// Unlike ToScriptStringLiteral, this escapes only quotation marks; the backslash stays single.
TEST(EscapeQuotesTest, OnlyQuotationMarksGetABackslash) {
    EXPECT_EQ(PGXFileUtils::EscapeQuotesForScript(PMString("a \"word\" \\ b")).GetUTF8String(), "a \\\"word\\\" \\ b");
    EXPECT_EQ(PGXFileUtils::EscapeQuotesForScript(PMString("")).GetUTF8String(), "");
}

// The list is split at tabs and empty pieces are dropped, so "a\t\tb\t" logs "a" and "b"; the
// value is then set to "" rather than removed. An undefined or empty value logs nothing.
TEST_F(ScriptsTest, LogListIsCopiedLineByLineAndEmptied) {
    auto& args = host::ScriptArgs::Instance();
    size_t before = Log().size();
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");  // not defined
    args.SetUTF8("Tolva_scriptArgLogList", "");
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");  // empty
    EXPECT_TRUE(LogSince(before).empty());
    EXPECT_FALSE(args.IsDefinedUTF8("Other")) << "nothing else is touched";

    args.SetUTF8("Tolva_scriptArgLogList", "a\t\tb\t");
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    EXPECT_EQ(LogSince(before), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(args.IsDefinedUTF8("Tolva_scriptArgLogList"));
    EXPECT_EQ(Arg("Tolva_scriptArgLogList"), "");
}

TEST_F(ScriptsTest, WriteTextFileCRLFAndHeaderDump) {
    const IDFile file(fHome.Root() / "out.txt");
    // For this input the lone LF comes out as CR LF and the CR LF pair as a single CR.
    EXPECT_EQ(PGXFileUtils::WriteTextFileCRLF(WideString("l1\nl2\r\nl3"), file), 0);
    EXPECT_EQ(testsupport::ReadFile(file.GetPath()), "l1\r\nl2\rl3");
    // A folder that does not exist is not created, so the write returns 1.
    EXPECT_EQ(PGXFileUtils::WriteTextFileCRLF(WideString("x"), IDFile(fHome.Root() / "no" / "such" / "f.txt")), 1);

    const std::string header = "var gData = {\nk:\"v\",\n\n};\n";
    std::filesystem::create_directories(fHome.Desktop());  // dumps go to an existing Desktop only
    // The dump goes into _TOLVA_SCRIPT_HEADERS_ on the Desktop, with each LF written as CR LF.
    PGXFileUtils::DumpScriptHeader("DialogsScriptHeader.txt", header);
    const auto dumped = fHome.Desktop() / "_TOLVA_SCRIPT_HEADERS_" / "DialogsScriptHeader.txt";
    EXPECT_EQ(testsupport::ReadFile(dumped), "var gData = {\r\nk:\"v\",\r\n\r\n};\r\n");
    PGXFileUtils::DumpScriptHeader("DialogsScriptHeader.txt", "short\n");  // overwritten
    EXPECT_EQ(testsupport::ReadFile(dumped), "short\r\n");
}

TEST_F(ScriptsTest, DesktopSwitches) {
    // Each switch depends only on whether a marker file exists on the Desktop; empty files are
    // enough.
    EXPECT_FALSE(PGXFileUtils::GetDoDebugDumpScriptHeadersFlag());
    EXPECT_FALSE(PGXFileUtils::GetDoValidateScriptUnlocksFlag());
    EXPECT_FALSE(PGXFileUtils::DoesDebugFileExist("debug_pgx_log_curl_login.txt"));
    testsupport::WriteFile(fHome.Desktop() / "debug_set_debug_script_headers.txt", "");
    testsupport::WriteFile(fHome.Desktop() / "debug_validate_script_unlocks.txt", "");
    testsupport::WriteFile(fHome.Desktop() / "debug_pgx_log_curl_login.txt", "");
    EXPECT_TRUE(PGXFileUtils::GetDoDebugDumpScriptHeadersFlag());
    EXPECT_TRUE(PGXFileUtils::GetDoValidateScriptUnlocksFlag());
    EXPECT_TRUE(PGXFileUtils::DoesDebugFileExist("debug_pgx_log_curl_login.txt"));

    const struct {
        const char* name;
        bool present;
        std::string content;
        bool result;
        std::string text;
    } cases[] = {
        {"no marker", false, "", false, "unchanged"},
        {"one line with its line end", true, "127.0.0.1:3128\n", true, "127.0.0.1:3128"},
        {"CR LF line end and a second line", true, "127.0.0.1:3128\r\nmore\n", true, "127.0.0.1:3128"},
        {"no line end", true, "127.0.0.1:3128", true, "127.0.0.1:3128"},
        {"a long first line is cut at 511", true, std::string(600, 'x') + "\n", true, std::string(511, 'x')},
        {"empty marker leaves the text", true, "", true, "unchanged"},
    };
    // The marker's first line becomes text, without its CR or LF and cut to 511 characters. An
    // empty marker still returns true but leaves text unchanged and logs a read failure.
    const auto marker = fHome.Desktop() / "debug_set_log_http.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the marker left by the case before.
        std::filesystem::remove(marker);
        if (c.present) testsupport::WriteFile(marker, c.content);
        std::string text = "unchanged";
        const size_t before = Log().size();
        // true only means the marker exists; text changes only when there was a line to read.
        EXPECT_EQ(PGXFileUtils::GetDoDebugHTTPLoggingInfo(text), c.result);
        EXPECT_EQ(text, c.text);
        if (c.present && c.content.empty()) {
            EXPECT_EQ(LogSince(before), (std::vector<std::string>{
                                            "PGXFileUtils::GetDoDebugHTTPLoggingInfo() failed to read data from "
                                            "\"debug_set_log_http.txt\"."}));
        }
    }
}

TEST_F(ScriptsTest, TolvaDocumentSnippet) {
    auto* docs = host::DocumentList::GetAppDocumentList();
    auto& args = host::ScriptArgs::Instance();
    // "keep" must still be there afterwards, showing the snippet leaves the rest of the args table
    // alone.
    args.SetUTF8("keep", "1");
    const size_t before = Log().size();
    EXPECT_FALSE(PGXFileUtils::GetIsTolvaDocumentFrontmost());  // no document: nothing runs
    EXPECT_TRUE(LogSince(before).empty());

    const struct {
        const char* name;
        std::vector<std::string> keywords;
        bool metadata;
        bool result;
        std::string logLine;
    } cases[] = {
        {"version text among the keywords", {"photo", "2.10.7.0d3"}, true, true, ""},
        {"no version text", {"photo", "2.10.7"}, true, false, ""},
        {"no keywords", {}, true, false, ""},
        {"document without metadata",
         {},
         false,
         false,
         "RunScriptInEngine() in PGXFileUtils::GetIsTolvaDocumentFrontmost() returned: \"Error: The document has "
         "no metadata.\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing every document first leaves the new document as the only one, so it is
        // frontmost.
        docs->CloseAll();
        auto doc = std::make_unique<host::Document>();
        doc->SetName("Book.indd");
        doc->SetKeywords(c.keywords);
        if (!c.metadata) doc->RemoveMetaData();
        docs->AddDoc(std::move(doc));
        const size_t n = Log().size();
        EXPECT_EQ(PGXFileUtils::GetIsTolvaDocumentFrontmost(), c.result);
        const auto lines = LogSince(n);
        if (c.logLine.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            // A document without metadata makes the script throw; its error text is logged and the
            // answer is false.
            EXPECT_EQ(lines, std::vector<std::string>{c.logLine});
        }
        // The table is as it was before the run.
        EXPECT_FALSE(args.IsDefinedUTF8("Tolva_IsTolvaDoc"));
        EXPECT_EQ(Arg("keep"), "1");
    }
}

// The path holds quotation marks, a backslash and a script call; it must reach the opener as one
// path and run nothing.
TEST_F(ScriptsTest, OpenPDFSnippetKeepsThePathAPath) {
    std::vector<std::string> opened;
    bool answer = true;
    // SetOpener returns the opener it replaces, which is put back at the end. The hook records
    // each open and answers with answer.
    platform::Opener previous = platform::SetOpener([&](const std::string& kind, const std::string& target) {
        opened.push_back(kind + ":" + target);
        return answer;
    });
    const std::filesystem::path pdf = fHome.Root() / "a \"b\"); app.scriptArgs.set(\"hacked\", \"1\"); (\"c\\d.pdf";
    testsupport::WriteFile(pdf, "%PDF-1.4\n");
    // The snippet is given a file URL and turns it back into the path that the opener receives.
    const std::string url = FileUtils::SysFileToFileURL(IDFile(pdf)).GetUTF8String();
    EXPECT_TRUE(PGXFileUtils::OpenPDFFileWin(url));
    EXPECT_EQ(opened, std::vector<std::string>{"file:" + pdf.string()});
    EXPECT_FALSE(host::ScriptArgs::Instance().IsDefinedUTF8("hacked"));
    // The snippet leaves "t" when the opener succeeded and "f" when it did not.
    EXPECT_EQ(Arg("Tolva_PDFOpened"), "t");

    // With the opener failing, the call returns false and logs one line.
    answer = false;
    const size_t before = Log().size();
    EXPECT_FALSE(PGXFileUtils::OpenPDFFileWin(url));
    EXPECT_EQ(Arg("Tolva_PDFOpened"), "f");
    EXPECT_EQ(LogSince(before),
              std::vector<std::string>{"RunScriptInEngine() in PGXFileUtils::OpenPDFFileWin() failed to open PDF file."});
    platform::SetOpener(previous);
}

// --- the script-based dialog -------------------------------------------------------------------

class ScriptDialogTest : public ScriptsTest {
protected:
    // Signs the real dialog script from the source tree into the data folder, so these tests run
    // that script.
    void UseOurDialogScript() {
        WriteSigned("dlgscr.jsx", testsupport::ReadFile(std::filesystem::path(PGX_SOURCE_DIR) / "data/book/dlgscr.jsx"));
    }
    // The buttons are "Yes", "No" and an empty third, and the title has quotation marks that the
    // header must escape.
    int16 Run(const char* type, const char* message = "", int16 defaultButton = 0) {
        return PGXDialogs::DoScriptBasedDialog(PMString(type), PMString(message), PMString("Yes"), PMString("No"),
                                               PMString(""), PMString("Title \"T\""), defaultButton);
    }
    void AnswerWith(int32 answer) {
        // Every question is recorded, and each one gets the same answer.
        host::ScriptEngine::Instance().SetQuestionHandler([this, answer](const host::ScriptQuestion& q) {
            fQuestions.push_back(q);
            return answer;
        });
    }
    std::vector<host::ScriptQuestion> fQuestions;
};

TEST_F(ScriptDialogTest, ISBNQuestionAnswers) {
    UseOurDialogScript();
    // This URL must appear in the question's message.
    fTermsURL = "https://127.0.0.1/isbn-terms";
    const struct {
        int32 userAnswer;
        int16 result;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userAnswer);
        fQuestions.clear();
        AnswerWith(c.userAnswer);
        const size_t before = Log().size();
        EXPECT_EQ(Run("addISBN"), c.result);
        ASSERT_EQ(fQuestions.size(), 1u);
        EXPECT_EQ(fQuestions[0].buttons.size(), 3u);
        EXPECT_NE(fQuestions[0].message.find("https://127.0.0.1/isbn-terms"), std::string::npos);
        // The script's log list reached the log and was emptied.
        EXPECT_EQ(LogSince(before), std::vector<std::string>{"dlgscr.jsx: dialog addISBN answered " +
                                                              std::to_string(c.result) + "."});
        // After its lines are logged, the list value is empty again.
        EXPECT_EQ(Arg("Tolva_scriptArgLogList"), "");
    }
}

TEST_F(ScriptDialogTest, HeaderBytesAndTheStandardDialog) {
    UseOurDialogScript();
    // This marker file makes the dialog dump its header to the Desktop.
    testsupport::WriteFile(fHome.Desktop() / "debug_set_debug_script_headers.txt", "");
    AnswerWith(1);
    EXPECT_EQ(Run("addISBN"), 1);
    const std::string root = PGXFileUtils::GetTolvaDataFolderPath();
    // The header lists each field as name:literal followed by ",\n", then an empty line and "};".
    // Both URLs are empty here because this test sets no fTermsURL.
    const std::string isbnHeader = "var gData = {\nrootDataPath:\"" + root +
                                   "\",\nlocaleName:\"enUS\",\ndialogTypeStr:\"addISBN\",\ntermsURL:\"\",\n"
                                   "useOwnISBNURL:\"\",\n\n};\n";
    EXPECT_EQ(Arg("Tolva_gData_dialogs"), isbnHeader);
    const auto dumped = fHome.Desktop() / "_TOLVA_SCRIPT_HEADERS_" / "DialogsScriptHeader.txt";
    // The dump holds the same header in the platform's text mode.
    EXPECT_EQ(testsupport::ReadFile(dumped), platform::ToTextMode(isbnHeader));

    fQuestions.clear();
    // The message has quotation marks, a line end and a backslash. The header escapes them, while
    // the question gets them back as they were. Default button -1 is the last field, with no comma
    // after it.
    EXPECT_EQ(Run("standard", "Line \"one\"\nC:\\path", -1), 1);
    EXPECT_EQ(Arg("Tolva_gData_dialogs"),
              "var gData = {\nrootDataPath:\"" + root +
                  "\",\nlocaleName:\"enUS\",\ndialogTypeStr:\"standard\",\nmsgStr:\"Line \\\"one\\\"\\nC:\\\\path\",\n"
                  "btn0Str:\"Yes\",\nbtn1Str:\"No\",\nbtn2Str:\"\",\ntitleStr:\"Title \\\"T\\\"\",\ndefaultBtn:-1\n};\n");
    ASSERT_EQ(fQuestions.size(), 1u);
    EXPECT_EQ(fQuestions[0].message, "Line \"one\"\nC:\\path");
    EXPECT_EQ(fQuestions[0].title, "Title \"T\"");
    // The empty third button is not offered.
    EXPECT_EQ(fQuestions[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(fQuestions[0].defaultButton, -1);
}

// Type names are compared with case: "Standard" is refused before any header is set or any script
// runs, and the result is -1.
TEST_F(ScriptDialogTest, RefusedTypeRunsNothing) {
    UseOurDialogScript();
    AnswerWith(0);
    const size_t before = Log().size();
    EXPECT_EQ(Run("Standard"), -1);
    EXPECT_TRUE(fQuestions.empty());
    EXPECT_FALSE(host::ScriptArgs::Instance().IsDefinedUTF8("Tolva_gData_dialogs"));
    EXPECT_EQ(LogSince(before),
              std::vector<std::string>{"Unknown dialog type string in DoScriptBasedDialog. Value = \"Standard\"."});
}

// A companion made over the bytes before a zero byte does not cover code hidden after it
// behind a comment: the check refuses the file and nothing of it runs.
TEST_F(ScriptDialogTest, CodeAfterAZeroByteDoesNotRun) {
    // The companion covers only these bytes; the rest follows a zero byte placed after "//".
    const std::string signedPart = "app.scriptArgs.set('Tolva_scriptResult', '0'); //";
    const std::string forged = signedPart + std::string(1, '\0') + "\napp.scriptArgs.set('forged', 'ran');";
    testsupport::WriteFile(fData / "dlgscr.jsx", forged);
    // The companion holds the hex signature of the digest of signedPart alone.
    testsupport::WriteFile(fData / "dlgscr.jsx_unlock", fSigner.SignMessageHex(printservice::DigestText(signedPart)));
    AnswerWith(0);
    // The check refuses the file, so the dialog returns -1 without asking anything.
    EXPECT_EQ(Run("addISBN"), -1);
    EXPECT_FALSE(host::ScriptArgs::Instance().IsDefinedUTF8("forged"));
    EXPECT_TRUE(fQuestions.empty());
    EXPECT_EQ(fAlerts.front(), "want");  // the user is offered a fresh data folder instead

    // The same file signed whole passes the check.
    WriteSigned("dlgscr.jsx", forged);
    fAlerts.clear();
    IDFile script;
    // Signed over all its bytes, the same file passes; nullptr means no text is wanted back.
    EXPECT_EQ(PGXFileUtils::GetAndVerifyScriptFile("dlgscr.jsx", script, nullptr), 0);
    EXPECT_TRUE(fAlerts.empty());
}

// The dialog accepts only "0", "1" or "2" in Tolva_scriptResult; anything else, or no value at
// all, gives -1 and a log line.
TEST_F(ScriptDialogTest, AnswersOtherThanAButtonIndex) {
    const struct {
        const char* name;
        std::string script;
        int16 result;
        std::vector<std::string> log;
        std::vector<std::string> alerts;
    } cases[] = {
        {"two characters",
         "app.scriptArgs.set('Tolva_scriptResult', '12');",
         -1,
         {"Unexpected value in Tolva_scriptResult. Expected \"0\", \"1\", or \"2\" but got \"12\" [DoScriptBasedDialog]"},
         {}},
        {"empty",
         "app.scriptArgs.set('Tolva_scriptResult', '');",
         -1,
         {"Unexpected value in Tolva_scriptResult. Expected \"0\", \"1\", or \"2\" but got \"\" [DoScriptBasedDialog]"},
         {}},
        {"a digit that is no button",
         "app.scriptArgs.set('Tolva_scriptResult', '7');",
         -1,
         {"Unexpected value in Tolva_scriptResult. Expected \"0\", \"1\", or \"2\" but got \"7\" [DoScriptBasedDialog]"},
         {}},
        {"no answer: an earlier run's answer does not count",
         "// answers nothing",
         -1,
         {"Tolva_scriptResult was not defined in ScriptArgs. [DoScriptBasedDialog]"},
         {}},
        {"a failing run still hands over its log list",
         "app.scriptArgs.set('Tolva_scriptArgLogList', 'first\\tsecond');"
         "app.scriptArgs.set('Tolva_scriptErrMsg', 'no dialog today'); throw new Error('x');",
         -1,
         {"first", "second", "RunFileInEngine() failed. [DoScriptBasedDialog]",
          "Tolva_scriptResult result: \"no dialog today\" [DoScriptBasedDialog]"},
         {"preflight"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSigned("dlgscr.jsx", c.script);
        host::ScriptArgs::Instance().SetUTF8("Tolva_scriptResult", "1");  // left by an earlier run
        // An old error message, which must not be the one that gets logged.
        host::ScriptArgs::Instance().SetUTF8("Tolva_scriptErrMsg", "old");
        fAlerts.clear();
        const size_t before = Log().size();
        EXPECT_EQ(Run("addISBN"), c.result);
        auto lines = LogSince(before);
        // An engine error line may come first; its text is not fixed, so it is dropped before
        // comparing.
        if (!lines.empty() && lines.front().rfind("Error in RunFileInEngine() in DoScriptBasedDialog().", 0) == 0) {
            lines.erase(lines.begin());
        }
        EXPECT_EQ(lines, c.log);
        // Only the failing run shows the preflight alert.
        EXPECT_EQ(fAlerts, c.alerts);
    }
}

// Without the script, the dialog returns -1 before building its header, and the last log line
// names the failed lookup.
TEST_F(ScriptDialogTest, MissingScriptEndsBeforeTheHeader) {
    const size_t before = Log().size();
    EXPECT_EQ(Run("addISBN"), -1);
    EXPECT_FALSE(host::ScriptArgs::Instance().IsDefinedUTF8("Tolva_gData_dialogs"));
    const auto lines = LogSince(before);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "GetAndVerifyScriptFile() failed in PGXDialogs::DoScriptBasedDialog().");
}

}  // namespace

namespace {

// With engine limits too low to start, both snippets return false and log the engine's error code.
TEST_F(ScriptsTest, SnippetsReportAnEngineThatFails) {
    auto doc = std::make_unique<host::Document>();
    // The document gives the frontmost check something to run on; with no document open, that
    // snippet runs nothing.
    doc->SetKeywords({"2.10.7.0d3"});
    host::DocumentList::GetAppDocumentList()->AddDoc(std::move(doc));
    host::ScriptEngine::Instance().SetLimits({30000, 1024});  // too little memory to start
    const size_t before = Log().size();
    EXPECT_FALSE(PGXFileUtils::GetIsTolvaDocumentFrontmost());
    EXPECT_FALSE(PGXFileUtils::OpenPDFFileWin("file:///tmp/x.pdf"));
    const std::string code = std::to_string(host::kScriptErrMemoryCap);
    EXPECT_EQ(LogSince(before),
              (std::vector<std::string>{"RunScriptInEngine() failed in PGXFileUtils::GetIsTolvaDocumentFrontmost(). [" +
                                            code + "]",
                                        "RunScriptInEngine() failed to run the script in "
                                        "PGXFileUtils::OpenPDFFileWin(). [" + code + "]"}));
    // Restores the default limits, so later tests have a working engine.
    host::ScriptEngine::Instance().SetLimits(host::ScriptLimits{});
}

}  // namespace
