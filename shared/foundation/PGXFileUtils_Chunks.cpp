// Chunk files of uploads: one folder per uploaded file, the file cut into numbered chunks.
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXFileUtilsInternal.h"
#include "shared/PGXChunkFiles.h"

using namespace pgxfu;

PMString PGXFileUtils::CreateChunkFileName(uint64 chunkNumber) {
    return PMString(pgx::ChunkFileName(LeafcraftEdition(), chunkNumber));
}

int32 PGXFileUtils::CreateUniqueChunkedFileFolder(const std::string& prefix, IDFile& folderOut) {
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
    std::filesystem::create_directory(candidate.GetPath(), ec);
    if (!IsFolder(candidate)) return 1;
    folderOut = candidate;
    return 0;
}

int32 PGXFileUtils::GetUniqueRandomFolder(const IDFile& folder, const std::string& prefix, IDFile& folderOut) {
    auto candidate = pgx::UniqueRandomFolder(folder.GetPath(), prefix);
    if (!candidate) return 1;  // every name is taken
    folderOut = IDFile(*candidate);
    return 0;
}

int32 PGXFileUtils::SplitFile(const IDFile& source, const IDFile& destFolder, uint64 chunkSize, uint64& chunkCountOut) {
    return pgx::SplitFile(LeafcraftEdition(), source.GetPath(), destFolder.GetPath(), chunkSize, chunkCountOut);
}
