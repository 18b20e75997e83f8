// "Preferences.xml" in the support folder, and the project count of "Projects.xml".
#include <filesystem>

#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/foundation/PGXFileUtilsInternal.h"
#include "shared/foundation/PGXPriceGrabber.h"
#include "shared/XmlFiles.h"

using namespace pgxfu;

namespace {

// The text of a fresh file: the edition names the key of the selected project.
std::string FreshPreferences() {
    // Keeps key-value pairs as the text children of elements under the Preferences root of the
    // preferences file in the support folder, and counts the entries of the projects file.
    // GetDataFromPrefsFile and SetDataInPrefsFile each get the file through GetPGXPreferencesFile,
    // which makes a fresh file when it is missing, load it and, for a write, save it back
    // atomically. A file that cannot be loaded is replaced by a fresh one on a read, losing its
    // earlier values, while a write then fails with 1. The edition supplies the file names, the
    // selected-project key and whether a missing projects file is an error.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Preferences><RememberMe /><CurrencyLocale /><") +
           pgx::FoundationEdition().selectedProjectKey + " /><InstanceID /></Preferences>";
}

// A value made only of blanks is written as CDATA: as plain text the reader would drop it.
bool AllBlank(const std::string& value) {
    // An empty value is not blank: "" gives false, " \t" gives true.
    return !value.empty() && value.find_first_not_of(" \t\n\r") == std::string::npos;
}

TiXmlText ValueText(const std::string& value) {
    TiXmlText text(value.c_str());
    // Every other value, an empty one included, stays plain text.
    text.SetCDATA(AllBlank(value));
    return text;
}

}  // namespace

int32 PGXSharedFileUtils::GetPGXPreferencesFile(IDFile* fileOut, std::string* pathOut, bool createIfMissing) {
    IDFile file;
    if (GetPGXSupportFolder(&file, nullptr) != 0) return 1;
    const char* name = pgx::FoundationEdition().preferencesFileName;
    int32 code = PGXAppendPath(file, PMString(name), false, false);
    if (code != 0) {
        LogAppendError("GetPGXPreferencesFile", name, code);
        return 1;
    }
    // With createIfMissing false the path is returned with 0 though no file is there;
    // CreateFreshPreferencesFile works out the same path itself.
    if (!Exists(file) && createIfMissing && CreateFreshPreferencesFile(nullptr, nullptr) != 0) return 1;
    if (fileOut) *fileOut = file;
    if (pathOut) *pathOut = file.GetString();
    return 0;
}

int32 PGXSharedFileUtils::CreateFreshPreferencesFile(IDFile* fileOut, std::string* pathOut) {
    IDFile file;
    int32 code = GetPGXSupportFolder(&file, nullptr);
    if (code != 0) return code;
    // The name is joined directly, not through PGXAppendPath, and an existing file is overwritten.
    file = IDFile(file.GetPath() / pgx::FoundationEdition().preferencesFileName);
    TiXmlDocument doc;
    doc.Parse(FreshPreferences().c_str());
    if (doc.Error()) return 1;
    if (!pgx::SaveXmlFileAtomic(doc, file.GetPath())) {
        LogMessage("PGXFileUtils::CreateFreshPreferencesFile() failed to save XML file: \"" + file.GetString());
        return 1;
    }
    if (fileOut) *fileOut = file;
    if (pathOut) *pathOut = file.GetString();
    return 0;
}

int32 PGXSharedFileUtils::GetDataFromPrefsFile(const std::string& key, std::string& valueOut) {
    IDFile file;
    if (GetPGXPreferencesFile(&file, nullptr, true) != 0) return 1;
    TiXmlDocument doc;
    if (!pgx::LoadXmlFile(doc, file.GetPath(), true)) {
        if (CreateFreshPreferencesFile(nullptr, nullptr) != 0) {
            LogMessage("Could not load XML from old preferenece file and could not create a new preference file in "
                       "PGXFileUtils::GetDataFromPrefsFile().");
            return 1;
        }
        LogMessage("Created new preference file in PGXFileUtils::GetDataFromPrefsFile() due to XML loading problem of "
                   "old preference file.");
        // The failed parse is thrown away before the fresh file is loaded.
        doc = TiXmlDocument();
        if (!pgx::LoadXmlFile(doc, file.GetPath(), true)) {
            LogMessage("Could not load data from preference file.");
            return 1;
        }
    }
    std::string value;
    bool hadText = false;
    if (TiXmlNode* root = doc.FirstChild("Preferences")) {
        if (TiXmlNode* entry = root->FirstChild(key.c_str())) {
            // Only a text node as the entry's first child counts; a first child that is an
            // element, or a missing entry or root, gives an empty value and still 0.
            if (TiXmlNode* first = entry->FirstChild(); first && first->ToText()) {
                value = first->Value();
                hadText = true;
            }
        }
    }
    valueOut = value;
    // An empty InstanceID is filled with a new UUID and stored; if storing fails valueOut stays
    // empty, and hadText only picks the log line.
    if (value.empty() && key == "InstanceID") {
        std::string id = CreateUUIDString();
        if (!id.empty() && SetDataInPrefsFile("InstanceID", id) == 0) {
            valueOut = id;
        } else if (hadText) {
            LogMessage("Failed to set value of \"InstanceID\" entry in LKF preferences.");
        } else {
            LogMessage("Failed to create \"InstanceID\" entry in LKF preferences.");
        }
    }
    if (value.empty() && key == "CurrencyLocale") {
        // An empty CurrencyLocale takes the price grabber's locale, which is returned even if
        // storing it fails.
        valueOut = PGXPriceGrabber().GetCurrencyLocale();
        SetDataInPrefsFile("CurrencyLocale", valueOut);
    }
    return 0;
}

