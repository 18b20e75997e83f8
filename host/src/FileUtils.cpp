/*
 * File helpers over std::filesystem for IDFile paths. All of them use the error_code overloads, so
 * a filesystem error gives false, -1, kFailure or an empty list instead of throwing. File URLs are
 * built and parsed here with percent-encoding of bytes outside a small unreserved set.
 */
#include "host/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace FileUtils {

bool DoesFileExist(const IDFile& f) {
    std::error_code ec;
    return !f.IsEmpty() && fs::exists(f.GetPath(), ec);
}

bool IsDirectory(const IDFile& f) {
    std::error_code ec;
    return !f.IsEmpty() && fs::is_directory(f.GetPath(), ec);
}

ErrorCode CreateFolderIfNeeded(const IDFile& f, bool isFolder) {
    if (f.IsEmpty()) return kFailure;
    const fs::path folder = isFolder ? f.GetPath() : f.GetPath().parent_path();
    if (folder.empty()) return kFailure;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Success is judged by whether the folder exists afterwards, so an already existing folder
    // also returns kSuccess.
    return fs::is_directory(folder, ec) ? kSuccess : kFailure;
}

PMString GetFileName(const IDFile& f) { return f.GetFileName(); }

PMString GetBaseFileName(const IDFile& f) { return PMString(f.GetPath().stem().string()); }

PMString GetExtension(const IDFile& f) {
    const std::string ext = f.GetPath().extension().string();
    // Strips the leading dot and keeps only the last extension: "a.tar.gz" gives "gz", and a name
    // without one gives an empty string.
    return PMString(ext.empty() ? ext : ext.substr(1));
}

bool GetParentDirectory(const IDFile& f, IDFile& parent) {
    fs::path p = f.GetPath();
    while (p.has_relative_path() && !p.has_filename()) p = p.parent_path();  // trailing "/"
    if (!p.has_relative_path()) return false;
    const fs::path up = p.parent_path();
    if (up.empty()) return false;
    parent = IDFile(up);
    return true;
}

IDFile PMStringToSysFile(const PMString& path) { return IDFile(path); }
PMString SysFileToPMString(const IDFile& f) { return f.GetPMString(); }

namespace {
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

PMString SysFileToFileURL(const IDFile& f) {
    std::string path = f.GetString();
    if (path.empty() || path.front() != '/') {
        std::error_code ec;
        path = fs::absolute(f.GetPath(), ec).string();
    }
    static const char* kHex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        // Each byte outside the unreserved set is written as "%" and two uppercase hex digits, per
        // byte of the UTF-8 text, so a space becomes "%20" and "/" stays as is.
        if (Unreserved(c)) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
    return PMString(url);
}

bool FileURLToSysFile(const PMString& url, IDFile& f) {
    const std::string u = url.GetUTF8String();
    const std::string prefix = "file://";
    if (u.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = u.substr(prefix.size());
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    if (rest.empty() || rest.front() != '/') return false;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // A "%" must be followed by two hex digits inside the string: "/a%2" is rejected
            // because i + 2 reaches the end, while "/a%20" decodes to "/a ".
            if (i + 2 >= rest.size() || HexValue(rest[i + 1]) < 0 || HexValue(rest[i + 2]) < 0) return false;
            const char c = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            if (c == '\0') return false;  // a zero byte would cut the path short
            path.push_back(c);
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    f = IDFile(fs::path(path));
    return true;
}

void AppendPath(IDFile& f, const PMString& name) { f = IDFile(f.GetPath() / name.GetUTF8String()); }

int64 GetFileSize(const IDFile& f) {
    std::error_code ec;
    // Folders and missing paths give -1, as does any error while reading the size.
    if (!fs::is_regular_file(f.GetPath(), ec)) return -1;
    const auto size = fs::file_size(f.GetPath(), ec);
    return ec ? -1 : static_cast<int64>(size);
}

bool DeleteFile(const IDFile& f) {
    std::error_code ec;
    if (f.IsEmpty() || fs::is_directory(f.GetPath(), ec)) return false;
    return fs::remove(f.GetPath(), ec) && !ec;
}

bool CopyFile(const IDFile& from, const IDFile& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from.GetPath(), ec)) return false;
    return fs::copy_file(from.GetPath(), to.GetPath(), fs::copy_options::overwrite_existing, ec) && !ec;
}

bool MoveFile(const IDFile& from, const IDFile& to) {
    std::error_code ec;
    if (!fs::exists(from.GetPath(), ec)) return false;
    // A plain rename is tried first; only if it fails is the copy-and-remove path used, and it
    // handles regular files only.
    fs::rename(from.GetPath(), to.GetPath(), ec);
    if (!ec) return true;
    // Across file systems: copy, then remove the original.
    if (!fs::is_regular_file(from.GetPath(), ec)) return false;
    if (!fs::copy_file(from.GetPath(), to.GetPath(), fs::copy_options::overwrite_existing, ec) || ec) return false;
    fs::remove(from.GetPath(), ec);
    return true;
}

std::vector<IDFile> ListFiles(const IDFile& folder) {
    std::vector<IDFile> out;
    std::error_code ec;
    // Lists one level only and stops at the first iteration error, keeping what was gathered until
    // then.
    for (fs::directory_iterator it(folder.GetPath(), ec), end; !ec && it != end; it.increment(ec)) {
        out.emplace_back(it->path());
    }
    // Sorted by file name alone, so the order does not depend on the directory's own order.
    std::sort(out.begin(), out.end(),
              [](const IDFile& a, const IDFile& b) { return a.GetPath().filename() < b.GetPath().filename(); });
    return out;
}

}  // namespace FileUtils
