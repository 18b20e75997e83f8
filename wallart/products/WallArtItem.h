// A wall-art project: the general project part ("ProjectData") and the wall-art record's own
// string map ("WallArtData"), read from and written to one "ProjectItem" element of "Projects.xml".
#pragma once

#include <string>

#include "host/IDFile.h"
#include "shared/ProjectItem.h"

class WallArtItem : public ProjectItem {
public:
    // A new record without an element; otherwise the record the element holds.
    explicit WallArtItem(const TiXmlElement* element = nullptr);

    int SaveToXML(TiXmlDocument& doc) const;

    std::string GetKVRNID() const { return Peek("KVRNID"); }
    std::string GetTitle() const { return Peek("Title"); }
    std::string GetProductCode() const { return Peek("ProductCode"); }
    std::string GetMaterialCode() const { return Peek("MaterialCode"); }
    std::string GetSizeCode() const { return Peek("SizeCode"); }
    std::string GetINDDWallArtFilePath() const { return Peek("INDDWallArtFilePath"); }
    // False (file untouched) when no document path is stored; the file need not exist.
    bool GetINDDWallArtFileIDFile(IDFile& file) const;

    void SetKVRNID(const std::string& v) { fWallArtMap["KVRNID"] = v; }
    void SetTitle(const std::string& v) { fWallArtMap["Title"] = v; }
    void SetProductCode(const std::string& v) { fWallArtMap["ProductCode"] = v; }
    void SetMaterialCode(const std::string& v) { fWallArtMap["MaterialCode"] = v; }
    void SetSizeCode(const std::string& v) { fWallArtMap["SizeCode"] = v; }
    void SetINDDWallArtFilePath(const std::string& v) { fWallArtMap["INDDWallArtFilePath"] = v; }

    const ProjectItemMap& GetWallArtMap() const { return fWallArtMap; }
    // Value of key without creating it (empty when missing).
    std::string Peek(const std::string& key) const;

private:
    void SetDefaults();

    ProjectItemMap fWallArtMap;
};

// The services the wall-art records use (ids and times of the plug-in).
const ProjectItemServices& WallArtItemServices();
