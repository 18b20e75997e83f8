/*
 * Builds wall-art records on top of ProjectItem. The constructor fills every known key with a
 * default and then, when given an element, reads its "WallArtData" child into the map. Saving lets
 * ProjectItem write its own part first and then appends "WallArtData" under the "ProjectItem"
 * element. The services table gives ProjectItem the plug-in's UUID and time makers.
 */
#include "wallart/products/WallArtItem.h"

#include <tinyxml.h>

#include "host/FileUtils.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {
std::string NewUUID() { return PGXFileUtils::CreateUUIDString(); }
std::string Now() { return PGXFileUtils::GetISO8601TimeStr(-1); }
}  // namespace

const ProjectItemServices& WallArtItemServices() {
    // This function-local static is built once, so every record shares the same table and the
    // returned reference stays valid.
    static const ProjectItemServices services{&NewUUID, &Now};
    return services;
}

WallArtItem::WallArtItem(const TiXmlElement* element) : ProjectItem(element, WallArtItemServices()) {
    SetDefaults();
    if (!element) {
        // The defaults drew one id already; a new record gets another, independent of ProjectID.
        SetKVRNID(NewUUID());
        return;
    }
    const TiXmlElement* data = element->FirstChildElement("WallArtData");
    // The map is read only when the first child of "WallArtData" is an element. An empty or
    // text-only block leaves every default in place.
    if (data && data->FirstChild() && data->FirstChild()->ToElement()) ReadProjectMap(data, fWallArtMap);
}

void WallArtItem::SetDefaults() {
    // Every known key gets a value before any element is read, so the getters return a defined
    // value even for keys the file lacks.
    fWallArtMap["version"] = "1";
    for (const char* key : {"Title", "SizeCode", "MaterialCode", "INDDWallArtFilePath", "JPEGPagesFilePath",
                            "TolvaWallArtID", "LastUploadDate"})
        fWallArtMap[key] = "";
    fWallArtMap["HasBeenOrdered"] = "false";
    fWallArtMap["KVRNID"] = NewUUID();
    fWallArtMap["WallArtCreateDate"] = "";
    fWallArtMap["UploadDates"] = "";
}

int WallArtItem::SaveToXML(TiXmlDocument& doc) const {
    // A non-zero result from ProjectItem is passed on unchanged, and nothing of the wall-art map
    // is written.
    if (int r = ProjectItem::SaveToXML(doc); r != 0) return r;
    TiXmlElement* item = doc.FirstChildElement("ProjectItem");
    if (!item) return 1;
    // LinkEndChild hands ownership of the new element to the document tree, so it is not deleted
    // here.
    auto* data = new TiXmlElement("WallArtData");
    item->LinkEndChild(data);
    WriteProjectMap(fWallArtMap, *data);
    return 0;
}

// Uses find instead of operator[], so a missing key returns an empty string and is not added to
// the map.
std::string WallArtItem::Peek(const std::string& key) const {
    auto it = fWallArtMap.find(key);
    return it == fWallArtMap.end() ? std::string() : it->second;
}

bool WallArtItem::GetINDDWallArtFileIDFile(IDFile& file) const {
    const std::string path = GetINDDWallArtFilePath();
    if (path.empty()) return false;
    file = FileUtils::PMStringToSysFile(PGXFileUtils::UTF8StrToPMString(path, true));
    return true;
}
