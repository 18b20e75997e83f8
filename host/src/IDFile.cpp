/*
 * Reads and replaces the last component of the wrapped filesystem path as a PMString.
 */
#include "host/IDFile.h"

PMString IDFile::GetFileName() const { return PMString(fPath.filename().string()); }

void IDFile::SetFileName(const PMString& name) { fPath.replace_filename(name.GetUTF8String()); }
