// The general part of a project record that both plug-ins keep in "Projects.xml": an
// ordered map of the project's name, id and creation date (plus any other key read from
// the file), read from and written to one "ProjectItem" element.
#pragma once

#include <map>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// What a record needs from its plug-in: new ids and the current time.
struct ProjectItemServices {
    std::string (*createUUID)() = nullptr;
    std::string (*nowISO8601)() = nullptr;
};

using ProjectItemMap = std::map<std::string, std::string>;

class ProjectItem {
public:
    ProjectItem(const TiXmlElement* element, const ProjectItemServices& services);

    void Init(const TiXmlElement* element);
    int LoadFromXML(const TiXmlElement* element);
    // Resets doc and renders the record into it: declaration, "ProjectItem", "ProjectData".
    int SaveToXML(TiXmlDocument& doc) const;

    std::string GetProjectID() const;
    std::string GetCreationDate() const;
    void SetCreationDate(const std::string& date);
    bool IsInitialized() const { return fInitialized; }
    const ProjectItemMap& GetProjectMap() const { return fProjectMap; }

protected:
    const ProjectItemServices* fServices;
    ProjectItemMap fProjectMap;
    bool fInitialized = false;
};

// Reads the child elements of parent into map: name -> text (empty without text).
void ReadProjectMap(const TiXmlElement* parent, ProjectItemMap& map);
// Appends one child element per map entry, each holding its value as text.
void WriteProjectMap(const ProjectItemMap& map, TiXmlElement& parent);

// The document in the XML library's layout (four blanks per level, an element whose only
// child is text on one line), with values written so that they read back exactly.
std::string PrintProjectXML(const TiXmlDocument& doc);
// Parses text with white space kept as written; false when it is not well-formed.
bool ParseProjectXML(const std::string& text, TiXmlDocument& doc);
