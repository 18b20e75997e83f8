/*
 * Cuts a source file into numbered chunk files and picks an unused folder name for them. SplitFile
 * checks the source and the folder, then walks the source chunk by chunk. Each chunk that lies
 * wholly in a hole is only sized with ftruncate; each other chunk goes through CopyRange, which
 * tries the kernel copy and hands what is left to PlainCopy. Every read and write uses an explicit
 * offset (pread, pwrite, copy_file_range with offset pointers), so neither file's position is used
 * or moved.
 */
#include "shared/PGXChunkFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "platform/Platform.h"
#include "platform/UniqueFd.h"
#include "shared/PGXLogFile.h"

namespace pgx {
namespace {

// The error_code overload makes a path that cannot be checked read as absent instead of throwing.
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
        // End of file ends the loop early: a 10-byte file read at offset 8 for n = 5 returns 2.
        if (r == 0) break;
        got += static_cast<std::uint64_t>(r);
    }
    return static_cast<std::int64_t>(got);
}

// True when the n bytes at offset lie in a hole of the file (the system says where data is).
bool IsHole(int fd, std::uint64_t offset, std::uint64_t n) {
    off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    // ENXIO means no data lies at or after offset, so the range is all hole; any other error
    // answers false, and the chunk is then copied.
    if (data < 0) return errno == ENXIO;  // no data after offset (other errors: not known)
    // Example: offset 0 and n = 100 with the next data at 4096 is a hole; with data at 50 it is
    // not.
    return static_cast<std::uint64_t>(data) >= offset + n;
}

// The plain copy: n bytes of in from offset to out at outAt, through a buffer.
CopyRangeResult PlainCopy(int in, std::uint64_t offset, int out, std::uint64_t outAt, std::uint64_t n) {
    // The buffer is at most 1 MiB (1 << 20) and no larger than the copy, so n = 300 allocates 300
    // bytes.
    const std::uint64_t bufferSize = std::min<std::uint64_t>(n, 1u << 20);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferSize]);
    if (!buffer) return CopyRangeResult::kWriteFailed;
    for (std::uint64_t done = 0; done < n;) {
        const std::uint64_t want = std::min(bufferSize, n - done);
        const std::int64_t got = ReadAt(in, buffer.get(), want, offset + done);
        // Both a read error (-1) and an early end (0) are reported as kShortSource.
        if (got <= 0) return CopyRangeResult::kShortSource;
        for (std::uint64_t put = 0; put < static_cast<std::uint64_t>(got);) {
            const ssize_t w = ::pwrite(out, buffer.get() + put, static_cast<std::uint64_t>(got) - put,
                                       static_cast<off_t>(outAt + done + put));
            if (w < 0 && errno == EINTR) continue;
            // A zero-byte write is also a failure, so the loop cannot spin without progress.
            if (w <= 0) return CopyRangeResult::kWriteFailed;
            put += static_cast<std::uint64_t>(w);
        }
        done += static_cast<std::uint64_t>(got);
    }
    return CopyRangeResult::kCopied;
}

}  // namespace

CopyRangeResult CopyRange(int in, std::uint64_t offset, int out, std::uint64_t n,
                          CopyFileRangeCall copyRange) {
    // With no copy call, the whole range goes through the plain copy.
    if (!copyRange) return PlainCopy(in, offset, out, 0, n);
    off64_t from = static_cast<off64_t>(offset);
    // The chunk starts at offset 0 of out; copyRange advances from and to through the pointers.
    off64_t to = 0;
    std::uint64_t done = 0;
    while (done < n) {
        const ssize_t c = copyRange(in, &from, out, &to, n - done, 0);
        if (c > 0) {
            done += static_cast<std::uint64_t>(c);
            continue;
        }
        // Zero means the source ended before n bytes.
        if (c == 0) return CopyRangeResult::kShortSource;
        if (errno == EINTR) continue;
        break;  // not on these file systems (or an error the plain copy meets again): the rest by hand
    }
    if (done == n) return CopyRangeResult::kCopied;
    // Picks up where the kernel copy stopped. Example: n = 1000 with 600 copied before an error
    // gives a plain copy of 400 bytes from offset + 600 to out at 600.
    return PlainCopy(in, offset + done, out, done, n - done);
}

