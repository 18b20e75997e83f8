// Where a projects tree's adapter finds "Projects.xml": in the bound plug-in's support folder.
#pragma once

#include <string>

namespace pgx {

// The path of "Projects.xml" and whether the file is missing; false (with a log line naming
// the adapter) when the support folder or the path cannot be had.
bool GetProjectsFilePath(std::string& path, bool& missing);

}  // namespace pgx
