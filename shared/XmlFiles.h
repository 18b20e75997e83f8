// TinyXML documents on disk as the plug-ins keep them: saved the way a text-mode stream
// writes (every line ending CR LF) and replaced atomically, so a crash never leaves half a file.
#pragma once

#include <tinyxml.h>

#include <filesystem>

namespace pgx {

// Loads the file into doc (the library's own reading: CR LF and lone CR become LF). False
// for a missing, empty, unreadable or damaged file, and for anything that is not a file.
// keepWhiteSpace: text values keep their blanks as written (the library otherwise trims them
// and folds runs of blanks into one).
bool LoadXmlFile(TiXmlDocument& doc, const std::filesystem::path& p, bool keepWhiteSpace = false);
// The document's bytes as the library prints them to a file, line ends turned to CR LF; a
// byte-order mark leads when the document was read with one.
std::string XmlFileBytes(const TiXmlDocument& doc);
// Writes those bytes aside and renames them into place.
bool SaveXmlFileAtomic(const TiXmlDocument& doc, const std::filesystem::path& p);

}  // namespace pgx
