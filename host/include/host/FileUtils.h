// The host's file utilities, the ones the plug-ins call. Paths are native POSIX paths.
#pragma once

#include <string>
#include <vector>

#include "host/IDFile.h"

namespace FileUtils {
bool DoesFileExist(const IDFile& f);
bool IsDirectory(const IDFile& f);
// Creates the folder (and missing parents when isFolder is true; otherwise the file's
// parent folder). Returns kSuccess when the folder exists afterwards.
ErrorCode CreateFolderIfNeeded(const IDFile& f, bool isFolder = false);
PMString GetFileName(const IDFile& f);
// Name without the extension / extension without the dot.
PMString GetBaseFileName(const IDFile& f);
PMString GetExtension(const IDFile& f);
// Parent folder of f; false when f has none.
bool GetParentDirectory(const IDFile& f, IDFile& parent);
IDFile PMStringToSysFile(const PMString& path);
PMString SysFileToPMString(const IDFile& f);
// file:/// URL of an absolute path, every byte outside the unreserved set and "/" percent-encoded.
PMString SysFileToFileURL(const IDFile& f);
// The way back; false for anything that is not a file:/// URL.
bool FileURLToSysFile(const PMString& url, IDFile& f);
void AppendPath(IDFile& f, const PMString& name);
int64 GetFileSize(const IDFile& f);  // -1 when missing
bool DeleteFile(const IDFile& f);
bool CopyFile(const IDFile& from, const IDFile& to);
bool MoveFile(const IDFile& from, const IDFile& to);
// Files directly inside a folder (not recursive, hidden files included), sorted by name.
std::vector<IDFile> ListFiles(const IDFile& folder);
}  // namespace FileUtils
