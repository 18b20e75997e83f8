// Path and file-name helpers both plug-ins use: the one path joiner, file URLs and the script
// engine's path form, free file names, whole-file reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "shared/Edition.h"

namespace pgx {

// Joins one name to a folder. 0 done (folder then names the child, which may not exist; an
// empty name leaves it as it was); 1 the name holds "/"; 2 the folder is not a folder; 3 the
// folder is missing and creating it was not asked; 4 the folder cannot be made; 5 the child
// was to be made, its making reported success, and it does not exist. With both flags a
// missing child is made as a folder; a failure to make it is not an error here.
std::int32_t AppendPath(std::filesystem::path& folder, const std::string& name, bool createFolder, bool createChild);
// The call AppendPath makes a child folder with (true when it reports success). Tests replace
// it to reach a making that reports success yet leaves nothing; nullptr restores it.
using FolderMaker = bool (*)(const std::string& path);
void SetFolderMakerForTesting(FolderMaker maker);

// The system's text for an error number, as strerror gives it ("Read-only file system").
std::string SystemErrorText(int error);

// A folder that could not be made or read: which, and the system's error number of the call
// that failed.
struct FolderFailure {
    std::filesystem::path folder;
    int error = 0;
};
// Makes folder when it is missing (its missing parents first, the folder itself with the folder
// maker above) and opens it for reading. False, with what failed, when it is no folder that
// can be read.
bool MakeReadableFolder(const std::filesystem::path& folder, FolderFailure& failure);

// The script engine's path form of a file URL: the absolute path, percent escapes decoded
// ("%00" stays). "file://server/x" gives "//server/x"; any other text is returned unchanged.
std::string FileURLToURIPath(const std::string& url);
// A path as a file URL: "file://" + the path, every byte outside the unreserved set and "/"
// percent-encoded (a path beginning "//" gets "file:" only).
std::string PathToFileURL(const std::string& path);

// The first of "<stem><ext>", "<stem> 2<ext>", ... "<stem> <last><ext>" in folder that no file
// has. A name that cannot be looked up (too long, say) could not be written either: it is never
// free, it ends the search with kCannotLookUp, chosen naming it and error saying why.
enum class FreeName { kFree, kAllTaken, kCannotLookUp };
FreeName FirstFreeName(const std::filesystem::path& folder, const std::string& stem, const std::string& ext,
                       int last, std::filesystem::path& chosen, std::error_code& error);

// When the file exists, the first free "<name> <n><.ext>" (n from 2 to 4999) in its folder;
// 0 when file then names a file that does not exist, 1 (with the edition's log line) when the
// folder is missing, every name is taken or a name cannot be looked up (the line names it).
std::int32_t UniqueFilename(const Edition& edition, std::filesystem::path& file);

// Backslash, slash, colon, question mark, double quote, less-than, greater-than and vertical
// bar each become "_".
void RemoveInvalidFileNameChars(std::string& name);

// Every byte of a regular file; empty when it is missing or cannot be read.
std::string AllTextFromFile(const std::filesystem::path& file);

}  // namespace pgx
