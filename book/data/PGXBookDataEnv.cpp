/*
 * Gives the book data its neighbour services, each as a thin call into the host or PGXFileUtils
 * that a hook can replace. Every service first checks its hook in the shared Hooks record and,
 * when one is set, calls it instead of the built-in path, not in addition to it. The Set functions
 * swap a hook in with std::exchange and return the one they replaced, so a test can restore it
 * afterwards; an empty std::function brings back the built-in behaviour.
 */
#include "book/data/PGXBookDataEnv.h"

#include <clocale>
#include <filesystem>
#include <utility>

#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/CAlert.h"
#include "host/Session.h"
#include "platform/Platform.h"
#include "shared/PGXTextUtils.h"
#include "shared/ProjectItem.h"

#include <tinyxml.h>

namespace PGXBookDataEnv {
namespace {

// The replacements installed by the plug-in or by tests (empty: the built-in behaviour).
struct Hooks {
    // An empty std::function tests false, and that is what selects the built-in path.
    LogSink log;
    AlertSink alert;
    MissingHandler missing;
    TextSource decimalPoint;
    PresetInstaller preset;
    SessionLookup session;
};

Hooks& TheHooks() {
    // A function-local static is built on first use, so a hook set from another static's
    // constructor still finds the record ready.
    static Hooks hooks;
    return hooks;
}

}  // namespace

void Log(const std::string& line) {
    if (TheHooks().log) {
        TheHooks().log(line);
        return;
    }
    LogMessage(line);
}

// PGXFileUtils reports success as 0; these wrappers turn that into true.
bool GetDataFolder(IDFile& folder) { return PGXFileUtils::GetTolvaDataFolderIDFile(folder) == 0; }

bool GetDesktopFolder(IDFile& folder) { return PGXFileUtils::GetSpecialFolderIDFile(PGXFileUtils::kDesktopFolder, folder) == 0; }

bool GetCachedVolumePricesFile(IDFile& file) { return PGXFileUtils::GetCachedVolumePricesXMLFile(file) == 0; }

int32 AppendPath(IDFile& file, const std::string& name) {
    return PGXFileUtils::PGXAppendPath(file, PMString(name), false, false);
}

bool ReadUTF8TextFile(const IDFile& file, std::string& text) { return PGXFileUtils::ReadUTF8TextFile(file, text) == 0; }

std::vector<IDFile> GetFilesWithExtension(const IDFile& folder, const std::string& ext) {
    std::vector<IDFile> files;
    PGXFileUtils::GetFilesWithExtension(folder, PMString(ext), files);
    return files;
}

bool LoadXMLFile(const IDFile& file, TiXmlDocument& doc, std::string& error) {
    std::string bytes;
    std::error_code ec;
    // The error_code overload of is_regular_file does not throw, so a missing path or a folder
    // ends in the same "Failed to open file" result as a failed read.
    if (!std::filesystem::is_regular_file(file.GetPath(), ec) || !platform::ReadFileBytes(file.GetPath(), bytes)) {
        error = "Failed to open file";
        return false;
    }
    // Line ends are normalized before parsing. ErrorDesc is checked because a null char pointer
    // cannot build a std::string.
    if (!ParseProjectXML(pgx::NormalizeLineEnds(bytes), doc)) {
        error = doc.ErrorDesc() ? doc.ErrorDesc() : "";
        return false;
    }
    return true;
}

bool WriteFileAtomic(const IDFile& file, const std::string& bytes) {
    return platform::WriteFileAtomic(file.GetPath(), bytes);
}

std::string CreateUUIDString() { return PGXFileUtils::CreateUUIDString(); }
std::string GetISO8601TimeStr() { return PGXFileUtils::GetISO8601TimeStr(-1); }
std::string GetISO8601StrFromDateStr(const std::string& date) { return PGXFileUtils::GetISO8601StrFromDateStr(date); }
double GetDoubleFromString(const std::string& text) { return PGXFileUtils::GetDoubleFromString(text); }

std::string GetMonetaryDecimalPoint() {
    if (TheHooks().decimalPoint) return TheHooks().decimalPoint();
    const std::lconv* lc = std::localeconv();
    // In the standard "C" locale mon_decimal_point is an empty string, so the result is empty
    // there.
    return (lc && lc->mon_decimal_point) ? std::string(lc->mon_decimal_point) : std::string();
}

std::string GetAppLocaleStr() { return PGXFileUtils::GetAppLocaleStr(); }

std::string Translate(const std::string& key) {
    PMString s(key.c_str(), PMString::kTranslateDuringCall);
    s.Translate();
    return s.GetUTF8String();
}

// Recovery of a missing data-folder file: the one the plug-in installed; without it the
// missing file is reported and the load stops cleanly.
int32 HandleTolvaDataFileMissing(const IDFile& file, bool& downloadAttempted, bool& freshDataFolder) {
    if (TheHooks().missing) return TheHooks().missing(file, downloadAttempted, freshDataFolder);
    // The outputs are cleared first so the caller never sees values from an earlier call. A file
    // that exists by now counts as success, with no log line.
    downloadAttempted = false;
    freshDataFolder = false;
    std::error_code ec;
    if (std::filesystem::exists(file.GetPath(), ec)) return 0;
    Log("Data folder file missing: \"" + file.GetString() + "\" in PGXBookDataEnv::HandleTolvaDataFileMissing().");
    return 1;
}

int32 InstallOrUpdatePDFPresetIfNecessary() {
    if (TheHooks().preset) return TheHooks().preset();
    return PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary();
}

void WarningAlert(const std::string& text) {
    if (TheHooks().alert) {
        // The sink gets the kind as text, "warning" here and "information" below, so one sink
        // serves both alerts.
        TheHooks().alert("warning", text);
        return;
    }
    CAlert::WarningAlert(PMString(text.c_str(), PMString::kDontTranslateDuringCall));
}

void InformationAlert(const std::string& text) {
    if (TheHooks().alert) {
        TheHooks().alert("information", text);
        return;
    }
    CAlert::InformationAlert(PMString(text.c_str(), PMString::kDontTranslateDuringCall));
}

IPGXBookData* QuerySessionBookData() {
    // Without a hook, nullptr comes back when there is no execution-context session. The interface
    // is returned as QueryInterface gives it, so the caller owns the reference.
    if (TheHooks().session) return TheHooks().session();
    ISession* session = GetExecutionContextSession();
    if (!session) return nullptr;
    return static_cast<IPGXBookData*>(session->QueryInterface(IID_IPGXBOOKDATA));
}

LogSink SetLogSink(LogSink sink) { return std::exchange(TheHooks().log, std::move(sink)); }
AlertSink SetAlertSink(AlertSink sink) { return std::exchange(TheHooks().alert, std::move(sink)); }
MissingHandler SetMissingHandler(MissingHandler handler) {
    return std::exchange(TheHooks().missing, std::move(handler));
}
TextSource SetMonetaryDecimalPointSource(TextSource source) {
    return std::exchange(TheHooks().decimalPoint, std::move(source));
}
PresetInstaller SetPresetInstaller(PresetInstaller installer) {
    return std::exchange(TheHooks().preset, std::move(installer));
}
SessionLookup SetSessionLookup(SessionLookup lookup) { return std::exchange(TheHooks().session, std::move(lookup)); }

}  // namespace PGXBookDataEnv
