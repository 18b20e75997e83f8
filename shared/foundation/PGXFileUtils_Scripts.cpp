// Data-folder scripts: lookup and verification against the signed companions, the recovery
// of a script that fails its check, the running conventions and the desktop debug switches.
// The alerts, the download and the missing-file recovery are the bound plug-in's.

#include <cstdio>
#include <utility>

#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "platform/Platform.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/signing/PSSignTool.h"

namespace {

// Finds a script and its "_unlock" companion in the data folder, checks the script's bytes against
// the signature in the companion, and returns the checked text for running. GetAndVerifyScriptFile
// drives the lookup; at each step it may call the bound plug-in's missing-file handler, which can
// download a fresh data folder, and once a fresh folder is in place later steps require files to
// exist instead of asking again. A script that still fails its check goes to
// HandleTolvaDataScriptFailedCodesign for one more download offer. The rest escape text for
// scripts, run verified text, log and clear script-argument lists and read desktop marker files.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// ("F()", "a.txt", 3, true) gives: PGXAppendPath error in F() appending "a.txt". [Err: 3]; with
// fullStop false the dot is left out.
std::string JoinError(const std::string& where, const std::string& name, int32 e, bool fullStop) {
    return "PGXAppendPath error in " + where + " appending " + Quoted(name) + (fullStop ? ". " : " ") +
           "[Err: " + std::to_string(e) + "]";
}

bool Exists(const IDFile& f) { return FileUtils::DoesFileExist(f); }

// The flag picks both text-mode reads and the Panelcraft settings; otherwise bytes are read raw
// and checked with Leafcraft settings.
bool TextModeReads() { return pgx::FoundationEdition().textModeSignatureReads; }

// --- what the bound plug-in does --------------------------------------------------------

int32 DataFileMissing(const IDFile& file, bool* attempted, bool* fresh) {
    // Without a bound handler nothing is attempted, both flags read false and the result is 0, so
    // lookups go on as if the file were there; either flag pointer may be null.
    if (const auto f = pgx::Foundation().dataFileMissing) return f(file, attempted, fresh);
    if (attempted) *attempted = false;
    if (fresh) *fresh = false;
    return 0;
}
bool AskWantToUpdateDataFiles() {
    const auto f = pgx::Foundation().wantToUpdateDataFiles;
    // With no bound question, the answer counts as no.
    return f && f();
}
void ShowUpdaterUnexpectedError(const std::string& code) {
    if (const auto f = pgx::Foundation().updaterUnexpectedError) f(code);
}
void ShowFailedOperationDueToBadData() {
    if (const auto f = pgx::Foundation().failedOperationDueToBadData) f();
}
// No download of the plug-in's own counts as a failed one.
int32 DownloadTolvaData() {
    const auto f = pgx::Foundation().downloadDataFolder;
    return f ? f() : 1;
}

// --- the check of a script's bytes --------------------------------------------------------

// The signature check of PSSignTool::GetIsFileValid, made over bytes read once, with its
// log lines.
bool CheckBytes(const std::string& path, const std::string& bytes) {
    const auto log = [](const std::string& line) { LogMessage(line); };
    // The signature is read from the path with _unlock appended.
    PSSignTool tool(TextModeReads() ? PSSignSettings::Panelcraft(log) : PSSignSettings::Leafcraft(log));
    std::string decrypted;
    bool ok = false;
    // An empty byte string, from an unreadable or an empty script, always fails.
    if (bytes.empty()) {
        LogMessage("GetFileHashHex() failed in GetIsFileValid().");
    } else if (!tool.GetFileHashHexPublicDecrypt(path + "_unlock", decrypted)) {
        LogMessage("GetFileHashHexPublicDecrypt() failed in GetIsFileValid().");
    } else if (decrypted == PSSignTool::DigestText(bytes)) {
        ok = true;
    } else {
        LogMessage("Validation failed in GetIsFileValid(): hashes did not match.");
    }
    // Each failure adds this line naming the path.
    if (!ok) LogMessage("Validation failed in PSSignTool::GetIsFileValid(): " + Quoted(path) + ".");
    return ok;
}

// A marker file on the desktop; false (with the join error logged) when it cannot be named.
// Without a Desktop there is no marker (and nothing is looked up anywhere else).
bool MarkerFile(const std::string& op, const std::string& name, IDFile& out) {
    IDFile desktop;
    // The Desktop is looked up without creating anything.
    if (PGXSharedFileUtils::GetSpecialFolderIDFile(PGXSharedFileUtils::kDesktopFolder, desktop) != 0) return false;
    const int32 e = PGXSharedFileUtils::PGXAppendPath(desktop, PMString(name.c_str()), false, false);
    if (e != 0) {
        LogMessage(JoinError("PGXFileUtils::" + op + "()", name, e, true));
        return false;
    }
    out = desktop;
    return true;
}

PMString NotTranslated(const std::string& utf8) {
    PMString s = PGXSharedFileUtils::UTF8StrToPMString(utf8, true);
    // Argument names are marked not translatable so they are used as given.
    s.SetTranslatable(false);
    return s;
}

}  // namespace

