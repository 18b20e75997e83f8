// What the book data needs from the rest of the plug-in: folders, the log, conversions,
// translations, the host's standard alerts and the data-folder recovery. Kept in one
// place so that the book data's code names each neighbour service once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/IDFile.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"

class IPGXBookData;
class TiXmlDocument;

namespace PGXBookDataEnv {

// One line to the plug-in's log.
void Log(const std::string& line);

// Folders and files; false when the folder or its path cannot be had.
bool GetDataFolder(IDFile& folder);
bool GetDesktopFolder(IDFile& folder);
bool GetCachedVolumePricesFile(IDFile& file);

// Joins one name to a folder; 0 on success, otherwise the joiner's error code.
int32 AppendPath(IDFile& file, const std::string& name);

// Whole file as UTF-8 text without a leading byte-order mark; false when unreadable.
bool ReadUTF8TextFile(const IDFile& file, std::string& text);
// Files directly in folder whose extension equals ext without regard to case, in the
// host's traversal order.
std::vector<IDFile> GetFilesWithExtension(const IDFile& folder, const std::string& ext);
// Reads and parses an XML file as the library's file reader would, without its reads past
// the end of a file that ends inside a character. False with an error text on failure.
bool LoadXMLFile(const IDFile& file, TiXmlDocument& doc, std::string& error);

// Replaces the file by bytes: write aside, flush, rename.
bool WriteFileAtomic(const IDFile& file, const std::string& bytes);

// Identifiers, times, numbers.
std::string CreateUUIDString();
std::string GetISO8601TimeStr();
std::string GetISO8601StrFromDateStr(const std::string& date);
double GetDoubleFromString(const std::string& text);
std::string GetMonetaryDecimalPoint();

// Four-letter code of the UI language ("enUS" for every language without its own texts).
std::string GetAppLocaleStr();
// Translation of a key of the plug-in's string tables.
std::string Translate(const std::string& key);

// Data-folder recovery: 0 when the file is there (or the user declined, or a download
// failed); fresh is set when a new data folder was installed. The plug-in installs the
// recovery at start-up (SetMissingHandler); without it a missing file fails the load.
int32 HandleTolvaDataFileMissing(const IDFile& file, bool& downloadAttempted, bool& freshDataFolder);
int32 InstallOrUpdatePDFPresetIfNecessary();

// The host's standard alerts, texts not translated.
void WarningAlert(const std::string& text);
void InformationAlert(const std::string& text);

// The session's book data (with a reference), or nullptr.
IPGXBookData* QuerySessionBookData();

// Replacements for tests and for the headless host: each returns the previous one.
using LogSink = std::function<void(const std::string&)>;
LogSink SetLogSink(LogSink sink);
using AlertSink = std::function<void(const std::string& kind, const std::string& text)>;
AlertSink SetAlertSink(AlertSink sink);
using MissingHandler = std::function<int32(const IDFile&, bool&, bool&)>;
MissingHandler SetMissingHandler(MissingHandler handler);
using PresetInstaller = std::function<int32()>;
PresetInstaller SetPresetInstaller(PresetInstaller installer);
using SessionLookup = std::function<IPGXBookData*()>;
SessionLookup SetSessionLookup(SessionLookup lookup);
// The monetary decimal mark (the C library's locale unless replaced).
using TextSource = std::function<std::string()>;
TextSource SetMonetaryDecimalPointSource(TextSource source);

}  // namespace PGXBookDataEnv
