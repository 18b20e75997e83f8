/*
 * Builds the data texts of the spine width and cover bounds scripts, runs the scripts, and reads
 * back what they leave in the shared script arguments. Both runs follow the same order: erase the
 * previous answers, verify the script file, find the data folder, build and optionally dump the
 * header, run, log the script's argument log list, then check the result. The spine run hands its
 * header over as a script argument and parses three answers into a range. The cover run puts the
 * header in front of a script call, and its answers stay in the arguments for later readers.
 */
#include "book/dialog/PGXSpineAndCoverScripts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXScriptServices.h"
#include "host/FileUtils.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One key line of a data text: a string value as a script string literal, a number bare.
std::string TextLine(const std::string& key, const std::string& value) {
    // Strings go through ToScriptStringLiteral so the value is a script literal rather than raw
    // text. Every line ends with a comma, the last one too, because the headers close their object
    // right after it. For example, TextLine("templateType", "cover") gives a space, templateType:,
    // the literal of cover, then ",\n".
    return " " + key + ":" + PGXFileUtils::ToScriptStringLiteral(value) + ",\n";
}
// The digits are inserted unchanged, so the caller must pass text that is already a number; the
// callers here pass std::to_string output.
std::string NumberLine(const std::string& key, const std::string& digits) { return " " + key + ":" + digits + ",\n"; }

// The text is marked non-translatable, so headers and argument names are used as given.
PMString NotTranslated(const std::string& utf8) {
    PMString s = PGXFileUtils::UTF8StrToPMString(utf8, true);
    s.SetTranslatable(false);
    return s;
}

// The order is relied on in GetSpinePageRange: index 0 is parsed as the minimum page count, 1 as
// the maximum and 2 as the spine width.
const char* const kSpineAnswers[] = {"Tolva_MinPagesForSpine", "Tolva_MaxPagesForSpine", "Tolva_SpineWidth"};

// An answer of this run: undefined and empty texts are no answer.
bool Answer(const char* name, std::string& text) {
    // Definedness is checked first, so a missing name is never read; a defined but empty answer
    // also counts as absent.
    auto& args = host::ScriptArgs::Instance();
    if (!args.IsDefinedUTF8(name)) return false;
    text = args.GetUTF8(name);
    return !text.empty();
}

// Accepts only text that strtoll consumes completely and that fits int32. "12px" stops early and
// is rejected. "2147483648" fits long long but is above the limit and is rejected. errno is
// cleared first because strtoll only sets it on overflow and never resets it.
bool WholeNumber(const std::string& text, int32& out) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno != 0 || v < -0x7FFFFFFFLL - 1 || v > 0x7FFFFFFFLL) return false;
    out = static_cast<int32>(v);
    return true;
}

// strtod also parses "inf" and "nan"; the isfinite check rejects them. "1.5e3" is accepted as
// 1500.
bool RealNumber(const std::string& text, double& out) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// An empty return means the folder is missing; the log names the calling method through where, and
// callers stop on empty.
std::string DataFolderPath(const char* where) {
    const std::string url = PGXFileUtils::GetTolvaDataFolderURLStr();
    if (url.empty()) {
        LogMessage(std::string("The ") + Quoted("Tolva Data") + " folder is missing in " + where + ".");
        return {};
    }
    return PGXFileUtils::FileURLToURIPath(url, true);
}

// A registered error handler takes precedence over the built-in alert.
void BoundsLoaderScriptError() {
    const auto& s = GetPGXScriptServices();
    if (s.boundsLoaderScriptError) {
        s.boundsLoaderScriptError();
    } else {
        PGXDialogs::DoBoundsLoaderScriptErrorAlert();
    }
}

}  // namespace

// Order: cover width, cover height, spine width, all read after SetCoverSizeScriptArgs.
const char* const PGXSpineAndCoverScripts::kCoverAnswers[3] = {"Tolva_coverWidthRequired", "Tolva_coverheightRequired",
                                                                "Tolva_spineWidthRequired"};

// The page counts are written as bare numbers and the codes as string literals under the single
// gData object.
std::string PGXSpineAndCoverScripts::BuildSpineWidthCalcHeader(const std::string& rootDataPath,
                                                               const PGXSpineRequest& r) {
    std::string t = "var gData =\n{ \n";
    t += TextLine("rootDataPath", rootDataPath);
    t += TextLine("templateType", "cover");
    t += TextLine("bookSizeCode", r.sizeCode);
    t += TextLine("paperTypeCode", r.paperCode);
    t += TextLine("coverTypeCode", r.coverCode);
    t += NumberLine("pageCount", std::to_string(r.pageCount));
    t += NumberLine("minPageCount", std::to_string(r.minPageCount));
    t += NumberLine("maxPageCount", std::to_string(r.maxPageCount));
    t += "}; \n\n";
    return t;
}

std::string PGXSpineAndCoverScripts::BuildCoverBoundsHeader(const std::string& rootDataPath,
                                                            const PGXCoverRequest& r) {
    std::string t = "var gDataForCoverBoundsCalc = { \n";
    t += TextLine("rootDataPath", rootDataPath);
    t += TextLine("bookSizeCode", r.sizeCode);
    t += TextLine("coverTypeCode", r.coverCode);
    t += TextLine("paperTypeCode", r.paperCode);
    t += NumberLine("pageCount", std::to_string(r.pageCount));
    t += TextLine("pgxVersion", r.version);
    t += TextLine("localeName", r.localeName);
    t += "}; \n\n";
    return t;
}

