// Free file helpers that stand beside PGXFileUtils.
#pragma once

#include <string>

#include "host/HostTypes.h"
#include "host/IDFile.h"

// When the file exists, changes its name to the first free "<name> <n>.<ext>" (n from 2 to
// 4999) in the same folder. 0 when the IDFile names a file that does not exist; 1 on failure.
int32 GetUniqueFilename(IDFile& file);

// The text ending in "/" ("" gives "/").
std::string AppendSlashIfMissing(const std::string& text);
