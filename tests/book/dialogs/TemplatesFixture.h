// The project dialog of a fresh session with Leafcraft's dialog implementations, the sample
// data folder (scripts signed with the stand-in's key) and the scripted user, for the tests of
// the dialog's document workflows (templates, linking, opening and preflight).
#pragma once

#include <filesystem>

#include "DialogTestKit.h"
#include "Signer.h"
#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXAuthorTextValidation.h"
#include "book/dialog/PGXBooksTreeView.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/Document.h"
#include "host/FileChooser.h"
#include "host/HostObjectModel.h"
#include "host/ScriptArgs.h"
#include "pgx_printservice_paths.h"

namespace dialogtest {
namespace {

using namespace pgxdlg;

InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<PGXBooksTreeViewAdapter> gAdapter(kPrefix + 0x16);
InterfaceFactory<PGXBooksTVWidgetMgr> gWidgetMgr(kPrefix + 0x17);
InterfaceFactory<PGXProjectDialogController> gController(kPrefix + 0x18);
InterfaceFactory<PGXProjectDialogObserver> gObserver(kPrefix + 0x19);
InterfaceFactory<PGXAuthorTextValidation> gAuthorCheck(kPrefix + 0x1F);

const char* kSquare = "Small Square, 7 x 7 in (18 x 18 cm)";

class TemplatesTest : public DialogSession {
protected:
    void SetUp() override {
        DialogSession::SetUp();
        PGXBookDataEnv::SetPresetInstaller([] { return 0; });
        ASSERT_TRUE(signer.Load(PGX_STANDIN_SIGNING_KEY_FILE));
        support = home.LocalAppData() / "Leafcraft";
        std::filesystem::create_directories(support);
        data = support / "Tolva Data";
        std::filesystem::copy(std::filesystem::path(PGX_SOURCE_DIR) / "data" / "book", data,
                              std::filesystem::copy_options::recursive);
        Sign("scr.jsx");
        Sign("scrres.jsx");
        Sign("scromni.jsx");
        projectsFile = support / "Projects.xml";
        docs = home.Root() / "Documents";
        std::filesystem::create_directories(docs);
        host::ScriptArgs::Instance().Reset();
        host::DocumentList::GetAppDocumentList()->CloseAll();
        bookData = InterfacePtr<IPGXBookData>(GetExecutionContextSession(), UseDefaultIID());
        ASSERT_TRUE(bookData);
        bookData->LoadBookData();
        ASSERT_TRUE(bookData->GetIsBookDataValid());
    }
    void TearDown() override {
        bookData.reset();
        host::DocumentList::GetAppDocumentList()->CloseAll();
        host::ScriptArgs::Instance().Reset();
        DialogSession::TearDown();
        PGXBookDataEnv::SetPresetInstaller(nullptr);
    }
    void Sign(const std::string& name) {
        const std::string bytes = testsupport::ReadFile(data / name);
        testsupport::WriteFile(data / (name + "_unlock"), signer.CompanionFor(bytes));
    }
    void Open() {
        InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
        dialog = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), kPrefix, kViewRsrcType, 4900), 2);
        ASSERT_NE(dialog, nullptr);
        bookData->SetProjectDialog(dialog);
        dialog->Open();
    }
    void Do(const std::vector<host::UserStep>& steps) { testsupport::RunDialogSteps(session, steps); }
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
    printservice::Signer signer;
    std::filesystem::path support, data, projectsFile, docs;
    InterfacePtr<IPGXBookData> bookData;
};

}  // namespace
}  // namespace dialogtest