// The path is written as a string literal, so backslashes or quotes in it cannot break the call.
std::string PGXSpineAndCoverScripts::CoverBoundsScriptCall(const std::string& scriptPath) {
    return "app.doScript(File(" + PGXFileUtils::ToScriptStringLiteral(scriptPath) + "), ScriptLanguage.JAVASCRIPT); \n\n";
}

// Each early return hands back the default range (-1, -1, -1.0), which Given() reports as not
// given.
PGXSpineRange PGXSpineAndCoverScripts::GetSpinePageRange(const PGXSpineRequest& r) {
    static const char kWhere[] = "PGXProjectDialogObserver::GetSpinePageRange()";
    PGXSpineRange range;
    // The answers are this run's own: an earlier run's are gone before anything can fail.
    auto& args = host::ScriptArgs::Instance();
    for (const char* name : kSpineAnswers) args.Erase(name);
    IDFile script;
    std::string verified;
    // verified receives the checked script contents, and RunVerifiedScript later runs those same
    // contents.
    if (PGXFileUtils::GetAndVerifyScriptFile("swc.jsx", script, &verified) != 0) {
        LogMessage(std::string("GetAndVerifyScriptFile() failed in ") + kWhere + ".");
        return range;
    }
    const std::string root = DataFolderPath(kWhere);
    if (root.empty()) return range;

    const std::string header = BuildSpineWidthCalcHeader(root, r);
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag())
        PGXFileUtils::DumpScriptHeader("SpineWidthCalcScriptHeader.txt", header);
    // Unlike the cover run, the header is not prepended to the script; the script receives it
    // through this argument.
    args.Set(NotTranslated("Tolva_SpineWidthCalc_gData"), NotTranslated(header));

    const ErrorCode e = PGXFileUtils::RunVerifiedScript(script, verified);
    // The log list is written before the error check, so it is logged for failed runs too.
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    if (e != 0) {
        LogMessage(std::string("RunFileInEngine() failed when running, ") + Quoted("swc.jsx") + " in " + kWhere + ". [" +
                   std::to_string(e) + "]");
        return range;
    }
    std::string minText, maxText, widthText;
    // Parsing goes into a separate value so a partial parse never leaks out. If the minimum parses
    // but the maximum does not, answered.minPages is already set, yet the untouched range of -1s
    // is what gets returned.
    PGXSpineRange answered;
    if (!Answer(kSpineAnswers[0], minText) || !Answer(kSpineAnswers[1], maxText) ||
        !Answer(kSpineAnswers[2], widthText) || !WholeNumber(minText, answered.minPages) ||
        !WholeNumber(maxText, answered.maxPages) || !RealNumber(widthText, answered.spineWidth)) {
        LogMessage(Quoted("swc.jsx") + ", failed to create ScriptArgs. [PGXProjectDialogObserver::GetSpinePageRange]");
        return range;
    }
    return answered;
}

int32 PGXSpineAndCoverScripts::SetCoverSizeScriptArgs(const PGXCoverRequest& r) {
    static const char kWhere[] = "PGXProjectDialogObserver::SetCoverSizeScriptArgs()";
    // No cover size of an earlier product is left for a later reader.
    auto& args = host::ScriptArgs::Instance();
    // The erase comes before every check, so a failed run also leaves no stale cover size behind.
    for (const char* name : kCoverAnswers) args.Erase(name);
    IDFile script;
    std::string verified;
    if (PGXFileUtils::GetAndVerifyScriptFile("scribl.jsx", script, &verified) != 0) {
        LogMessage(std::string("GetAndVerifyScriptFile() failed in ") + kWhere + ".");
        return 1;
    }
    const std::string root = DataFolderPath(kWhere);
    if (root.empty()) return 1;

    const std::string header = BuildCoverBoundsHeader(root, r);
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag())
        PGXFileUtils::DumpScriptHeader("CoverBoundsScriptHeader.txt", header);
    // This check comes after the header is built and dumped, so a debug dump is still written when
    // the file is missing.
    if (!FileUtils::DoesFileExist(script)) return 1;

    // The script call runs the bytes that passed the check, not the file read once more.
    auto& engine = host::ScriptEngine::Instance();
    engine.ApproveScriptFile(script, verified);
    // The header comes first, so gDataForCoverBoundsCalc is defined before the doScript line runs
    // the file.
    const std::string text = header + CoverBoundsScriptCall(script.GetPath().string());
    const ErrorCode e = engine.RunScriptInEngine(PMString("main"), NotTranslated(text));
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    if (e != 0) {
        LogMessage(std::string("RunScriptInEngine() failed in ") + kWhere + ". [" + std::to_string(e) + "]");
        // Only a failed run triggers the error handler or alert; the earlier failures return 1
        // after at most a log message.
        BoundsLoaderScriptError();
        return 1;
    }
    return 0;
}
