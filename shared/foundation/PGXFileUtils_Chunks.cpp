// Chunk files of uploads: one folder per uploaded file, the file cut into numbered chunks.
#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "shared/PGXChunkFiles.h"

using namespace pgxfu;

PMString PGXSharedFileUtils::CreateChunkFileName(uint64 chunkNumber) {
    return PMString(pgx::ChunkFileName(pgx::FoundationEdition(), chunkNumber));
}

int32 PGXSharedFileUtils::CreateUniqueChunkedFileFolder(const std::string& prefix, IDFile& folderOut) {
    int32 code = GetTempItemsFolderIDFile(folderOut, true);
    if (code != 0) {
        LogMessage("GetPlugInCachesFolderIDFile failed in CreateUniqueChunkedFileFolder().");
        return code;
    }
    if (PGXAppendPath(folderOut, PMString(pgx::FoundationEdition().chunkParentFolder), true, true) != 0) {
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

int32 PGXSharedFileUtils::GetUniqueRandomFolder(const IDFile& folder, const std::string& prefix, IDFile& folderOut) {
    auto candidate = pgx::UniqueRandomFolder(folder.GetPath(), prefix);
    if (!candidate) return 1;  // every name is taken
    folderOut = IDFile(*candidate);
    return 0;
}

int32 PGXSharedFileUtils::SplitFile(const IDFile& source, const IDFile& destFolder, uint64 chunkSize, uint64& chunkCountOut) {
    return pgx::SplitFile(pgx::FoundationEdition(), source.GetPath(), destFolder.GetPath(), chunkSize, chunkCountOut);
}
