/*
 * Runs the script dialog dlgscr.jsx and returns the button it reports. The dialog's settings are
 * written as a script object literal, "var gData = {...};", and stored in the host's ScriptArgs
 * under Tolva_gData_dialogs before the script runs. The script answers through Tolva_scriptResult,
 * or Tolva_scriptErrMsg on failure, so both are erased before the run. The script file is verified
 * first, and the verified text is handed to the run together with the file.
 */
#include "book/foundation/PGXScriptDialog.h"

#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXScriptServices.h"
#include "host/ScriptArgs.h"

namespace {

// Builds one "key:literal," entry followed by a newline; ToScriptStringLiteral turns the value
// into a script string literal.
std::string TextEntry(const std::string& key, const std::string& utf8) {
    return key + ":" + PGXFileUtils::ToScriptStringLiteral(utf8) + ",\n";
}

PMString NotTranslated(const std::string& utf8) {
    PMString s = PGXFileUtils::UTF8StrToPMString(utf8, true);
    s.SetTranslatable(false);
    return s;
}

// The message in the host's URL form. On this host a message is handed over as it is.
PMString MessageInURLForm(const PMString& message) { return message; }

// A table entry, or the cached update feed's own lookup when the entry is empty.
std::string Lookup(const std::function<std::string()>& f, std::string (*feed)()) { return f ? f() : feed(); }

}  // namespace

// Standard dialogs get the message, three button labels, the title and defaultBtn as the last
// entry, for example "defaultBtn:1". addISBN dialogs get the two ISBN links. Any other type gives
// an empty string, which the caller treats as an error.
std::string PGXFileUtils::BuildScriptDialogHeader(const std::string& rootDataPath, const std::string& localeName,
                                                  const PMString& dialogType, const PMString& message,
                                                  const PMString& button0, const PMString& button1,
                                                  const PMString& button2, const PMString& title,
                                                  int16 defaultButton) {
    std::string header = "var gData = {\n";
    header += TextEntry("rootDataPath", PMStringToUTF8Str(UTF8StrToPMString(rootDataPath, true)));
    header += TextEntry("localeName", localeName);
    header += TextEntry("dialogTypeStr", PMStringToUTF8Str(dialogType));
    if (dialogType.IsEqual(PMString("standard"))) {
        header += TextEntry("msgStr", PMStringToUTF8Str(message));
        header += TextEntry("btn0Str", PMStringToUTF8Str(button0));
        header += TextEntry("btn1Str", PMStringToUTF8Str(button1));
        header += TextEntry("btn2Str", PMStringToUTF8Str(button2));
        header += TextEntry("titleStr", PMStringToUTF8Str(title));
        header += "defaultBtn:" + std::to_string(defaultButton);
    } else if (dialogType.IsEqual(PMString("addISBN"))) {
        // A link set in the script services wins; otherwise the value comes from the cached update
        // feed.
        header += TextEntry("termsURL", Lookup(GetPGXScriptServices().isbnTermsURL, &PGXFileUtils::GetISBNTermsURL));
        header += TextEntry("useOwnISBNURL", Lookup(GetPGXScriptServices().useOwnISBNURL, &PGXFileUtils::GetUseOwnISBNURL));
    } else {
        return {};
    }
    header += "\n};\n";
    return header;
}

// Returns the chosen button, 0 to 2, or -1 for every failure.
int16 PGXDialogs::DoScriptBasedDialog(const PMString& dialogType, const PMString& message, const PMString& button0,
                                      const PMString& button1, const PMString& button2, const PMString& title,
                                      int16 defaultButton) {
    const PMString urlMessage = MessageInURLForm(message);
    IDFile script;
    std::string verifiedText;
    if (PGXFileUtils::GetAndVerifyScriptFile("dlgscr.jsx", script, &verifiedText) != 0) {
        LogMessage("GetAndVerifyScriptFile() failed in PGXDialogs::DoScriptBasedDialog().");
        return -1;
    }
    const std::string rootDataPath = PGXFileUtils::GetTolvaDataFolderPath();
    // An empty data folder path ends the dialog before the header is built.
    if (rootDataPath.empty()) {
        LogMessage("The \"Tolva Data\" folder path is empty in PGXDialogs::DoScriptBasedDialog.");
        return -1;
    }
    const std::string header =
        PGXFileUtils::BuildScriptDialogHeader(rootDataPath, PGXFileUtils::GetAppLocaleStr(), dialogType, urlMessage,
                                              button0, button1, button2, title, defaultButton);
    if (header.empty()) {
        LogMessage("Unknown dialog type string in DoScriptBasedDialog. Value = \"" +
                   PGXFileUtils::PMStringToUTF8Str(dialogType) + "\".");
        return -1;
    }
    auto& args = host::ScriptArgs::Instance();
    args.Set(NotTranslated("Tolva_gData_dialogs"), NotTranslated(header));
    // The header is dumped to a file only when debug dumping is switched on.
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag()) PGXFileUtils::DumpScriptHeader("DialogsScriptHeader.txt", header);

    // The answers are this run's own: nothing an earlier run left is read as an answer.
    const PMString resultName = NotTranslated("Tolva_scriptResult");
    const PMString errorName = NotTranslated("Tolva_scriptErrMsg");
    args.Erase("Tolva_scriptResult");
    args.Erase("Tolva_scriptErrMsg");

    const ErrorCode e = PGXFileUtils::RunVerifiedScript(script, verifiedText);
    if (e != 0) {
        LogMessage("Error in RunFileInEngine() in DoScriptBasedDialog(). [" + std::to_string(e) + "]");
    }
    // The script's log list is written out whether or not the run succeeded.
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    if (e != 0) {
        LogMessage("RunFileInEngine() failed. [DoScriptBasedDialog]");
        if (args.IsDefined(errorName)) {
            std::string text = PGXFileUtils::PMStringToUTF8Str(args.Get(errorName));
            if (text.empty()) text = "An unknown error occurred while running DoScriptDialog.";
            LogMessage("Tolva_scriptResult result: \"" + text + "\" [DoScriptBasedDialog]");
        }
        const auto& services = GetPGXScriptServices();
        // A preflight-error hook in the script services replaces the standard preflight alert.
        if (services.preflightError) {
            services.preflightError();
        } else {
            PGXDialogs::DoPreflightErrorAlert();
        }
        return -1;
    }
    if (!args.IsDefined(resultName)) {
        LogMessage("Tolva_scriptResult was not defined in ScriptArgs. [DoScriptBasedDialog]");
        return -1;
    }
    const std::string answer = PGXFileUtils::PMStringToUTF8Str(args.Get(resultName));
    // Only exactly "0", "1" or "2" is accepted, so "1" gives 1 while "3" or " 1" gives -1.
    if (answer == "0" || answer == "1" || answer == "2") return static_cast<int16>(answer[0] - '0');
    LogMessage("Unexpected value in Tolva_scriptResult. Expected \"0\", \"1\", or \"2\" but got \"" + answer +
               "\" [DoScriptBasedDialog]");
    return -1;
}
