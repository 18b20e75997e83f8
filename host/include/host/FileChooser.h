// The host's file choosers (open and save), answered by the scripted user: a "pick-file" step
// with "file" chooses that file (a path; "~/..." or a relative path is taken from HOME; for a
// save chooser a folder means the proposed name in that folder), with "cancel": true (or when
// the next step is not a "pick-file" step) the user cancels. An open chooser only chooses a
// file that exists. Each chooser is written to the transcript ("chooser: ...").
#pragma once

#include <filesystem>
#include <string>

#include "host/IDFile.h"
#include "host/PMString.h"
#include "host/ScriptedUser.h"

class SDKFileChooserBase {
public:
    virtual ~SDKFileChooserBase() = default;
    // The chooser's title (translated when it is translatable).
    void SetTitle(const PMString& title);
    // Shows the chooser and waits for the user.
    void ShowDialog();
    // True when the user chose a file (false before ShowDialog and after a cancel).
    bool IsChosen() const { return fChosen; }
    IDFile GetIDFile() const { return IDFile(fFile); }
    PMString GetPath() const { return PMString(fFile.string()); }

protected:
    explicit SDKFileChooserBase(bool save) : fSave(save) {}
    std::string fTitle;
    std::string fProposedName;

private:
    bool fSave;
    bool fChosen = false;
    std::filesystem::path fFile;
};

// Proposes a file name; the user may choose another file or folder.
class SDKFileSaveChooser : public SDKFileChooserBase {
public:
    SDKFileSaveChooser() : SDKFileChooserBase(true) {}
    void SetFilename(const PMString& name) { fProposedName = name.GetUTF8String(); }
};

class SDKFileOpenChooser : public SDKFileChooserBase {
public:
    SDKFileOpenChooser() : SDKFileChooserBase(false) {}
};

namespace host {

struct FileChoice {
    bool chosen = false;
    std::filesystem::path file;
};
// The chooser itself: asks the current session's scripted user. Without a session the
// chooser is cancelled.
FileChoice ChooseFile(bool save, const std::string& title, const std::string& proposedName);

namespace steps {
UserStep PickFile(const std::filesystem::path& file);
UserStep CancelFileChooser();
}  // namespace steps

}  // namespace host
