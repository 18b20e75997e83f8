// The outer form of "Projects.xml" that both plug-ins share: the root "ProjectItems" with one
// "ProjectItem" element per record, the CR LF bytes of the file, the atomic save and the
// handling of a file that cannot be read (kept aside, never overwritten).
#pragma once

#include <functional>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace pgx {

enum class ProjectsFileOpen {
    kCreated,       // there was no file; an empty one was written
    kLoaded,        // the document holds a "ProjectItems" root
    kCreateFailed,  // there was no file and none could be written
    kUnreadable,    // the file could not be read or is no projects file (kept aside when it could be)
};

// Creates the empty file when fileMissing (and it is still missing), otherwise reads and parses
// it into doc. rememberedPath receives the path later saves may write to: empty when a save
// would destroy something (a file that could not be created, read or moved aside). log names
// the manager in its lines ("ProjectManager::...").
ProjectsFileOpen OpenProjectsFile(const std::string& path, bool fileMissing, TiXmlDocument& doc,
                                  std::string& rememberedPath, const std::function<void(const std::string&)>& log);

// The whole document, one "ProjectItem" per rendered record, with LF line ends (a save turns
// them into CR LF). Each render call writes one record into its scratch document; false stops
// with ok = false.
std::string RenderProjectsText(size_t count, const std::function<bool(size_t, TiXmlDocument&)>& render, bool& ok);

// Where the last unreadable projects file was kept aside, once: the call forgets it, so the
// user is told about it only once. Empty when no file was set aside since the last call.
std::string TakeSetAsideProjectsFile();

// Writes bytes in place of the file in one step (write aside, flush, rename). A write that
// fails is handed to the handler below as well.
bool WriteProjectsFileBytes(const std::string& path, const std::string& bytes);

// Told of each write of the projects file that fails: the file and the system's error number of
// the call that failed. Each plug-in's project list installs the one that tells the user.
using ProjectsFileNotWritten = void (*)(const std::string& path, int error);
void SetProjectsFileNotWrittenHandler(ProjectsFileNotWritten handler);

}  // namespace pgx
