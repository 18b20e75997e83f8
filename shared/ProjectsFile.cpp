/*
 * Creates, reads, sets aside and atomically writes the shared projects file. OpenProjectsFile
 * chooses between creating an empty file, loading the document, and treating the file as
 * unreadable, and it sets the path that later saves may write to. RenderProjectsText assembles the
 * whole document from one rendering per record. WriteProjectsFileBytes writes that text and
 * reports any failure to the handler installed through SetProjectsFileNotWrittenHandler.
 * OpenProjectsFile records a moved file's new name in gSetAside, and TakeSetAsideProjectsFile
 * hands that name out once.
 */
#include "shared/ProjectsFile.h"

#include <tinyxml.h>

#include <atomic>
#include <filesystem>

#include "platform/Platform.h"
#include "shared/PGXTextUtils.h"
#include "shared/ProjectItem.h"

namespace pgx {

namespace {

// Set when a load keeps an unreadable file aside; the project dialog tells the user.
std::string gSetAside;
// Null until a handler is installed; until then a failed write tells no one.
std::atomic<ProjectsFileNotWritten> gNotWritten{nullptr};

// LF line ends here; ToTextMode turns them into CR LF before the write.
const char kEmptyProjectsFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems />\n";

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::error_code ec;
    // With an error_code, is_regular_file answers false for a folder, a missing path or an error,
    // so ReadFileBytes runs only on a regular file.
    return std::filesystem::is_regular_file(path, ec) && platform::ReadFileBytes(path, text);
}

// Moves an unreadable projects file aside ("Projects.xml.unreadable", then "-2", ...);
// the new name, or empty when it could not be moved.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Only the first free name is tried: i = 1 gives "Projects.xml.unreadable", i = 2 gives
    // "Projects.xml.unreadable-2", and so on. A failed rename returns empty at once, and when
    // every name up to 999 is taken the file stays where it is.
    for (int i = 1; i < 1000; ++i) {
        std::string aside = path + ".unreadable" + (i == 1 ? std::string() : "-" + std::to_string(i));
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

}  // namespace

// The swap leaves gSetAside empty, so a second call returns empty until another file is set aside.
std::string TakeSetAsideProjectsFile() {
    std::string kept;
    kept.swap(gSetAside);
    return kept;
}

void SetProjectsFileNotWrittenHandler(ProjectsFileNotWritten handler) {
    gNotWritten = handler;
}

bool WriteProjectsFileBytes(const std::string& path, const std::string& bytes) {
    int error = 0;
    // error receives the system error number of the call that failed, and the handler is given it.
    if (platform::WriteFileAtomic(std::filesystem::path(path), bytes, 0644, nullptr, &error)) return true;
    if (ProjectsFileNotWritten told = gNotWritten.load()) told(path, error);
    return false;
}

ProjectsFileOpen OpenProjectsFile(const std::string& path, bool fileMissing, TiXmlDocument& doc,
                                  std::string& rememberedPath, const std::function<void(const std::string&)>& log) {
    std::error_code ec;
    // A file that turned up after the caller looked is read, never overwritten.
    if (fileMissing && !std::filesystem::exists(path, ec)) {
        // Cleared first, so a failed create leaves no path that a later save could write over.
        rememberedPath.clear();
        if (!WriteProjectsFileBytes(path, platform::ToTextMode(kEmptyProjectsFile))) {
            log("ProjectManager::LoadProjectsFromFilePath() failed to save XML file: \"" + path);
            return ProjectsFileOpen::kCreateFailed;
        }
        rememberedPath = path;
        return ProjectsFileOpen::kCreated;
    }

    rememberedPath = path;
    std::string text;
    const bool readable = ReadWholeFile(path, text);
    // Line ends are normalized before parsing, and an unreadable file is never parsed.
    const bool parsed = readable && ParseProjectXML(NormalizeLineEnds(text), doc);
    const TiXmlElement* root = parsed ? doc.RootElement() : nullptr;
    // Only a root named "ProjectItems" counts as loaded; a well-formed document of another kind is
    // moved aside like a damaged one.
    if (root && root->ValueStr() == "ProjectItems") return ProjectsFileOpen::kLoaded;

    rememberedPath.clear();
    // This covers an unreadable file and a path that is not a regular file; rememberedPath stays
    // empty, so no save replaces it.
    if (!readable) {
        // Neither read nor moved: keep it safe from the next save.
        log("ProjectManager::LoadProjectsFromFilePath() could not read \"" + path + "\".");
        return ProjectsFileOpen::kUnreadable;
    }
    const std::string aside = MoveAside(path);
    if (aside.empty()) {
        log("ProjectManager::LoadProjectsFromFilePath() could not read \"" + path + "\" and could not move it aside.");
    } else {
        // Once the old file is moved, the next save writes a fresh file at the original path.
        rememberedPath = path;  // the file is safe elsewhere; the next save starts afresh
        gSetAside = aside;
        log("ProjectManager::LoadProjectsFromFilePath() could not read \"" + path + "\"; it is kept as \"" + aside +
            "\".");
    }
    return ProjectsFileOpen::kUnreadable;
}

// Each record is rendered into its own scratch document, and its first element is cloned under the
// root. The first failure returns empty text with ok false. A count of zero gives the declaration
// and an empty root.
std::string RenderProjectsText(size_t count, const std::function<bool(size_t, TiXmlDocument&)>& render, bool& ok) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("ProjectItems");
    doc.LinkEndChild(root);
    for (size_t i = 0; i < count; ++i) {
        TiXmlDocument scratch;
        const TiXmlElement* element = render(i, scratch) ? scratch.FirstChildElement() : nullptr;
        if (!element) {
            ok = false;
            return {};
        }
        root->LinkEndChild(element->Clone());
    }
    ok = true;
    return PrintProjectXML(doc);
}

}  // namespace pgx
