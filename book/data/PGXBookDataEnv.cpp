#include "book/data/PGXBookDataEnv.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <algorithm>
#include <utility>

#include "book/data/IPGXBookData.h"
#include "platform/Platform.h"

namespace PGXBookDataEnv {
namespace fs = std::filesystem;
namespace {

LogSink& TheLogSink() {
    static LogSink sink;
    return sink;
}
AlertSink& TheAlertSink() {
    static AlertSink sink;
    return sink;
}
MissingHandler& TheMissingHandler() {
    static MissingHandler handler;
    return handler;
}
TextSource& TheDecimalPointSource() {
    static TextSource source;
    return source;
}
SessionLookup& TheSessionLookup() {
    static SessionLookup lookup;
    return lookup;
}

bool SupportFolder(fs::path& out) {
    const auto base = platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData);
    if (!base) return false;
    out = *base / "Leafcraft";
    std::error_code ec;
    fs::create_directories(out, ec);
    return fs::is_directory(out, ec);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

void Log(const std::string& line) {
    if (TheLogSink()) {
        TheLogSink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool GetDataFolder(IDFile& folder) {
    fs::path support;
    if (!SupportFolder(support)) return false;
    folder = IDFile(support / "Tolva Data");
    return true;
}

bool GetDesktopFolder(IDFile& folder) {
    const auto desktop = platform::GetSpecialFolder(platform::SpecialFolder::Desktop);
    if (!desktop) return false;
    folder = IDFile(*desktop);
    return true;
}

bool GetCachedVolumePricesFile(IDFile& file) {
    fs::path support;
    if (!SupportFolder(support)) return false;
    file = IDFile(support / "Last Volume Prices.xml");
    return true;
}

int32 AppendPath(IDFile& file, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return 3;
    if (file.IsEmpty()) return 1;
    std::error_code ec;
    const fs::path parent = file.GetPath();
    if (!fs::is_directory(parent, ec)) return 2;
    file = IDFile(parent / name);
    return 0;
}

bool ReadUTF8TextFile(const IDFile& file, std::string& text) {
    std::ifstream in(file.GetPath(), std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return true;
}

std::vector<IDFile> GetFilesWithExtension(const IDFile& folder, const std::string& ext) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder.GetPath(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string e = it->path().extension().string();
        if (!e.empty() && e[0] == '.') e.erase(0, 1);
        if (Lower(e) == Lower(ext)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<IDFile> out;
    for (auto& p : found) out.emplace_back(p);
    return out;
}

bool WriteFileAtomic(const IDFile& file, const std::string& bytes) {
    return platform::WriteFileAtomic(file.GetPath(), bytes);
}

std::string CreateUUIDString() {
    std::random_device rd;
    unsigned char b[16];
    for (auto& c : b) c = static_cast<unsigned char>(rd());
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += hex[b[i] >> 4];
        s += hex[b[i] & 15];
    }
    return s;
}

namespace {
std::string FormatISO(std::time_t t) {
    std::tm lt{};
    localtime_r(&t, &lt);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &lt);
    std::string s(buf);
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}
}  // namespace

std::string GetISO8601TimeStr() { return FormatISO(std::time(nullptr)); }

std::string GetISO8601StrFromDateStr(const std::string& date) {
    std::tm tm{};
    const char* end = strptime(date.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    if (!end) return GetISO8601TimeStr();
    tm.tm_isdst = -1;
    return FormatISO(std::mktime(&tm));
}

double GetDoubleFromString(const std::string& text) {
    std::string t = text;
    for (char& c : t)
        if (c == ',') c = '.';
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    double v = 0.0;
    std::from_chars(t.data() + i, t.data() + t.size(), v);
    return v;
}

std::string GetMonetaryDecimalPoint() {
    if (TheDecimalPointSource()) return TheDecimalPointSource()();
    const std::lconv* lc = std::localeconv();
    return (lc && lc->mon_decimal_point) ? std::string(lc->mon_decimal_point) : std::string();
}

std::string GetAppLocaleStr() { return "enUS"; }

std::string Translate(const std::string& key) {
    PMString s(key.c_str(), PMString::kTranslateDuringCall);
    s.Translate();
    return s.GetUTF8String();
}

// Recovery of a missing data-folder file. Until the data-folder recovery is available this
// only reports the missing file and fails, so that the load stops cleanly.
int32 HandleTolvaDataFileMissing(const IDFile& file, bool& downloadAttempted, bool& freshDataFolder) {
    if (TheMissingHandler()) return TheMissingHandler()(file, downloadAttempted, freshDataFolder);
    downloadAttempted = false;
    freshDataFolder = false;
    std::error_code ec;
    if (fs::exists(file.GetPath(), ec)) return 0;
    Log("Data folder file missing: \"" + file.GetString() + "\" in PGXBookDataEnv::HandleTolvaDataFileMissing().");
    return 1;
}

// The PDF preset belongs to the data folder's installation; nothing to do here yet.
int32 InstallOrUpdatePDFPresetIfNecessary() { return 0; }

void WarningAlert(const std::string& text) {
    if (TheAlertSink()) TheAlertSink()("warning", text);
}
void InformationAlert(const std::string& text) {
    if (TheAlertSink()) TheAlertSink()("information", text);
}

IPGXBookData* QuerySessionBookData() {
    if (TheSessionLookup()) return TheSessionLookup()();
    return nullptr;
}

LogSink SetLogSink(LogSink sink) { return std::exchange(TheLogSink(), std::move(sink)); }
AlertSink SetAlertSink(AlertSink sink) { return std::exchange(TheAlertSink(), std::move(sink)); }
MissingHandler SetMissingHandler(MissingHandler handler) {
    return std::exchange(TheMissingHandler(), std::move(handler));
}
TextSource SetMonetaryDecimalPointSource(TextSource source) {
    return std::exchange(TheDecimalPointSource(), std::move(source));
}
SessionLookup SetSessionLookup(SessionLookup lookup) { return std::exchange(TheSessionLookup(), std::move(lookup)); }

}  // namespace PGXBookDataEnv
