/*
 * Joins, makes and names paths on disk, and converts between paths and file URLs. AppendPath and
 * MakeReadableFolder both make a new folder through gFolderMaker, one process-wide function
 * pointer that SetFolderMakerForTesting swaps, so replacing it changes both. FileURLToURIPath
 * decodes percent escapes with PercentDecode and PathToFileURL writes them, so the two share one
 * escape form. UniqueFilename asks FirstFreeName for each candidate name and writes a log line
 * through LogMessage on every failure.
 */
#include "shared/PGXPathUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/Platform.h"
#include "shared/PGXLogFile.h"

namespace pgx {
namespace {

bool MakeFolder(const std::string& path) {
    std::error_code ec;
    const bool made = std::filesystem::create_directory(path, ec) && !ec;
    // MakeReadableFolder clears errno before the call and reads it straight after a failure, so
    // the filesystem's error number must reach errno here.
    if (ec) errno = ec.value();  // the caller may say why
    return made;
}

// Loaded anew on every use, so a maker set by SetFolderMakerForTesting applies to the next call in
// any thread.
std::atomic<FolderMaker> gFolderMaker{&MakeFolder};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%00" stays as it is: a zero byte would cut the path short.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0 &&
            (HexValue(text[i + 1]) | HexValue(text[i + 2])) != 0) {
            // Example: "%2F" gives 2*16+15 = 47, a slash, and i skips both digits; "%4" at the
            // text's end or "%zz" is copied byte by byte.
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::int32_t AppendPath(std::filesystem::path& folder, const std::string& name, bool createFolder, bool createChild) {
    if (name.empty()) return 0;
    if (name.find('/') != std::string::npos) return 1;
    std::filesystem::path base = folder.lexically_normal();
    if (base.has_relative_path() && !base.has_filename()) base = base.parent_path();  // "a/b/" -> "a/b"
    // folder takes the normalised form before any check, so on results 2 to 4 the caller sees that
    // form rather than its own text.
    folder = base;
    std::error_code ec;
    if (std::filesystem::exists(base, ec)) {
        if (!std::filesystem::is_directory(base, ec)) return 2;
    } else {
        if (!createFolder) return 3;
        std::filesystem::create_directories(base, ec);
        if (!std::filesystem::is_directory(base, ec)) return 4;
    }
    folder = base / name;
    if (std::filesystem::exists(folder, ec)) return 0;
    if (!(createFolder && createChild)) return 0;
    // A maker returning false is not reported: the result stays 0 and the child may still be
    // missing.
    bool made = gFolderMaker.load()(folder.string());
    if (made && !std::filesystem::exists(folder, ec)) return 5;
    return 0;
}

// A null maker restores MakeFolder, so gFolderMaker never holds null and its callers need no
// check.
void SetFolderMakerForTesting(FolderMaker maker) { gFolderMaker = maker ? maker : &MakeFolder; }

std::string SystemErrorText(int error) {
    return std::system_category().message(error);
}

bool MakeReadableFolder(const std::filesystem::path& folder, FolderFailure& failure) {
    auto fail = [&failure](const std::filesystem::path& which, int error) {
        failure.folder = which;
        failure.error = error != 0 ? error : EIO;
        return false;
    };
    struct stat st {};
    // Only a stat that fails with ENOENT leads to making the folder; any other stat error is
    // reported as it is.
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT) return fail(folder, errno);
        std::error_code ec;
        const std::filesystem::path parent = folder.parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
            std::filesystem::create_directories(parent, ec);
            if (ec) return fail(folder, ec.value());
        }
        // Cleared so that a maker failing without setting errno leaves 0, which fail turns into
        // EIO.
        errno = 0;
        if (!gFolderMaker.load()(folder.string())) {
            const int error = errno;  // before the look below sets its own
            // A false from the maker is forgiven when the path is a folder after all, as when it
            // already existed.
            if (!std::filesystem::is_directory(folder, ec)) return fail(folder, error);
        }
    }
    // O_DIRECTORY makes the open fail for anything but a folder, so success shows a folder that
    // can be read; a path that is a file ends here with the open's errno.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(folder, errno);
    ::close(fd);
    return true;
}

std::string FileURLToURIPath(const std::string& url) {
    if (url.size() >= 8 && url.compare(0, 8, "file:///") == 0) return PercentDecode(url.substr(7));
    if (url.size() >= 7 && url.compare(0, 7, "file://") == 0) return PercentDecode(url.substr(5));
    return url;
}

std::string PathToFileURL(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        if (Unreserved(c) || c == '/') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0x0F]);
        }
    }
    return (encoded.rfind("//", 0) == 0 ? "file:" : "file://") + encoded;
}

FreeName FirstFreeName(const std::filesystem::path& folder, const std::string& stem, const std::string& ext,
                       int last, std::filesystem::path& chosen, std::error_code& error) {
    for (int n = 1; n <= last; ++n) {
        chosen = folder / (n == 1 ? stem + ext : stem + " " + std::to_string(n) + ext);
        const bool taken = std::filesystem::exists(chosen, error);
        if (error) return FreeName::kCannotLookUp;
        if (!taken) return FreeName::kFree;
    }
    return FreeName::kAllTaken;
}

std::int32_t UniqueFilename(const Edition& edition, std::filesystem::path& file) {
    auto cannotBeMade = [&edition](const std::filesystem::path& name, const std::error_code& error) {
        LogMessage(edition, "The file \"" + name.string() + "\" cannot be made: " + error.message() +
                                " [GetUniqueFilename]");
        return 1;
    };
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (ec) return cannotBeMade(file, ec);
    if (!exists) return 0;
    std::filesystem::path parent = file.parent_path();
    if (parent.empty() || !std::filesystem::is_directory(parent, ec)) {
        LogMessage(edition, "GetParentDirectory failed in GetUniqueFilename.");
        return 1;
    }
    std::filesystem::path chosen;
    // Try 1 is the existing name itself, so the new names run from " 2" to " 4999"; extension is
    // only the part after the last dot, so "a.tar.gz" gives "a.tar 2.gz".
    switch (FirstFreeName(parent, file.stem().string(), file.extension().string(), 4999, chosen, ec)) {
        case FreeName::kFree:
            file = chosen;
            return 0;
        case FreeName::kCannotLookUp:
            return cannotBeMade(chosen, ec);
        case FreeName::kAllTaken:
            break;
    }
    LogMessage(edition, "Ran out of suffixes in GetUniqueFilename.");
    return 1;
}

void RemoveInvalidFileNameChars(std::string& name) {
    for (char& c : name) {
        switch (c) {
            case '\\': case '/': case ':': case '?': case '"': case '<': case '>': case '|':
                c = '_';
                break;
            default:
                break;
        }
    }
}

std::string AllTextFromFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::string bytes;
    if (!std::filesystem::is_regular_file(file, ec) || !platform::ReadFileBytes(file, bytes)) return {};
    return bytes;
}

}  // namespace pgx
