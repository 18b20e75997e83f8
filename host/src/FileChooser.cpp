/*
 * Resolves a file dialog from the scripted user instead of a real window. ChooseFile takes the
 * next "pick-file" step, cancels when there is none or when it asks to cancel, resolves its path,
 * and refuses paths that cannot be opened or saved to. Every outcome is written to the transcript.
 * steps::PickFile and CancelFileChooser build the two step forms it reads, and SDKFileChooserBase
 * stores the outcome.
 */
#include "host/FileChooser.h"

#include <cstdlib>

#include "host/HostSession.h"

namespace host {
namespace {

// Absolute paths stay as given; "~" is the home folder, "~/docs" becomes home/docs, and any other
// relative path such as "docs/a.txt" is taken from home too. Without HOME, it is resolved against
// the working directory.
std::filesystem::path FromHome(const std::string& text) {
    std::filesystem::path p(text);
    if (p.is_absolute()) return p;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::filesystem::absolute(p);
    if (text == "~") return home;
    if (text.rfind("~/", 0) == 0) return std::filesystem::path(home) / text.substr(2);
    return std::filesystem::path(home) / p;
}

}  // namespace

FileChoice ChooseFile(bool save, const std::string& title, const std::string& proposedName) {
    FileChoice choice;
    Session* s = Session::Current();
    if (!s) return choice;
    std::string text = std::string(save ? "save" : "open") + " \"" + title + "\"";
    if (save) text += " proposing \"" + proposedName + "\"";
    auto step = s->User().TakeIf({"pick-file"});
    if (!step) {
        s->GetTranscript().Add("chooser", text + " -> cancelled by the host: no pick-file step for it");
        return choice;
    }
    const std::string cancel = step->Arg("cancel");
    const std::string file = step->Arg("file");
    if (cancel == "true" || file.empty()) {
        s->GetTranscript().Add("chooser", text + " -> cancelled");
        return choice;
    }
    std::filesystem::path p = FromHome(file);
    std::error_code ec;
    // A save pointed at a folder saves the proposed name inside it.
    if (save && std::filesystem::is_directory(p, ec) && !proposedName.empty()) p /= proposedName;
    // A file or folder that is not there cannot be picked: the step is refused (which fails
    // the run) and the chooser closes as cancelled.
    std::string missing;
    // Opening needs an existing regular file; saving needs only an existing parent folder, so the
    // file itself may be new.
    if (!save && std::filesystem::is_directory(p, ec)) {
        missing = "a folder, not a file: " + p.string();
    } else if (!save && !std::filesystem::is_regular_file(p, ec)) {
        missing = "no file " + p.string();
    } else if (save && !std::filesystem::is_directory(p.parent_path(), ec)) {
        missing = "no folder " + p.parent_path().string();
    }
    if (!missing.empty()) {
        s->GetTranscript().Add("user", "pick-file " + file + " refused: " + missing);
        // Besides cancelling, the step is marked refused with the scripted user.
        s->User().NoteRefused(*step);
        s->GetTranscript().Add("chooser", text + " -> cancelled: " + missing);
        return choice;
    }
    choice.chosen = true;
    // Normalised lexically, so "a/./b/../c" is recorded as "a/c" without touching the disk.
    choice.file = p.lexically_normal();
    s->GetTranscript().Add("chooser", text + " -> " + choice.file.string());
    return choice;
}

namespace steps {
UserStep PickFile(const std::filesystem::path& file) {
    UserStep s;
    s.kind = "pick-file";
    s.args["file"] = file.string();
    return s;
}
UserStep CancelFileChooser() {
    UserStep s;
    s.kind = "pick-file";
    s.args["cancel"] = "true";
    return s;
}
}  // namespace steps

}  // namespace host

void SDKFileChooserBase::SetTitle(const PMString& title) {
    PMString t = title;
    if (t.IsTranslatable()) t.Translate();
    fTitle = t.GetUTF8String();
}

void SDKFileChooserBase::ShowDialog() {
    const host::FileChoice choice = host::ChooseFile(fSave, fTitle, fProposedName);
    fChosen = choice.chosen;
    // The path is cleared when nothing was chosen, so an earlier choice is never left behind.
    fFile = choice.chosen ? choice.file : std::filesystem::path();
}
