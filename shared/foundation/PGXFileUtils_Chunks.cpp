// Chunk files of uploads: one folder per uploaded file, the file cut into numbered chunks.
#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "shared/PGXChunkFiles.h"
#include "platform/Platform.h"

#include <cerrno>

using namespace pgxfu;

PMString PGXSharedFileUtils::CreateChunkFileName(uint64 chunkNumber) {
    return PMString(pgx::ChunkFileName(pgx::FoundationEdition(), chunkNumber));
}

int32 PGXSharedFileUtils::CreateUniqueChunkedFileFolder(const std::string& prefix, IDFile& folderOut,
                                                        pgx::FolderFailure* failure) {
    // Where the chunk folders belong, to name it (and the system's reason) when it cannot be made.
    auto notMade = [failure](int32 code) {
        if (!failure) return code;
        const pgx::Edition& e = pgx::FoundationEdition();
        const std::filesystem::path parent =
            platform::SpecialFolderPath(platform::SpecialFolder::LocalAppData) / e.productFolder /
            e.cachesFolderName / e.tempItemsFolderName / e.chunkParentFolder;
        if (pgx::MakeReadableFolder(parent, *failure)) *failure = {parent, EIO};
        return code;
    };
    int32 code = GetTempItemsFolderIDFile(folderOut, true);
    if (code != 0) {
        LogMessage("GetPlugInCachesFolderIDFile failed in CreateUniqueChunkedFileFolder().");
        return notMade(code);
    }
    if (PGXAppendPath(folderOut, PMString(pgx::FoundationEdition().chunkParentFolder), true, true) != 0) {
        LogMessage("Error appending in CreateUniqueChunkedFileFolder().");
        return notMade(1);
    }
    IDFile candidate;
    if (GetUniqueRandomFolder(folderOut, prefix, candidate) != 0) return notMade(1);
    std::error_code ec;
    std::filesystem::create_directory(candidate.GetPath(), ec);
    if (!IsFolder(candidate)) {
        if (!IsFolder(folderOut)) return notMade(1);
        if (failure) *failure = {candidate.GetPath(), ec ? ec.value() : EIO};
        return 1;
    }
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
