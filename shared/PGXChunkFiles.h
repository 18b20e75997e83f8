// Chunk files of uploads, the same for both plug-ins: a source file cut into numbered chunk
// files "Chunk_<i>.<edition's chunk extension>" in a folder of their own.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "shared/Edition.h"

namespace pgx {

std::string ChunkFileName(const Edition& edition, std::uint64_t chunkNumber);

// A folder below folder named "<prefix>_<n>" (n drawn at random from first to first + count - 1;
// the uploads use 1000 to 19999) that does not exist yet; nothing when every name is taken.
std::optional<std::filesystem::path> UniqueRandomFolder(const std::filesystem::path& folder,
                                                        const std::string& prefix, unsigned first = 1000,
                                                        unsigned count = 19000);

// Cuts source into chunks of chunkSize bytes (the last holds the rest; an empty source gives
// none) in destFolder. Sizes are 64-bit. A chunk that lies in a hole of a sparse source
// becomes a hole of that length; the others are copied by the kernel where the file systems
// allow it (CopyRange). 0 when every chunk was written, else 1 with the log line of the
// failed step; chunkCount tells how many chunk files were written whole (a chunk file left
// half written is removed).
std::int32_t SplitFile(const Edition& edition, const std::filesystem::path& source,
                       const std::filesystem::path& destFolder, std::uint64_t chunkSize,
                       std::uint64_t& chunkCount);

// The system's copy_file_range, or a stand-in for it (tests).
using CopyFileRangeCall = ssize_t (*)(int inFd, off64_t* inOffset, int outFd, off64_t* outOffset,
                                      size_t length, unsigned int flags);

enum class CopyRangeResult { kCopied, kShortSource, kWriteFailed };

// Copies n bytes of in from offset to the start of out, without moving either file's
// position: with copyRange (the bytes stay in the kernel) as far as it goes, and whatever it
// cannot do (other file systems, no support, an error) with a plain read and write.
// kShortSource when in ends before offset + n.
CopyRangeResult CopyRange(int in, std::uint64_t offset, int out, std::uint64_t n,
                          CopyFileRangeCall copyRange = &::copy_file_range);

}  // namespace pgx