// --- lookup and verification ---------------------------------------------------------------

bool PGXSharedFileUtils::ReadAndVerifyScript(const IDFile& scriptFile, std::string& verifiedTextOut) {
    // The wall-art edition reads both files in text mode (CR LF arrives as LF); the bytes
    // checked are the bytes run.
    std::string bytes;
    const bool read = TextModeReads() ? platform::ReadTextModeFile(scriptFile.GetPath(), bytes)
                                      : platform::ReadFileBytes(scriptFile.GetPath(), bytes);
    // A failed read leaves no partial bytes, so the check fails on the empty string.
    if (!read) bytes.clear();
    if (!CheckBytes(scriptFile.GetString(), bytes)) return false;
    // verifiedTextOut is written only on success.
    verifiedTextOut = std::move(bytes);
    return true;
}

int32 PGXSharedFileUtils::GetAndVerifyScriptFile(const std::string& scriptName, IDFile& scriptFileOut,
                                           std::string* verifiedTextOut) {
    const std::string where = "PGXFileUtils::GetAndVerifyScriptFile()";
    bool fresh = false;
    bool attempted = false;
    std::string text;

    IDFile dataFolder;
    if (GetTolvaDataFolderIDFile(dataFolder) != 0) {
        LogMessage("GetTolvaDataFolderIDFile failed in " + where);
        return 1;
    }
    // The handler may download a fresh data folder and report it through fresh; only a result of
    // exactly 1 stops the lookup.
    if (DataFileMissing(dataFolder, &attempted, &fresh) == 1) {
        LogMessage("HandleTolvaDataFileMissing() for tolvaDataRootFolder failed in " + where + ".");
        return 1;
    }
    scriptFileOut = dataFolder;
    int32 e = PGXAppendPath(scriptFileOut, PMString(scriptName.c_str()), false, false);
    if (e != 0) {
        LogMessage(JoinError(where, scriptName, e, false));
        return 1;
    }
    // Once a folder is fresh no second offer is made: the file simply has to be there.
    if (fresh) {
        if (!Exists(scriptFileOut)) {
            LogMessage("scriptFile doesn't exist in " + where + ".");
            return 1;
        }
    } else if (DataFileMissing(scriptFileOut, &attempted, &fresh) == 1) {
        LogMessage("HandleTolvaDataFileMissing() for scriptFile failed in " + where + ".");
        return 1;
    }
    const std::string unlockName = scriptName + "_unlock";
    IDFile unlockFile = dataFolder;
    e = PGXAppendPath(unlockFile, PMString(unlockName.c_str()), false, false);
    if (e != 0) {
        LogMessage(JoinError(where, unlockName, e, false));
        return 1;
    }
    // The companion gets the same treatment under the script name plus _unlock.
    if (fresh) {
        if (!Exists(unlockFile)) {
            LogMessage("scriptUnlockFile doesn't exist in " + where + ".");
            return 1;
        }
    } else if (DataFileMissing(unlockFile, &attempted, &fresh) == 1) {
        LogMessage("HandleTolvaDataFileMissing() for scriptUnlockFile failed in " + where + ".");
        return 1;
    }
    // On the first successful check the text is moved out at once.
    if (ReadAndVerifyScript(scriptFileOut, text)) {
        if (verifiedTextOut) *verifiedTextOut = std::move(text);
        return 0;
    }
    // After a failed check the handler is given the script again unless the folder is already
    // fresh, and the check repeats.
    if (fresh) {
        if (!Exists(scriptFileOut)) {
            LogMessage("theScriptFileOut failed verification and doesn't exist in " + where + ".");
            return 1;
        }
    } else if (DataFileMissing(scriptFileOut, &attempted, &fresh) == 1) {
        LogMessage("HandleTolvaDataFileMissing() after failed verification for theScriptFileOut failed in " + where + ".");
        return 1;
    }
    if (ReadAndVerifyScript(scriptFileOut, text)) {
        if (verifiedTextOut) *verifiedTextOut = std::move(text);
        return 0;
    }
    LogMessage("theScriptFileOut failed verification in " + where + ".");
    // Last chance: the failed-signature path, which may download and set fresh; its text is handed
    // on only when it succeeds.
    if (HandleTolvaDataScriptFailedCodesign(scriptFileOut, fresh, &text) != 0) return 1;
    if (verifiedTextOut) *verifiedTextOut = std::move(text);
    return 0;
}