int32 PGXSharedFileUtils::SetDataInPrefsFile(const std::string& key, const std::string& value) {
    IDFile file;
    if (GetPGXPreferencesFile(&file, nullptr, true) != 0) return 1;
    TiXmlDocument doc;
    if (!pgx::LoadXmlFile(doc, file.GetPath(), true)) return 1;
    TiXmlElement* root = nullptr;
    // The first Preferences node that is an element is the root; with none, 1 is returned and
    // nothing is written.
    for (TiXmlNode* n = doc.FirstChild("Preferences"); n; n = n->NextSibling("Preferences")) {
        if ((root = n->ToElement()) != nullptr) break;
    }
    if (!root) return 1;
    TiXmlNode* entry = root->FirstChild(key.c_str());
    if (entry && entry->ToElement()) {
        TiXmlNode* first = entry->FirstChild();
        if (first && first->ToText()) {
            // An existing text child is changed in place, and its CDATA flag is reset to suit the
            // new value.
            first->ToText()->SetValue(value.c_str());
            first->ToText()->SetCDATA(AllBlank(value));
        } else if (first) {
            // The value goes before a non-text first child so it becomes the child the reader
            // takes.
            entry->InsertBeforeChild(first, ValueText(value));
        } else {
            entry->InsertEndChild(ValueText(value));
        }
    } else {
        auto* element = new TiXmlElement(key.c_str());
        element->InsertEndChild(ValueText(value));
        // root takes ownership of the new element through LinkEndChild, and doc frees it.
        root->LinkEndChild(element);
    }
    if (!pgx::SaveXmlFileAtomic(doc, file.GetPath())) {
        LogMessage("PGXFileUtils::SetDataInPrefsFile() failed to save XML file: \"" + file.GetString());
        return 1;
    }
    return 0;
}

int32 PGXSharedFileUtils::GetNumProjects() {
    IDFile file;
    if (GetPGXProjectsFile(&file, nullptr) != 0) {
        LogMessage("Didn't get projects file in PGXFileUtils::GetNumProjects().");
        return -1;
    }
    const bool needsFile = pgx::FoundationEdition().projectCountNeedsFile;
    // When the edition does not need the file, a missing file means zero projects.
    if (!needsFile && !Exists(file)) return 0;
    const std::string path = file.GetString();
    TiXmlDocument doc(path.c_str());
    if (!pgx::LoadXmlFile(doc, file.GetPath(), true)) {
        if (!needsFile) {
            LogMessage("Couldn't load projects file in PGXFileUtils::GetNumProjects().");
        } else {
            // The parser's own texts for a file it cannot open or that holds nothing.
            std::string why = doc.Error() ? doc.ErrorDesc() : "";
            // An empty parser text is replaced: a regular file of zero bytes reports "Error
            // document empty", anything else "Failed to open file".
            if (why.empty()) {
                std::error_code ec;
                const bool empty = std::filesystem::is_regular_file(file.GetPath(), ec) &&
                                   std::filesystem::file_size(file.GetPath(), ec) == 0 && !ec;
                why = empty ? "Error document empty" : "Failed to open file";
            }
            LogMessage("Couldn't load projects file in PGXFileUtils::GetNumProjects(): \"" + path + "\" Error: \"" +
                       why + "\".");
        }
        return -1;
    }
    TiXmlNode* root = doc.FirstChild("ProjectItems");
    if (!root) {
        LogMessage("Couldn't get root of XML PGXFileUtils::GetNumProjects().");
        return -1;
    }
    int32 count = 0;
    // Only ProjectItem children of the first ProjectItems node count: three such children beside
    // one other element give 3.
    for (TiXmlNode* n = root->FirstChild("ProjectItem"); n; n = n->NextSibling("ProjectItem")) ++count;
    return count;
}
