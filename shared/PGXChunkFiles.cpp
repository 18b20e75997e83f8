#include "shared/PGXChunkFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/Platform.h"
#include "platform/UniqueFd.h"
#include "shared/PGXLogFile.h"

namespace pgx {
namespace {

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// Reads up to n bytes at offset, continuing after partial reads; the count read.
std::int64_t ReadAt(int fd, char* buf, std::uint64_t n, std::uint64_t offset) {
    std::uint64_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<std::uint64_t>(r);
    }
    return static_cast<std::int64_t>(got);
}

// True when the n bytes at offset lie in a hole of the file (the system says where data is).
bool IsHole(int fd, std::uint64_t offset, std::uint64_t n) {
    off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) return errno == ENXIO;  // no data after offset (other errors: not known)
    return static_cast<std::uint64_t>(data) >= offset + n;
}

bool AllZero(const char* buf, std::uint64_t n) {
    return n > 0 && buf[0] == 0 && std::memcmp(buf, buf + 1, n - 1) == 0;
}

// Writes one chunk; zero bytes only are made as a hole of that length (the same content).
bool WriteChunk(int fd, const char* buf, std::uint64_t n, bool zeros) {
    if (zeros) return ::ftruncate(fd, static_cast<off_t>(n)) == 0;
    return platform::WriteAll(fd, std::string_view(buf, n));
}

}  // namespace

std::string ChunkFileName(const Edition& edition, std::uint64_t chunkNumber) {
    return "Chunk_" + std::to_string(chunkNumber) + "." + edition.chunkFileExtension;
}

std::optional<std::filesystem::path> UniqueRandomFolder(const std::filesystem::path& folder, const std::string& prefix,
                                                        unsigned first, unsigned count) {
    if (count == 0) return std::nullopt;
    auto candidateFor = [&](unsigned n) { return folder / (prefix + "_" + std::to_string(n)); };
    // Random draws first; should they keep meeting taken names, the first free number is used.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint32_t r = 0;
        if (!platform::RandomBytes(&r, sizeof r)) break;
        auto candidate = candidateFor(first + r % count);
        if (!Exists(candidate)) return candidate;
    }
    for (unsigned n = first; n - first < count; ++n) {
        auto candidate = candidateFor(n);
        if (!Exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::int32_t SplitFile(const Edition& edition, const std::filesystem::path& source,
                       const std::filesystem::path& destFolder, std::uint64_t chunkSize, std::uint64_t& chunkCount) {
    auto fail = [&edition](const char* line) {
        LogMessage(edition, line);
        return 1;
    };
    chunkCount = 0;
    std::error_code ec;
    if (!Exists(source)) return fail("The source file doesn't exist in SplitFile().");
    if (!std::filesystem::is_directory(destFolder, ec)) return fail("The destination folder doesn't exist in SplitFile().");
    platform::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return fail("Couldn't open source file in SplitFile().");
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) return 0;
    std::unique_ptr<char[]> buffer;
    if (chunkSize > 0) buffer.reset(new (std::nothrow) char[chunkSize]);
    if (!buffer) return fail("Couldn't get buffer memory in SplitFile().");

    std::uint64_t done = 0;
    for (std::uint64_t i = 1; done < size; ++i) {
        const std::uint64_t want = std::min(chunkSize, size - done);
        bool zeros = IsHole(in.Get(), done, want);
        std::int64_t got = static_cast<std::int64_t>(want);
        if (!zeros) {
            got = ReadAt(in.Get(), buffer.get(), want, done);
            if (got < 0) got = 0;
        }
        done += static_cast<std::uint64_t>(got);
        if (static_cast<std::uint64_t>(got) < want) return fail("Not enough bytes read for complete chunk in SplitFile().");
        if (!zeros) zeros = AllZero(buffer.get(), static_cast<std::uint64_t>(got));

        std::filesystem::path chunk = destFolder / ChunkFileName(edition, i);
        platform::UniqueFd out(::open(chunk.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out.Valid()) return fail("Couldn't open new chunkFile in SplitFile().");
        if (!WriteChunk(out.Get(), buffer.get(), static_cast<std::uint64_t>(got), zeros)) {
            return fail("Error writing to chunk file--not enough bytes written in SplitFile().");
        }
        ++chunkCount;
        if (!out.Close()) return fail("Couldn't close chunkFile in SplitFile().");
    }
    return 0;
}

}  // namespace pgx