std::string ChunkFileName(const Edition& edition, std::uint64_t chunkNumber) {
    // Chunk 3 of Leafcraft gives "Chunk_3.lkfchunk".
    return "Chunk_" + std::to_string(chunkNumber) + "." + edition.chunkFileExtension;
}

std::optional<std::filesystem::path> UniqueRandomFolder(const std::filesystem::path& folder,
                                                        const std::string& prefix, unsigned first,
                                                        unsigned count) {
    // A count of 0 would make r % count a division by zero.
    if (count == 0) return std::nullopt;
    auto candidateFor = [&](unsigned n) { return folder / (prefix + "_" + std::to_string(n)); };
    // Random draws first; should they keep meeting taken names, the first free number is used.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint32_t r = 0;
        // When no random bytes can be had, the sequential scan below takes over.
        if (!platform::RandomBytes(&r, sizeof r)) break;
        // With first 1000, count 19000 and r = 25000: 25000 % 19000 = 6000, giving
        // "<prefix>_7000".
        auto candidate = candidateFor(first + r % count);
        if (!Exists(candidate)) return candidate;
    }
    // Comparing the distance from first visits exactly count numbers, even if first + count wraps
    // around.
    for (unsigned n = first; n - first < count; ++n) {
        auto candidate = candidateFor(n);
        if (!Exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::int32_t SplitFile(const Edition& edition, const std::filesystem::path& source,
                       const std::filesystem::path& destFolder, std::uint64_t chunkSize,
                       std::uint64_t& chunkCount) {
    // Each failure writes its line to the edition's log and returns 1.
    auto fail = [&edition](const char* line) {
        LogMessage(edition, line);
        return 1;
    };
    // Reset first, so the count covers only the chunks of this call.
    chunkCount = 0;
    std::error_code ec;
    if (!Exists(source)) return fail("The source file doesn't exist in SplitFile().");
    if (!std::filesystem::is_directory(destFolder, ec))
        return fail("The destination folder doesn't exist in SplitFile().");
    platform::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // fstat on the opened descriptor; S_ISREG turns away directories and other non-regular files.
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return fail("Couldn't open source file in SplitFile().");
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // An empty source succeeds and writes no chunk files.
    if (size == 0) return 0;
    // A chunk size of 0 would never advance the loop, so it is rejected with this log line.
    if (chunkSize == 0) return fail("Couldn't get buffer memory in SplitFile().");

    // Chunks are numbered from 1, and done is the byte offset. A 2500-byte source with chunkSize
    // 1000 gives chunks 1 and 2 of 1000 bytes and chunk 3 of 500, so chunkCount is 3.
    for (std::uint64_t i = 1, done = 0; done < size; ++i) {
        const std::uint64_t want = std::min(chunkSize, size - done);
        std::filesystem::path chunk = destFolder / ChunkFileName(edition, i);
        // O_TRUNC overwrites any earlier chunk of the same name.
        platform::UniqueFd out(::open(chunk.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out.Valid()) return fail("Couldn't open new chunkFile in SplitFile().");
        CopyRangeResult copied = CopyRangeResult::kCopied;
        if (IsHole(in.Get(), done, want)) {
            // Extending the empty new file to want bytes writes no data, and the range reads back
            // as zeros.
            if (::ftruncate(out.Get(), static_cast<off_t>(want)) != 0) copied = CopyRangeResult::kWriteFailed;
        } else {
            copied = CopyRange(in.Get(), done, out.Get(), want);
        }
        if (copied != CopyRangeResult::kCopied) {
            // The file is closed before it is removed.
            out.Close();
            std::error_code rec;
            std::filesystem::remove(chunk, rec);
            return fail(copied == CopyRangeResult::kShortSource
                            ? "Not enough bytes read for complete chunk in SplitFile()."
                            : "Error writing to chunk file--not enough bytes written in SplitFile().");
        }
        done += want;
        ++chunkCount;
        // chunkCount already includes this chunk when its close fails.
        if (!out.Close()) return fail("Couldn't close chunkFile in SplitFile().");
    }
    return 0;
}

}  // namespace pgx
