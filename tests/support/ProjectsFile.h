// The bytes of a projects file as both plug-ins' project managers write it, for a file of one
// item: the project data every item has, then the plug-in's own data block. Item is the
// plug-in's item type (its creation date and project id are read).
#pragma once

#include <string>

namespace testsupport {

// dataLines: the lines between "<dataTag>" and "</dataTag>", each indented and ending in "\n".
template <class Item>
std::string OneItemProjectsFile(const Item& item, const std::string& dataTag, const std::string& dataLines) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems>\n    <ProjectItem>\n        "
           "<ProjectData>\n"
           "            <CreationDate>" +
           item.GetCreationDate() +
           "</CreationDate>\n"
           "            <ProjectID>" +
           item.GetProjectID() +
           "</ProjectID>\n"
           "            <ProjectName></ProjectName>\n        </ProjectData>\n        <" +
           dataTag + ">\n" + dataLines + "        </" + dataTag + ">\n    </ProjectItem>\n</ProjectItems>\n";
}

// The same text with each line ending in "\r\n" (as the file is saved).
inline std::string WithCRLF(const std::string& text) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

}  // namespace testsupport
