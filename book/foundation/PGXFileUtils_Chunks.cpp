// Chunk files of uploads: one folder per uploaded file, the file cut into numbered chunks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXFileUtilsInternal.h"
#include "platform/Platform.h"

using namespace pgxfu;

namespace {

// Folder names use numbers from kFirstFolderNumber up to kFirstFolderNumber + kFolderNumbers - 1.
constexpr unsigned kFirstFolderNumber = 1000;
constexpr unsigned kFolderNumbers = 19000;  // 1000 ... 19999

// Owns one POSIX descriptor and closes it when it goes out of scope; copying is deleted so the
// descriptor is never closed twice.
class Fd {
public:
    explicit Fd(int fd) : fFd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return fFd; }
    bool Valid() const { return fFd >= 0; }
    // Close can be called more than once: after the first call the descriptor is -1 and later
    // calls return true. Calling it explicitly is the only way to learn whether close failed,
    // because the destructor discards the result.
    bool Close() {
        if (fFd < 0) return true;
        int rc = ::close(fFd);
        fFd = -1;
        return rc == 0;
    }

private:
    int fFd;
};

// Reads up to n bytes, continuing after partial reads; the count read (less at the end).
std::int64_t ReadUpTo(int fd, char* buf, std::uint64_t n) {
    std::uint64_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0) {
            // A read interrupted by a signal is retried; any other error returns -1.
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file stops the loop early, so the count can be less than n.
        if (r == 0) break;
        got += static_cast<std::uint64_t>(r);
    }
    return static_cast<std::int64_t>(got);
}

bool AllZero(const char* buf, std::uint64_t n) {
    // With the first byte zero, comparing the buffer against itself shifted by one byte proves
    // every byte is zero; for n = 4, bytes 0..2 are compared with bytes 1..3. An empty buffer is
    // never counted as all zero.
    return n > 0 && buf[0] == 0 && std::memcmp(buf, buf + 1, n - 1) == 0;
}

// Writes the chunk; a chunk of zero bytes only is made as a hole (same content, no disk used).
bool WriteChunk(int fd, const char* buf, std::uint64_t n) {
    // This relies on the file being empty, as SplitFile opens it with O_TRUNC: extending it to n
    // bytes makes it read back as n zero bytes without writing them.
    if (AllZero(buf, n)) return ::ftruncate(fd, static_cast<off_t>(n)) == 0;
    std::uint64_t done = 0;
    // Partial writes continue from where the last one stopped, and interrupted writes are retried.
    while (done < n) {
        ssize_t w = ::write(fd, buf + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::uint64_t>(w);
    }
    return true;
}

}  // namespace

PMString PGXFileUtils::CreateChunkFileName(uint64 chunkNumber) {
    // For chunk 3 the name is "Chunk_3." followed by the edition's chunk file extension; SplitFile
    // numbers chunks from 1.
    return PMString(std::string("Chunk_") + std::to_string(chunkNumber) + "." + LeafcraftEdition().chunkFileExtension);
}

int32 PGXFileUtils::CreateUniqueChunkedFileFolder(const std::string& prefix, IDFile& folderOut) {
    // When a nonzero code is returned, folderOut may hold a partly built path and should not be
    // used.
    int32 code = GetTempItemsFolderIDFile(folderOut, true);
    if (code != 0) {
        LogMessage("GetPlugInCachesFolderIDFile failed in CreateUniqueChunkedFileFolder().");
        return code;
    }
    if (PGXAppendPath(folderOut, PMString(LeafcraftEdition().chunkParentFolder), true, true) != 0) {
        LogMessage("Error appending in CreateUniqueChunkedFileFolder().");
        return 1;
    }
    IDFile candidate;
    if (GetUniqueRandomFolder(folderOut, prefix, candidate) != 0) return 1;
    std::error_code ec;
    // The error code is not examined; the folder counts as made only if IsFolder then finds it.
    std::filesystem::create_directory(candidate.GetPath(), ec);
    if (!IsFolder(candidate)) return 1;
    folderOut = candidate;
    return 0;
}

