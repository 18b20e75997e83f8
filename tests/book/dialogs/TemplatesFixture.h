// The project dialog of a fresh session with Leafcraft's dialog implementations, the sample
// data folder (scripts signed with the stand-in's key) and the scripted user, for the tests of
// the dialog's document workflows (templates, linking, opening and preflight).
#pragma once

#include <filesystem>

#include "SignedDataSession.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/FileChooser.h"
#include "host/HostObjectModel.h"

namespace dialogtest {
namespace {

const char* kSquare = "Small Square, 7 x 7 in (18 x 18 cm)";

class TemplatesTest : public SignedDataSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedDataSession::SetUp());
        Sign({"scr.jsx", "scrres.jsx", "scromni.jsx"});
        ASSERT_NO_FATAL_FAILURE(LoadBookData());
    }
    void Open() {
        dialog = OpenProjectDialog(false);
        ASSERT_NE(dialog, nullptr);
    }
    // A new project "title" of the small square book with 20 pages, selected.
    void AddProject(const std::string& title) {
        Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, title),
            host::steps::Choose(kSize, kSquare), host::steps::Choose(kPaper, "Standard"),
            host::steps::Choose(kCover, "Softcover")});
    }
    void Answer(host::UserStep step) { session.User().Append(std::move(step)); }
    std::string Text(uint32 id) { return testsupport::WidgetText(session, id); }
    std::string Field(int n, bool pages) {
        ProjectManager pm;
        pm.LoadProjectsFromFilePath(projectsFile.string(), false);
        BookItem* item = pm.GetNthBookItem(n);
        if (!item) return "<none>";
        return pages ? item->GetINDDPagesFilePath() : item->GetINDDCoverFilePath();
    }
    std::vector<std::string> TempTemplates() {
        std::vector<std::string> names;
        IDFile temp;
        if (PGXFileUtils::GetTempItemsFolderIDFile(temp, false) != 0 ||
            !std::filesystem::exists(temp.GetPath()))
            return names;
        for (const auto& e : std::filesystem::directory_iterator(temp.GetPath()))
            names.push_back(e.path().filename().string());
        return names;
    }

    // The open dialog's observer (Open first).
    PGXProjectDialogObserver* Observer() {
        if (!dialog) return nullptr;
        InterfacePtr<IObserver> observer(dialog->GetDialogPanel(), host::kObserverIID);
        return static_cast<PGXProjectDialogObserver*>(observer.get());
    }

    IDialog* dialog = nullptr;
};

}  // namespace
}  // namespace dialogtest
