/*
 * Unpacks zip archives into folders and packs folders into zip archives with libzip. UnzipToFolder
 * works in two passes. The first checks every entry's name, link type and declared size against
 * the limits and refuses the whole archive before anything is written. The second creates folders
 * and extracts files, counting the bytes actually read against the same size limit. ZipFolder
 * stores a folder's tree under the folder's own name, in sorted order and without symbolic links.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>
#include <vector>

#include "platform/UniqueFd.h"
#include "platform/Platform.h"

namespace platform {
namespace {

// zip_discard frees the archive without writing changes, so any error path leaves a new archive
// unwritten.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// Stores text only when err is given and always returns false, so callers can return its result.
bool Fail(std::string* err, const std::string& text) {
    if (err) *err = text;
    return false;
}

// Turns zip_open's error code into readable text.
std::string OpenError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// The entry's relative path components, or false when the name would leave the folder.
bool SafeComponents(std::string name, std::vector<std::string>& parts) {
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    if (name.empty() || name.front() == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive-letter path
    parts.clear();
    std::size_t start = 0;
    // The <= lets the last part, after the final slash, be read; a trailing slash only adds an
    // empty part.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return true;
}

// Only Unix entries carry a file mode, in the high 16 bits of the external attributes; others
// count as not links.
bool IsLinkEntry(zip_t* z, zip_uint64_t i) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    return S_ISLNK(static_cast<mode_t>(attr >> 16));
}

// Makes each folder of parts below root; refuses to pass through anything that is not a real folder.
bool MakeFolders(const std::filesystem::path& root, const std::vector<std::string>& parts, std::size_t count) {
    std::filesystem::path p = root;
    for (std::size_t i = 0; i < count; ++i) {
        p /= parts[i];
        struct stat st {};
        // lstat does not follow links, so a link where a folder should be is refused, not
        // followed.
        if (::lstat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        // EEXIST is tolerated in case the folder appeared between the lstat and the mkdir.
        if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool Extract(zip_t* z, zip_uint64_t i, const std::filesystem::path& target, std::uint64_t& total,
             std::uint64_t maxTotal, std::string* err) {
    ZipFilePtr in(zip_fopen_index(z, i, 0));
    if (!in) return Fail(err, "cannot read entry " + target.filename().string() + ": " + zip_strerror(z));
    // O_NOFOLLOW refuses a link at the last component, and O_TRUNC replaces an existing file.
    UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.Valid()) return Fail(err, "cannot create " + target.string());
    char buf[65536];
    for (;;) {
        zip_int64_t n = zip_fread(in.get(), buf, sizeof buf);
        if (n < 0) return Fail(err, "cannot read entry " + target.filename().string() + ": " + zip_file_strerror(in.get()));
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // total is shared by all entries and is checked before the chunk that passes the limit is
        // written; what was written so far stays.
        if (total > maxTotal) return Fail(err, "archive unpacks to more than the allowed size");
        if (!WriteAll(out.Get(), std::string_view(buf, static_cast<std::size_t>(n))))
            return Fail(err, "cannot write " + target.string());
    }
    if (!out.Close()) return Fail(err, "cannot write " + target.string());
    return true;
}

bool AddTree(zip_t* z, const std::filesystem::path& dir, const std::string& prefix, std::string* err) {
    // The folder's own entry comes before its contents.
    if (zip_dir_add(z, prefix.c_str(), ZIP_FL_ENC_UTF_8) < 0) return Fail(err, zip_strerror(z));
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) entries.push_back(e);
    if (ec) return Fail(err, "cannot list " + dir.string());
    // Sorting makes the order of entries in the archive independent of the order in which the
    // directory is listed.
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
        std::string name = prefix + "/" + e.path().filename().string();
        // Checked before is_directory, which follows links, so a link to a folder is not walked.
        if (e.is_symlink(ec)) continue;  // links are not followed into the archive
        if (e.is_directory(ec)) {
            if (!AddTree(z, e.path(), name, err)) return false;
        } else if (e.is_regular_file(ec)) {
            // libzip reads the file's contents when zip_close writes the archive.
            zip_source_t* src = zip_source_file(z, e.path().c_str(), 0, -1);
            if (!src) return Fail(err, zip_strerror(z));
            if (zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
                // When zip_file_add fails, the source still belongs to the caller and must be
                // freed here.
                zip_source_free(src);
                return Fail(err, zip_strerror(z));
            }
        }
    }
    return true;
}

}  // namespace

bool UnzipToFolder(const std::filesystem::path& zipPath, const std::filesystem::path& folder, std::string* err) {
    return UnzipToFolder(zipPath, folder, err, UnzipLimits{});
}

bool UnzipToFolder(const std::filesystem::path& zipPath, const std::filesystem::path& folder, std::string* err,
                   const UnzipLimits& limits) {
    int code = 0;
    ZipPtr z(zip_open(zipPath.c_str(), ZIP_RDONLY, &code));
    if (!z) return Fail(err, "cannot open " + zipPath.string() + ": " + OpenError(code));
    zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return Fail(err, "cannot list " + zipPath.string());
    // Refused before any name is read.
    if (static_cast<std::uint64_t>(count) > limits.maxEntries) return Fail(err, "archive holds more entries than allowed");

    // Every name is checked before anything is written.
    struct Item {
        zip_uint64_t index;
        std::vector<std::string> parts;
        bool isDir;
    };
    std::vector<Item> items;
    std::uint64_t declared = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(z.get(), i, 0);
        if (!raw) return Fail(err, "entry without a name");
        std::string name = raw;
        // Whether an entry is a folder is decided by a trailing slash or backslash on its raw
        // name.
        Item item{i, {}, !name.empty() && (name.back() == '/' || name.back() == '\\')};
        if (!SafeComponents(name, item.parts)) return Fail(err, "refused entry outside the folder: " + name);
        if (IsLinkEntry(z.get(), i)) return Fail(err, "refused link entry: " + name);
        zip_stat_t st;
        zip_stat_init(&st);
        // Only sizes libzip reports are added here; the extraction pass counts real bytes anyway.
        if (zip_stat_index(z.get(), i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            declared += st.size;
            if (declared > limits.maxTotalBytes) return Fail(err, "archive unpacks to more than the allowed size");
        }
        // Names such as "./" have no parts and are skipped.
        if (item.parts.empty()) continue;
        items.push_back(std::move(item));
    }

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return Fail(err, "cannot create " + folder.string());
    std::uint64_t total = 0;
    for (const Item& item : items) {
        // For the file "a/b/c.txt" the two leading parts become folders; for the folder "a/b/"
        // both do.
        std::size_t folders = item.isDir ? item.parts.size() : item.parts.size() - 1;
        if (!MakeFolders(folder, item.parts, folders)) return Fail(err, "cannot create folders for an entry");
        if (item.isDir) continue;
        std::filesystem::path target = folder;
        for (const std::string& part : item.parts) target /= part;
        if (!Extract(z.get(), item.index, target, total, limits.maxTotalBytes, err)) return false;
    }
    return true;
}

bool ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& zipPath, std::string* err) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return Fail(err, "not a folder: " + folder.string());
    std::filesystem::path clean = folder.lexically_normal();
    // A trailing slash leaves an empty file name: "/x/proj/" becomes "/x/proj", whose name "proj"
    // is the top entry.
    if (!clean.has_filename()) clean = clean.parent_path();
    std::string top = clean.filename().string();
    if (top.empty() || top == "." || top == "..") return Fail(err, "folder without a name: " + folder.string());
    int code = 0;
    ZipPtr z(zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z) return Fail(err, "cannot create " + zipPath.string() + ": " + OpenError(code));
    if (!AddTree(z.get(), clean, top, err)) return false;
    // On failure z still owns the archive, and its deleter discards it.
    if (zip_close(z.get()) != 0) return Fail(err, std::string("cannot write archive: ") + zip_strerror(z.get()));
    // zip_close succeeded and freed the archive, so the deleter must not run.
    z.release();  // closed
    return true;
}

}  // namespace platform
