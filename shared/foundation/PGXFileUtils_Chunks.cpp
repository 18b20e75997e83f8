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
    // Where the chunk folders belong, to name it (and the system's reason) when it cannot be
    // made. Every failure is told with the error of the call that failed: where a step says
    // only that it failed, the folders are made again one level at a time, and the level that
    // cannot be made says why; should they all be made now, the chunk folder is made in them.
    const pgx::Edition& e = pgx::FoundationEdition();
    const std::filesystem::path local = platform::SpecialFolderPath(platform::SpecialFolder::LocalAppData);
    const std::filesystem::path parent =
        local / e.productFolder / e.cachesFolderName / e.tempItemsFolderName / e.chunkParentFolder;
    // True when the folder is there now; otherwise false, with what failed and why told.
    auto thereNow = [&]() {
        pgx::FolderFailure why;
        if (local.empty()) {  // no home: nothing of ours to make (never in the working folder)
            why = {parent, ENOENT};
        } else if (pgx::MakeReadableFolder(parent, why)) {
            return true;
        }
        if (failure) *failure = why;
        return false;
    };
    int32 code = GetTempItemsFolderIDFile(folderOut, true);
    if (code != 0) {
        LogMessage("GetPlugInCachesFolderIDFile failed in CreateUniqueChunkedFileFolder().");
        if (!thereNow()) return code;
        folderOut = IDFile(parent.parent_path());
    }
    if (PGXAppendPath(folderOut, PMString(e.chunkParentFolder), true, true) != 0) {
        LogMessage("Error appending in CreateUniqueChunkedFileFolder().");
        if (!thereNow()) return 1;
        folderOut = IDFile(parent);
    }
    IDFile candidate;
    if (GetUniqueRandomFolder(folderOut, prefix, candidate) != 0) {
        if (!thereNow()) return 1;
        // Every name is taken: making any of them would say so.
        if (failure) *failure = {folderOut.GetPath(), EEXIST};
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directory(candidate.GetPath(), ec);
    if (!IsFolder(candidate)) {
        // The folders above it are told first; what the making of the chunk folder said, when
        // they are there (made again after a sweep took them, say).
        if (!IsFolder(folderOut) && !thereNow()) return 1;
        if (failure) *failure = {candidate.GetPath(), ec ? ec.value() : EEXIST};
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