int32 PGXFileUtils::GetUniqueRandomFolder(const IDFile& folder, const std::string& prefix, IDFile& folderOut) {
    // Each candidate is prefix, underscore and number inside folder, as in "prefix_1234".
    auto candidateFor = [&](unsigned n) { return IDFile(folder.GetPath() / (prefix + "_" + std::to_string(n))); };
    // Random draws first; should they keep meeting taken names, the first free number is used.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint32_t r = 0;
        // If random bytes can't be had, the random draws stop and the sequential scan below is
        // used.
        if (!platform::RandomBytes(&r, sizeof r)) break;
        // r % kFolderNumbers lies in 0..18999, so the number lies in 1000..19999.
        IDFile candidate = candidateFor(kFirstFolderNumber + r % kFolderNumbers);
        if (!Exists(candidate)) {
            folderOut = candidate;
            return 0;
        }
    }
    // Returns the lowest free number; returns 1 only when every number in the range is taken.
    for (unsigned n = kFirstFolderNumber; n < kFirstFolderNumber + kFolderNumbers; ++n) {
        IDFile candidate = candidateFor(n);
        if (!Exists(candidate)) {
            folderOut = candidate;
            return 0;
        }
    }
    // A chosen name is only checked, not created; the caller creates the folder.
    return 1;
}

int32 PGXFileUtils::SplitFile(const IDFile& source, const IDFile& destFolder, uint64 chunkSize, uint64& chunkCountOut) {
    // The count is reset first, so on any failure it still tells how many chunk files were
    // written.
    chunkCountOut = 0;
    if (!Exists(source)) {
        LogMessage("The source file doesn't exist in SplitFile().");
        return 1;
    }
    if (!IsFolder(destFolder)) {
        LogMessage("The destination folder doesn't exist in SplitFile().");
        return 1;
    }
    Fd in(::open(source.GetPath().c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        LogMessage("Couldn't open source file in SplitFile().");
        return 1;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // A zero chunk size fails unless the file is empty.
    if (chunkSize == 0 && size > 0) {
        LogMessage("Couldn't get buffer memory in SplitFile().");
        return 1;
    }
    std::unique_ptr<char[]> buffer;
    // An empty file needs no buffer: the loop below never runs, no chunks are written and the
    // result is 0.
    if (size > 0) {
        buffer.reset(new (std::nothrow) char[chunkSize]);
        if (!buffer) {
            LogMessage("Couldn't get buffer memory in SplitFile().");
            return 1;
        }
    }
    std::uint64_t readSoFar = 0;
    // Size 10 with chunk size 4 reads 4, 4 and 2 bytes and writes Chunk_1 to Chunk_3; the short
    // final read passes because readSoFar then equals size.
    for (uint64 i = 1; readSoFar < size; ++i) {
        std::int64_t got = ReadUpTo(in.Get(), buffer.get(), chunkSize);
        // A read error is counted as zero bytes, which then fails the completeness check unless
        // the file is already fully read.
        if (got < 0) got = 0;
        readSoFar += static_cast<std::uint64_t>(got);
        // Only the last chunk may be shorter than chunkSize; a short read anywhere else fails the
        // split.
        if (static_cast<std::uint64_t>(got) < chunkSize && readSoFar != size) {
            LogMessage("Not enough bytes read for complete chunk in SplitFile().");
            return 1;
        }
        std::filesystem::path chunk = destFolder.GetPath() / CreateChunkFileName(i).GetUTF8String();
        Fd out(::open(chunk.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out.Valid()) {
            LogMessage("Couldn't open new chunkFile in SplitFile().");
            return 1;
        }
        if (!WriteChunk(out.Get(), buffer.get(), static_cast<std::uint64_t>(got))) {
            LogMessage("Error writing to chunk file--not enough bytes written in SplitFile().");
            return 1;
        }
        ++chunkCountOut;
        // The chunk is counted before close is checked, so a failed close still leaves it in
        // chunkCountOut.
        if (!out.Close()) {
            LogMessage("Couldn't close chunkFile in SplitFile().");
            return 1;
        }
    }
    return 0;
}
