// Chunk files of uploads, the same for both plug-ins: a source file cut into numbered chunk
// files "Chunk_<i>.<edition's chunk extension>" in a folder of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "shared/Edition.h"

namespace pgx {

std::string ChunkFileName(const Edition& edition, std::uint64_t chunkNumber);

// A folder below folder named "<prefix>_<n>" (n drawn at random from first to first + count - 1;
// the uploads use 1000 to 19999) that does not exist yet; nothing when every name is taken.
std::optional<std::filesystem::path> UniqueRandomFolder(const std::filesystem::path& folder, const std::string& prefix,
                                                        unsigned first = 1000, unsigned count = 19000);

// Cuts source into chunks of chunkSize bytes (the last holds the rest; an empty source gives
// none) in destFolder. Sizes are 64-bit. Runs of zero bytes in the source (holes of a sparse
// file) become holes of the chunk files. 0 when every chunk was written, else 1 with the
// log line of the failed step; chunkCount tells how many chunk files were written whole.
std::int32_t SplitFile(const Edition& edition, const std::filesystem::path& source,
                       const std::filesystem::path& destFolder, std::uint64_t chunkSize, std::uint64_t& chunkCount);

}  // namespace pgx
