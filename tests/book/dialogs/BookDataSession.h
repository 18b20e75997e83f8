// The project dialog's implementations and a dialog session over a fresh copy of the sample
// data folder, with the book data loaded, for the tests that open the project dialog.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DialogTestKit.h"
#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXAuthorTextValidation.h"
#include "book/dialog/PGXBooksTreeView.h"
#include "book/dialog/PGXProjectDialog.h"
#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "support/DialogDriver.h"

namespace dialogtest {
namespace {

using namespace pgxdlg;

InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<PGXBooksTreeViewAdapter> gAdapter(kPrefix + 0x16);
InterfaceFactory<PGXBooksTVWidgetMgr> gWidgetMgr(kPrefix + 0x17);
InterfaceFactory<PGXProjectDialogController> gController(kPrefix + 0x18);
InterfaceFactory<PGXProjectDialogObserver> gObserver(kPrefix + 0x19);
InterfaceFactory<PGXAuthorTextValidation> gAuthorCheck(kPrefix + 0x1F);

// SetUp copies the sample data folder into the fresh HOME; a derived SetUp prepares what else
// it needs and then calls LoadBookData().
class BookDataSession : public DialogSession {
protected:
    void SetUp() override {
        DialogSession::SetUp();
        PGXBookDataEnv::SetPresetInstaller([] { return 0; });
        support = home.LocalAppData() / "Leafcraft";
        data = support / "Tolva Data";
        std::filesystem::create_directories(support);
        std::filesystem::copy(std::filesystem::path(PGX_SOURCE_DIR) / "data" / "book", data,
                              std::filesystem::copy_options::recursive);
        projectsFile = support / "Projects.xml";
    }
    void TearDown() override {
        bookData.reset();
        host::DocumentList::GetAppDocumentList()->CloseAll();
        host::ScriptArgs::Instance().Reset();
        DialogSession::TearDown();
        PGXBookDataEnv::SetPresetInstaller(nullptr);
    }
    // No script arguments or documents left from before; the data folder loaded and valid.
    void LoadBookData() {
        host::ScriptArgs::Instance().Reset();
        host::DocumentList::GetAppDocumentList()->CloseAll();
        bookData = InterfacePtr<IPGXBookData>(GetExecutionContextSession(), UseDefaultIID());
        ASSERT_TRUE(bookData);
        bookData->LoadBookData();
        ASSERT_TRUE(bookData->GetIsBookDataValid());
    }
    // The project dialog, opened and known to the book data; with selectNode its list selects
    // a node as it does when the user opens it from the menu. Null (a failure) when it cannot open.
    IDialog* OpenProjectDialog(bool selectNode) {
        auto keep = [this](IDialog* d) { bookData->SetProjectDialog(d); };
        IDialog* d = nullptr;
        if (selectNode) {
            d = testsupport::OpenProjectDialog<PGXProjectDialogController>(session, kPrefix, keep);
        } else {
            InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
            d = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), kPrefix, kViewRsrcType, 4900), 2);
            if (d) {
                keep(d);
                d->Open();
            }
        }
        EXPECT_NE(d, nullptr) << "the project dialog did not open";
        return d;
    }
    // Runs steps on the open dialog; each must be taken.
    void Do(const std::vector<host::UserStep>& steps) { testsupport::RunDialogSteps(session, steps); }

    std::filesystem::path support, data, projectsFile;
    InterfacePtr<IPGXBookData> bookData;
};

}  // namespace
}  // namespace dialogtest
