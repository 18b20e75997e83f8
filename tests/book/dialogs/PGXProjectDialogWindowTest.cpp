// What the project dialog's observer hears besides its widgets: its window shown again (the
// pending rejected box is dropped and the projects list takes the focus) and the session's end
// (the dialog closes at once, committing nothing).
#include "BookDataSession.h"

namespace dialogtest {
namespace {

class ProjectDialogWindowTest : public BookDataSession {
protected:
    void SetUp() override {
        BookDataSession::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadBookData());
    }
    void Open() { ASSERT_NE(OpenProjectDialog(true), nullptr); }
    uint32 Focus() {
        InterfacePtr<IPanelControlData> panel(host::FrontDialog(session), host::kPanelControlDataIID);
        return panel ? panel->GetSelectedWidget().Get() : 0;
    }
    std::string StoredPageCount() {
        ProjectManager pm;
        pm.LoadProjectsFromFilePath(projectsFile.string(), false);
        BookItem* item = pm.GetNthBookItem(0);
        return item ? item->GetPageCount() : "<none>";
    }
};

TEST_F(ProjectDialogWindowTest, ShowingTheDialogAgainDropsTheRejectedBoxAndFocusesTheList) {
    const struct {
        bool hiddenAndShown;
        uint32 focusAfterPageCountFocus;  // the page-count box hands the focus back to a rejected box
    } cases[] = {{false, kAuthor}, {true, kTree}};
    for (const auto& c : cases) {
        Open();
        EXPECT_EQ(Focus(), kTree) << "the list has the focus when the dialog opens";
        session.User().Append(host::steps::AnswerAlert("1"));
        Do({host::steps::Press(kAdd), host::steps::SetText(kAuthor, "by me")});  // refused: pending
        if (c.hiddenAndShown) {
            bookData->SetProjectDialogState(false);
            bookData->SetProjectDialogState(true);
            EXPECT_EQ(Focus(), kTree);
        }
        InterfacePtr<ISubject> pageCount(host::FindOpenWidget(session, WidgetID(kPageCount)), host::kSubjectIID);
        pageCount->Change(ClassID(0x78C), host::kTextControlDataIID, nullptr);
        EXPECT_EQ(Focus(), c.focusAfterPageCountFocus) << c.hiddenAndShown;
        Do({host::steps::CancelDialog()});
    }
}

TEST_F(ProjectDialogWindowTest, TheSessionsEndClosesTheDialogWithoutCommitting) {
    Open();
    Do({host::steps::Press(kAdd), host::steps::Choose(kSize, "Small Square, 7 x 7 in (18 x 18 cm)"),
        host::steps::Choose(kPaper, "Standard"), host::steps::Choose(kCover, "Softcover")});
    ASSERT_EQ(StoredPageCount(), "20");
    // A count typed and not yet committed, that Cancel would refuse (an odd count).
    InterfacePtr<ITextControlData> box(host::FindOpenWidget(session, WidgetID(kPageCount)), host::kTextControlDataIID);
    box->SetString(PMString("21"), true, false);
    const size_t alertsBefore = Transcript("alert").size();
    host::EndSession(session);
    EXPECT_EQ(host::OpenDialogCount(session), 0);
    EXPECT_FALSE(bookData->GetIsProjectDialogOpen());
    EXPECT_EQ(Transcript("alert").size(), alertsBefore) << "nothing is asked while the session ends";
    EXPECT_EQ(StoredPageCount(), "20");
    EXPECT_EQ(Transcript("dialog").back(), "close VIEW 4900 (cancelled)");
}

}  // namespace
}  // namespace dialogtest