int32 PGXSharedFileUtils::HandleTolvaDataScriptFailedCodesign(const IDFile& scriptFile, bool& freshDataFolder,
                                                        std::string* verifiedTextOut) {
    const std::string where = "PGXFileUtils::HandleTolvaDataScriptFailedCodesign()";
    // A script failing in a folder just downloaded cannot be helped by another download, so the
    // bad-data alert is shown and 1 returned.
    if (freshDataFolder) {
        LogMessage("File failed validation in fresh Tolva Data folder in " + where + ": " +
                   Quoted(scriptFile.GetString()) + ".");
        ShowFailedOperationDueToBadData();
        return 1;
    }
    // Declining, a failed download and a failed final check all end in the bad-data alert and 1.
    if (!AskWantToUpdateDataFiles()) {
        ShowFailedOperationDueToBadData();
        return 1;
    }
    if (DownloadTolvaData() != 0) {
        ShowUpdaterUnexpectedError("Error:[HTDFM:002]");
        ShowFailedOperationDueToBadData();
        return 1;
    }
    // freshDataFolder is a reference, so the caller sees the download.
    freshDataFolder = true;
    const std::string name = scriptFile.GetPath().filename().string();
    // The companion is the full script path plus _unlock, as CheckBytes names it.
    IDFile unlockFile(scriptFile.GetPath().string() + "_unlock");
    if (Exists(scriptFile) && Exists(unlockFile)) {
        std::string text;
        if (ReadAndVerifyScript(scriptFile, text)) {
            if (verifiedTextOut) *verifiedTextOut = std::move(text);
            return 0;
        }
        LogMessage("A fresh Tolva Data folder in " + where + " could not validate: " + Quoted(name) + ".");
    } else {
        LogMessage("A fresh Tolva Data folder in " + where + " is missing one or both of these files: " + Quoted(name) +
                   " and/or " + Quoted(name + "_unlock") + ".");
    }
    ShowFailedOperationDueToBadData();
    return 1;
}

// --- running conventions ----------------------------------------------------------------------

PMString PGXSharedFileUtils::EscapeQuotesForScript(const PMString& text) {
    std::u16string out;
    for (char16_t c : text.u16()) {
        // Only double quotes get a backslash: a"b becomes a\"b, and every other character,
        // backslash included, is copied.
        if (c == u'"') out.push_back(u'\\');
        out.push_back(c);
    }
    return PMString(WideString(std::move(out)));
}

std::string PGXSharedFileUtils::ToScriptStringLiteral(const std::string& utf8) {
    std::string out = "\"";
    // Builds a double-quoted literal from UTF-8 bytes, so a"b followed by a line feed becomes
    // "a\"b\n" with the outer quotes.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\v': out += "\\v"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
                    // E2 80 A8 and E2 80 A9 are the UTF-8 forms of U+2028 and U+2029, which end
                    // lines inside JavaScript string literals in older engines, so they are
                    // escaped; the bounds test ensures both following bytes exist and i skips
                    // them.
                    out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    i += 2;
                } else {
                    // Every other byte, multi-byte UTF-8 included, passes through unchanged.
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out += "\"";
    return out;
}

ErrorCode PGXSharedFileUtils::RunVerifiedScript(const IDFile& scriptFile, const std::string& verifiedText) {
    PMString engine("main");
    engine.SetTranslatable(false);
    // The engine named main gets the verified text along with the file.
    return host::ScriptEngine::Instance().RunFileTextInEngine(engine, scriptFile, verifiedText);
}

void PGXSharedFileUtils::LogScriptArgLogList(const std::string& scriptArgName) {
    auto& args = host::ScriptArgs::Instance();
    const PMString name = NotTranslated(scriptArgName);
    // An undefined or empty argument logs nothing and is left as it is.
    if (!args.IsDefined(name)) return;
    const std::string text = PMStringToUTF8Str(args.Get(name));
    if (text.empty()) return;
    size_t start = 0;
    // Pieces between tabs become log lines and empty ones are skipped: "a\t\tb\t" logs a and b;
    // start passing size() ends the loop.
    while (start <= text.size()) {
        size_t tab = text.find('\t', start);
        if (tab == std::string::npos) tab = text.size();
        if (tab > start) LogMessage(text.substr(start, tab - start));
        start = tab + 1;
    }
    // Clearing the argument keeps the same lines from being logged again on the next call.
    args.Set(name, PMString());
}

void PGXSharedFileUtils::DumpScriptHeader(const std::string& fileName, const std::string& headerText) {
    const std::string where = "PGXFileUtils::DumpScriptHeader()";
    const std::string folderName = "_TOLVA_SCRIPT_HEADERS_";
    IDFile file;
    if (GetSpecialFolderIDFile(kDesktopFolder, file) != 0) return;  // no Desktop: nothing to dump into
    int32 e = PGXAppendPath(file, PMString(folderName.c_str()), false, false);
    if (e != 0) {
        LogMessage(JoinError(where, folderName, e, true));
        return;
    }
    // The header file is appended with createFolder set; the write's result is not checked.
    e = PGXAppendPath(file, PMString(fileName.c_str()), true, false);
    if (e != 0) {
        LogMessage(JoinError(where, fileName, e, true));
        return;
    }
    WriteTextFileCRLF(StringUtils::ConvertUTF8RangeToWideString(headerText), file);
}

// --- desktop debug switches -------------------------------------------------------------------

bool PGXSharedFileUtils::GetDoDebugDumpScriptHeadersFlag() {
    IDFile f;
    // True only when the Desktop marker can be named and exists.
    return MarkerFile("GetDoDebugDumpScriptHeadersFlag", "debug_set_debug_script_headers.txt", f) && Exists(f);
}

bool PGXSharedFileUtils::GetDoValidateScriptUnlocksFlag() {
    IDFile f;
    return MarkerFile("GetDoValidateScriptUnlocksFlag", "debug_validate_script_unlocks.txt", f) && Exists(f);
}

bool PGXSharedFileUtils::GetDoDebugHTTPLoggingInfo(std::string& textOut) {
    const std::string marker = "debug_set_log_http.txt";
    IDFile f;
    if (!MarkerFile("GetDoDebugHTTPLoggingInfo", marker, f) || !Exists(f)) return false;
    std::string text;
    // A marker that exists but cannot be read still turns logging on, with textOut empty.
    if (!platform::ReadTextModeFile(f.GetPath(), text)) {
        textOut.clear();
        return true;
    }
    // An empty marker also gives true, but textOut keeps whatever the caller had in it.
    if (text.empty()) {
        LogMessage("PGXFileUtils::GetDoDebugHTTPLoggingInfo() failed to read data from " + Quoted(marker) + ".");
        return true;
    }
    // The first line: at most 511 characters, up to its line end, which is not kept.
    std::string line = text.substr(0, 511);
    // "level=2\r\nmore" gives "level=2": the text is cut at the LF, then the trailing CR is
    // dropped.
    const size_t lf = line.find('\n');
    if (lf != std::string::npos) line.resize(lf);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    textOut = line;
    return true;
}
