// The project dialog: its route table, the page-count and author rules, and the project list
// and product settings driven by the scripted user with "Projects.xml" read after each step.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "BookDataSession.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/HostObjectModel.h"
#include "host/StringTables.h"
#include "host/TreeViews.h"
#include "platform/Platform.h"
#include "shared/dialogs/PGXProjectDialogCreator.h"

namespace dialogtest {
namespace {

using namespace pgxdlg;
using O = PGXProjectDialogObserver;

// Holds the lines written by the project observer's trace hook. SetUp installs the hook and clears
// these lines before each test.
std::vector<std::string> gTrace;

// These are the size names as the size list shows them, and Choose steps pick list entries by this
// text.
const char* kSquare = "Small Square, 7 x 7 in (18 x 18 cm)";
const char* kTrade = "Trade, 6 x 9 in (15 x 23 cm)";
const char* kMagazine = "Magazine, 8.5 x 11 in (22 x 28 cm)";

// --- Rules without a dialog ------------------------------------------------------------------

TEST(ProjectDialogRules, PageCountTextsAreWholeNumbersOrNone) {
    // A whole number is accepted with an optional sign and surrounding spaces. Trailing letters, a
    // decimal point, a lone sign, empty text, or a value too large for int32 give kNoPageCount.
    const struct {
        const char* text;
        int32 count;
    } cases[] = {{"24", 24}, {" 24 ", 24}, {"-4", -4}, {"+8", 8}, {"12a", kNoPageCount}, {"", kNoPageCount},
                 {"abc", kNoPageCount}, {"1.5", kNoPageCount}, {"99999999999", kNoPageCount}, {"-", kNoPageCount}};
    for (const auto& c : cases) EXPECT_EQ(PageCountFromText(c.text), c.count) << '"' << c.text << '"';
}

// An author text must be non-empty and at most 60 characters. "by" as a first word is refused in
// any letter case, but not as the start of a longer word. Web-address and e-mail shapes are
// refused.
TEST(ProjectDialogRules, AuthorTexts) {
    const struct {
        std::string text;
        bool allowed;
    } cases[] = {
        {"", false},
        {std::string(61, 'a'), false},
        {std::string(60, 'a'), true},
        {"Ada Lovelace", true},
        {"by Ada", false},
        {"BY Ada", false},
        {"Byron Ada", true},            // no word boundary after "by"
        {"see example.com now", false}, // a word, a dot, three letters and a space
        {"Ada Lovelace.uk", true},      // a dot and two letters at the very end
        {"ada@example.org", false},
        {"Ada, Countess", true},        // commas are checked on upload
    };
    for (const auto& c : cases) EXPECT_EQ(PGXAuthorTextAllowed(c.text), c.allowed) << '"' << c.text << '"';
}

TEST(ProjectsTree, RowsShowTheTitleBeforeTheTabAndCompareByWhatFollows) {
    // An empty visible part of a key is shown as this translated string, so the table entry must
    // exist before rows are built.
    host::StringTables::Instance().Add("enUS", "0x16f100kNewBookTemplateName", "Untitled project");
    const struct {
        const char* key;
        const char* row;
    } rows[] = {{"Holiday\t123", "Holiday"}, {"\t123", "Untitled project"}, {"", ""}, {"No tab", "No tab"},
                {"Two\ttabs\there", "Two"}};
    // The row text is what precedes the first tab, so "Two\ttabs\there" shows "Two". With nothing
    // before the tab, the untitled name is shown instead.
    for (const auto& r : rows) EXPECT_EQ(PGXBooksNodeID(PMString(r.key)).GetRowText().GetUTF8String(), r.row) << r.key;

    const struct {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"Holiday\t1", "Holiday\t2", false},  // same text shown, two rows
        {"Holiday\t1", "Trip\t1", true},      // the part after the tab decides
        {"Same", "Same", true},                // no tab: the whole text
        {"Same", "Other", false},
        {"A\t", "B\t", true},                 // a tab at the end: empty keys
    };
    // Equality depends on the part after the first tab, not on what is shown. A key without a tab
    // is compared whole.
    for (const auto& p : pairs)
        EXPECT_EQ(PGXBooksNodeID::Make(PMString(p.a)) == PGXBooksNodeID::Make(PMString(p.b)), p.same)
            << p.a << " / " << p.b;
    const PGXBooksNodeID longer(PMString("x\tabc"));
    // Both keys share "x" before the tab, so the ordering comes from "ab" against "abc".
    EXPECT_LT(PGXBooksNodeID(PMString("x\tab")).Compare(&longer), 0) << "a shorter key with the same start is smaller";

    // A key written to a stream and then read into an empty node compares equal, trailing star
    // included.
    NodeStream stream;
    const PGXBooksNodeID written(PMString("Holiday\t123*"));
    written.Write(&stream);
    PGXBooksNodeID read(PMString(""));
    read.Read(&stream);
    EXPECT_EQ(read.Compare(&written), 0);
}

// Each row names a widget and a message and the route that pair should reach, or no route. The
// lambda then checks the route's flags and what it does with a pending edit.
TEST(ProjectDialogRoutes, EachChangeHasOneRouteWithCommitFirstAndRefreshLast) {
    const struct {
        uint32 widget;
        uint32 message;
        const char* name;  // nullptr: no route
        bool commitFirst;
        // Text edits refresh without committing first, while choices and the project buttons do
        // both. OK, cancel, selection, log-in, log-out and help do neither.
        bool refreshLast;
        // Only the page-count focus row uses kHandBackOther, and only upload and the two template
        // buttons use kHandBackFirst. Every other row clears.
        O::Pending pending;
    } cases[] = {
        {1538, 0x768, "ok", false, false, O::Pending::kClear},
        {1538, 0x769, nullptr, false, false, O::Pending::kClear},
        {1539, 0x769, "cancel", false, false, O::Pending::kClear},
        {kTree, 0x76B, "select project", false, false, O::Pending::kClear},
        {kTree, 0x76C, "select project", false, false, O::Pending::kClear},
        {kSize, 0x775, "size", true, true, O::Pending::kClear},
        {kPaper, 0x775, "paper", true, true, O::Pending::kClear},
        {kCover, 0x775, "cover", true, true, O::Pending::kClear},
        {kSize, 0x78D, nullptr, false, false, O::Pending::kClear},  // list edits are no choice
        {kPageCount, 0x78D, "page count", false, true, O::Pending::kClear},
        {kPageCount, 0x78C, "page count focus", false, false, O::Pending::kHandBackOther},
        {kTitle, 0x78D, "title", false, true, O::Pending::kClear},
        {kAuthor, 0x78D, "author", false, true, O::Pending::kClear},
        {kISBN, 0x775, "isbn", true, true, O::Pending::kClear},
        {kLogo, 0x775, "logo page", true, true, O::Pending::kClear},
        {kAdd, 0x768, "add project", true, true, O::Pending::kClear},
        {kRemove, 0x768, "remove project", true, true, O::Pending::kClear},
        {kUpload, 0x768, "upload", true, true, O::Pending::kHandBackFirst},
        {kCreatePages, 0x768, "create pages template", true, true, O::Pending::kHandBackFirst},
        {kCreateCover, 0x768, "create cover template", true, true, O::Pending::kHandBackFirst},
        {kLogIn, 0x768, "log in", false, false, O::Pending::kClear},
        {kLogOut, 0x768, "log out", false, false, O::Pending::kClear},
        {kHelp, 0x768, "help", false, false, O::Pending::kClear},
        {kISBNHelp, 0x768, "isbn help", false, false, O::Pending::kClear},
    };
    testsupport::CheckRouteTable<O>(cases, [](const auto& c, const O::Route& r) {
        EXPECT_EQ(r.commitFirst, c.commitFirst) << c.name;
        EXPECT_EQ(r.refreshLast, c.refreshLast) << c.name;
        EXPECT_EQ(r.pending, c.pending) << c.name;
    });
    // Only adding and uploading stop when a pending edit is refused.
    for (const auto& r : O::Routes())
        EXPECT_EQ(r.stopOnRejected, r.widget == kAdd || r.widget == kUpload) << r.name;
}

// --- The dialog ------------------------------------------------------------------------------

class ProjectDialogTest : public BookDataSession {
protected:
    void SetUp() override {
        BookDataSession::SetUp();
        // Under ASSERT_NO_FATAL_FAILURE, an assertion that fails inside LoadBookData also ends
        // SetUp.
        ASSERT_NO_FATAL_FAILURE(LoadBookData());
        gTrace.clear();
        // TearDown removes the hook again, so no later test keeps writing into gTrace.
        O::SetTraceForTesting([](const std::string& s) { gTrace.push_back(s); });
    }
    void TearDown() override {
        O::SetTraceForTesting(nullptr);
        BookDataSession::TearDown();
    }

    IDialog* Open() {
        // Keeps the opened dialog, or null if opening failed.
        dialog = OpenProjectDialog(true);
        return dialog;
    }
    // Call this before the step that raises the alert, so the answer is already waiting.
    void AnswerAlert(const std::string& button) {
        // An alert is modal: it takes its answer from the scripted user while it is up.
        session.User().Append(host::steps::AnswerAlert(button));
    }
    IControlView* Widget(uint32 id) { return host::FindOpenWidget(session, WidgetID(id)); }
    std::string Text(uint32 id) { return testsupport::WidgetText(session, id); }
    int32 Choice(uint32 id) { return testsupport::WidgetChoice(session, id); }
    std::string ChoiceText(uint32 id) {
        InterfacePtr<IStringListControlData> l(Widget(id), host::kStringListControlDataIID);
        // Returns an empty string when the widget has no string list.
        return l ? l->GetString(Choice(id)).GetUTF8String() : "";
    }
    std::string File() { return testsupport::ReadFile(projectsFile); }
    // Occurrences are counted with overlaps, because the search resumes one past each match: "aa"
    // in "aaa" counts two.
    int Count(const std::string& part) {
        const std::string f = File();
        int n = 0;
        for (size_t p = f.find(part); p != std::string::npos; p = f.find(part, p + 1)) ++n;
        return n;
    }
    std::string Field(int n, const std::string& key) {
        ProjectManager pm;
        pm.LoadProjectsFromFilePath(projectsFile.string(), false);
        BookItem* item = pm.GetNthBookItem(n);
        if (!item) return "<none>";
        const std::map<std::string, std::string (BookItem::*)()> getters = {
            {"Title", &BookItem::GetTitle},         {"Author", &BookItem::GetAuthor},
            {"SizeCode", &BookItem::GetSizeCode},   {"PaperCode", &BookItem::GetPaperCode},
            {"CoverCode", &BookItem::GetCoverCode}, {"PageCount", &BookItem::GetPageCount},
            {"AddISBN", &BookItem::GetAddISBN},     {"LogoPageType", &BookItem::GetLogoPageType}};
        return (item->*getters.at(key))();
    }
    // The stored value of the project whose visible title is given.
    std::string FieldOf(const std::string& title, const std::string& key) {
        for (int n = 0; n < StoredCount(); ++n)
            if (Field(n, "Title").rfind(title + "\t", 0) == 0) return Field(n, key);
        return "<none>";
    }
    // Counts the records in the file as written, not those in the dialog.
    int StoredCount() {
        ProjectManager pm;
        pm.LoadProjectsFromFilePath(projectsFile.string(), false);
        return pm.GetBookItemCount();
    }
    bool Enabled(uint32 id) {
        IControlView* v = Widget(id);
        // A widget that cannot be found counts as disabled.
        return v && v->IsEnabled();
    }

    IDialog* dialog = nullptr;
};

TEST_F(ProjectDialogTest, FirstOpeningMakesAnEmptyListAndFillsTheSizeList) {
    // Opening with no projects file writes an empty one.
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(projectsFile));
    EXPECT_EQ(StoredCount(), 0);
    InterfacePtr<IStringListControlData> sizes(Widget(kSize), host::kStringListControlDataIID);
    InterfacePtr<IDropDownListController> dd(Widget(kSize), host::kDropDownListControllerIID);
    ASSERT_TRUE(sizes && dd);
    // prompt, then per book type a separator and a header before its first size
    EXPECT_EQ(sizes->GetString(1).GetUTF8String(), "-");
    // Index 0 is the prompt, index 1 a separator, index 2 a book-type header, and index 3 the
    // first size.
    EXPECT_EQ(sizes->GetString(3).GetUTF8String(), kSquare);
    int separators = 0;
    for (int32 i = 0; i < sizes->Length(); ++i) {
        const std::string s = sizes->GetString(i).GetUTF8String();
        if (s == "-") {
            ++separators;
            // Each separator, and the header right after it, cannot be chosen.
            EXPECT_FALSE(dd->IsItemEnabled(i)) << "a separator can be chosen at " << i;
            EXPECT_FALSE(dd->IsItemEnabled(i + 1)) << "a header can be chosen at " << i + 1;
        }
    }
    EXPECT_EQ(separators, 4);  // photo, layflat, trade, magazine
    EXPECT_FALSE(dd->IsItemEnabled(0));
    // With nothing selected everything but adding is disabled.
    EXPECT_TRUE(Enabled(kAdd));
    for (uint32 id : {kTitle, kAuthor, kSize, kPageCount, kRemove}) EXPECT_FALSE(Enabled(id)) << host::HexID(id);
}

TEST_F(ProjectDialogTest, AddRenameSetEveryFieldAndRemoveWithTheFileCheckedAfterEachStep) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd)});
    ASSERT_EQ(StoredCount(), 1);
    // A new record's title starts with the tab, because its visible part is empty, and its page
    // count starts at 20.
    EXPECT_EQ(Field(0, "Title").rfind("\t", 0), 0u) << "a new project has an empty visible title";
    EXPECT_EQ(Field(0, "PageCount"), "20");
    // Adding selects the new project, which enables its fields.
    EXPECT_TRUE(Enabled(kTitle));
    EXPECT_TRUE(Enabled(kRemove));

    Do({host::steps::SetText(kTitle, "Holiday")});
    EXPECT_EQ(Field(0, "Title").rfind("Holiday\t", 0), 0u);
    EXPECT_EQ(Field(0, "Title").back(), '*');

    // Choosing by text picks the list entry with that display name, and the choice is stored at
    // once.
    Do({host::steps::Choose(kSize, kTrade)});
    EXPECT_EQ(Field(0, "SizeCode"), "trade%trade");
    EXPECT_EQ(Field(0, "PageCount"), "24") << "the size's minimum is stored with the size";
    EXPECT_EQ(Text(kPageCount), "24");
    EXPECT_EQ(Field(0, "AddISBN"), "tolva") << "a trade book always carries an ISBN";

    Do({host::steps::Choose(kPaper, "Black & White, White Paper"), host::steps::Choose(kCover, "Softcover")});
    EXPECT_EQ(Field(0, "PaperCode"), "standard_trade_bw_matte_paper");
    EXPECT_EQ(Field(0, "CoverCode"), "softcover");

    Do({host::steps::SetText(kPageCount, "26")});
    EXPECT_EQ(Field(0, "PageCount"), "26");
    Do({host::steps::SetText(kAuthor, "Ada Lovelace")});
    EXPECT_EQ(Field(0, "Author"), "Ada Lovelace");
    // Choosing entry "1" of the ISBN list stores own.
    Do({host::steps::Choose(kISBN, "1")});
    EXPECT_EQ(Field(0, "AddISBN"), "own");

    // The answer is queued first because the confirmation comes up during the remove press and
    // takes its answer then.
    AnswerAlert("1");  // the delete confirmation: yes
    Do({host::steps::Press(kRemove)});
    EXPECT_EQ(StoredCount(), 0);
    EXPECT_EQ(Text(kTitle), "");
    // With no project left nothing is selected, so the size list is disabled again.
    EXPECT_FALSE(Enabled(kSize));
}

// A projects file that cannot be written: the user is told once a session which file and why,
// as the call that failed said it, and the dialog goes on. A folder has taken the file's name,
// which no one may write over, not even root; or the folder's flush after the file was put in
// place fails, as on a failing disk.
TEST_F(ProjectDialogTest, AProjectsFileThatCannotBeWrittenIsToldOnceWithTheSystemsReason) {
    ASSERT_NE(Open(), nullptr);
    // A project is added and titled first, so each later change has a record to write.
    Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "Holiday")});
    // Each case breaks saving in one way and mends it afterward. The reason shown is the system's
    // text for the error, and EIO gives "Input/output error".
    const struct {
        const char* what;
        std::function<void()> fail, mend;
        const char* reason;
    } cases[] = {
        {"a folder has taken its name",
         [this] {
             // The file is replaced by a folder of the same name that holds an entry, so the next
             // save meets "Is a directory".
             std::filesystem::remove(projectsFile);
             std::filesystem::create_directories(projectsFile / "in the way");
         },
         [this] { std::filesystem::remove_all(projectsFile); }, "Is a directory"},
        {"its folder's flush fails", [] { platform::SetFolderSyncErrorForTesting(EIO); },
         [] { platform::SetFolderSyncErrorForTesting(0); }, "Input/output error"},
    };
    const auto alerts = [this] { return session.GetTranscript().Texts("alert"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bookData->SetProjectsFileNotSavedTold(false);  // as in a session of its own
        c.fail();
        // Alerts from before the failure are left out of the count.
        const size_t before = alerts().size();
        // One OK answer covers four saving edits. Only one alert is expected, and HasNext below
        // checks that the answer was used.
        AnswerAlert("OK");
        Do({host::steps::SetText(kAuthor, "Ada Lovelace")});
        Do({host::steps::SetText(kAuthor, "Ada"), host::steps::SetText(kPageCount, "24"),
            host::steps::SetText(kTitle, "Summer")});
        c.mend();
        EXPECT_FALSE(session.User().HasNext()) << "the one answer was taken";
        const auto all = alerts();
        std::vector<std::string> told;
        // Only alerts that name the projects file's path are counted.
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].find(projectsFile.string()) != std::string::npos) told.push_back(all[i]);
        // Exactly one alert names the file across all four edits.
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(all);
        EXPECT_NE(told[0].find("the projects file could not be written: " + projectsFile.string()),
                  std::string::npos)
            << told[0];
        EXPECT_NE(told[0].find(std::string("The system's reason: ") + c.reason), std::string::npos) << told[0];
        // The dialog went on with every change.
        EXPECT_EQ(Text(kAuthor), "Ada");
        EXPECT_EQ(Text(kPageCount), "24");
        EXPECT_EQ(Text(kTitle), "Summer");
        // The title goes back to Holiday so the next case starts from the same record.
        Do({host::steps::SetText(kTitle, "Holiday")});
    }
}

TEST_F(ProjectDialogTest, RefusedValuesAreNeitherStoredNorKept) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::Choose(kSize, kSquare), host::steps::Choose(kPaper, "Standard"),
        host::steps::Choose(kCover, "Softcover")});
    ASSERT_EQ(Field(0, "PageCount"), "20");
    // Square, Standard, Softcover: 20 to 200 pages, an even count.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "0x16f100kWarningPageCountTEInvalidNumber"},
        {"-4", "0x16f100kWarningInvalidPageCount"},
        {"21", "0x16f100kWarningPageCountTEEvenPagesOnly"},
        {"400", "0x16f100kWarningInvalidPageCount"},
    };
    // For each refused text, the file must stay exactly as before and the box must return to 20.
    for (const auto& c : cases) {
        const std::string before = File();
        // The alert shows translated text, so the key is translated before it is searched for.
        PMString expected(c.message);
        expected.Translate();
        // Each refusal alert takes one queued answer.
        AnswerAlert("1");
        Do({host::steps::SetText(kPageCount, c.text)});
        EXPECT_EQ(File(), before) << c.text;
        EXPECT_EQ(Text(kPageCount), "20") << c.text;
        const auto alerts = Transcript("alert");
        ASSERT_GE(alerts.size(), 2u);
        EXPECT_NE(alerts[alerts.size() - 2].find(expected.GetUTF8String()), std::string::npos) << c.text << ": " << alerts[alerts.size() - 2];
    }
    // A refused author: the stored one comes back.
    AnswerAlert("1");
    // "by me" starts with the word by, which the author rule refuses.
    Do({host::steps::SetText(kAuthor, "by me")});
    EXPECT_EQ(Field(0, "Author"), "");
    EXPECT_EQ(Text(kAuthor), "");
    // Separators and headers are no sizes.
    Do({host::steps::Choose(kSize, "1")});
    // Entry "1" of the size list is the separator after the prompt. The host reports it
    // unavailable, and the stored size stays square.
    EXPECT_NE(Transcript("user").back().find("unavailable"), std::string::npos) << Transcript("user").back();
    EXPECT_EQ(Field(0, "SizeCode"), "square");
}

TEST_F(ProjectDialogTest, DispatchCommitsFirstAndRefreshesLast) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd)});
    // The trace is cleared after adding, so only the size choice's lines are examined.
    gTrace.clear();
    Do({host::steps::Choose(kSize, kSquare)});
    ASSERT_FALSE(gTrace.empty());
    EXPECT_EQ(gTrace.front(), "route size");
    const auto commit = std::find(gTrace.begin(), gTrace.end(), "commit");
    const auto handle = std::find(gTrace.begin(), gTrace.end(), "handle size");
    ASSERT_NE(commit, gTrace.end());
    ASSERT_NE(handle, gTrace.end());
    // Positions in gTrace follow call order, so the commit must come before the size handler.
    EXPECT_LT(commit, handle);
    EXPECT_EQ(gTrace.back(), "refresh");
}

TEST_F(ProjectDialogTest, OKKeepsTheDialogOpenCancelAndEscapeCloseIt) {
    ASSERT_NE(Open(), nullptr);
    // Pressing 1538 leaves the dialog open. 1539 and the cancel step close it and clear the book
    // data's open flag.
    Do({host::steps::Press(1538)});
    EXPECT_EQ(host::OpenDialogCount(session), 1);
    Do({host::steps::Press(1539)});
    EXPECT_EQ(host::OpenDialogCount(session), 0);
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::CancelDialog()});
    EXPECT_EQ(host::OpenDialogCount(session), 0);
    EXPECT_FALSE(bookData->GetIsProjectDialogOpen());
}

TEST_F(ProjectDialogTest, ARefusedPageCountKeepsTheDialogOpenOnCancel) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::Choose(kSize, kSquare), host::steps::Choose(kPaper, "Standard"),
        host::steps::Choose(kCover, "Softcover")});
    // The text changes without being told (as while typing), then Cancel commits it.
    InterfacePtr<ITextControlData> box(Widget(kPageCount), host::kTextControlDataIID);
    box->SetString(PMString("21"), true, false);
    AnswerAlert("1");
    // Cancel first commits the box's 21, which is odd and refused. The alert takes the queued
    // answer, the dialog stays open, and 20 is kept.
    Do({host::steps::Press(1539)});
    EXPECT_EQ(host::OpenDialogCount(session), 1);
    EXPECT_EQ(Field(0, "PageCount"), "20");
}

TEST_F(ProjectDialogTest, TheSelectionIsRememberedAndPreselected) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "First"), host::steps::Press(kAdd),
        host::steps::SetText(kTitle, "Second")});
    ASSERT_EQ(StoredCount(), 2);
    Do({host::steps::SelectRow(kTree, "First")});
    EXPECT_EQ(Text(kTitle), "First");
    // The stored order is not assumed, so the full title of First, suffix included, is taken from
    // whichever record starts with it.
    const std::string firstTitle = Field(0, "Title").rfind("First", 0) == 0 ? Field(0, "Title") : Field(1, "Title");
    // Closing writes the selected project's full stored title under SelectedProjectTitle, and the
    // next opening uses it to preselect that project.
    Do({host::steps::CancelDialog()});
    std::string remembered;
    PGXFileUtils::GetDataFromPrefsFile("SelectedProjectTitle", remembered);
    EXPECT_EQ(remembered, firstTitle);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Text(kTitle), "First");
    // A remembered title that matches no project selects nothing.
    Do({host::steps::CancelDialog()});
    // This title has a suffix that no stored record has, so nothing is preselected.
    PGXFileUtils::SetDataInPrefsFile("SelectedProjectTitle", "Gone\t1");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Text(kTitle), "");
    Do({host::steps::CancelDialog()});
    std::string stored;
    PGXFileUtils::GetDataFromPrefsFile("SelectedProjectTitle", stored);
    EXPECT_EQ(stored, "") << "closing with nothing selected stores an empty title";
}

// Records as older versions left them, loaded when the project is selected.
TEST_F(ProjectDialogTest, LegacyAndTradeRecordsOnSelection) {
    // Builds one stored record in the file's XML form: an ID, a title, the given fields inside
    // BookData, and version 8.
    auto item = [](const std::string& id, const std::string& title, const std::string& fields) {
        return "<ProjectItem><ProjectData><ProjectID>" + id + "</ProjectID></ProjectData><BookData><Title>" + title +
               "</Title>" + fields + "<version>8</version></BookData></ProjectItem>\n";
    };
    // &#x09; is the XML escape for a tab, so the titles load as Old\t1 and Novel\t2.
    testsupport::WriteFile(projectsFile, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems>\n" +
                                             item("a", "Old&#x09;1", "<SizeCode>letter</SizeCode><PageCount>20</PageCount>") +
                                             item("b", "Novel&#x09;2",
                                                  "<SizeCode>trade%trade</SizeCode><PageCount>24</PageCount>"
                                                  "<AddISBN>none</AddISBN>") +
                                             "</ProjectItems>\n");
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(StoredCount(), 2) << File();
    Do({host::steps::SelectRow(kTree, "Novel")});
    EXPECT_EQ(Choice(kISBN), 1) << "shown as own";
    EXPECT_EQ(Field(1, "AddISBN"), "own") << "stored as shown";
    // Selecting Old raises the legacy alert, which is answered with "1". The record is then gone.
    AnswerAlert("1");  // the legacy alert
    Do({host::steps::SelectRow(kTree, "Old")});
    EXPECT_EQ(StoredCount(), 1) << "removed without the delete confirmation";
    EXPECT_EQ(Field(0, "Title"), "Novel\t2");
}

// Two stored projects: "Alpha" with both documents made for the small square book on Standard
// paper with a softcover, "Beta" of the same product without documents.
std::string TwoProjects(const std::filesystem::path& docs) {
    auto item = [](const std::string& id, const std::string& title, const std::string& fields) {
        return "<ProjectItem><ProjectData><ProjectID>" + id + "</ProjectID></ProjectData><BookData><Title>" + title +
               "</Title><Author>Ada</Author><SizeCode>square</SizeCode><PaperCode>standard_paper</PaperCode>"
               "<CoverCode>softcover</CoverCode><PageCount>20</PageCount>" +
               fields + "<version>8</version></BookData></ProjectItem>\n";
    };
    // The document paths are built under the given folder, but the files themselves are not
    // created here.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems>\n" +
           item("a", "Alpha&#x09;1",
                "<INDDPagesFilePath>" + (docs / "Alpha Pages.indd").string() + "</INDDPagesFilePath>" +
                    "<INDDCoverFilePath>" + (docs / "Alpha Cover.indd").string() + "</INDDCoverFilePath>") +
           item("b", "Beta&#x09;2", "") + "</ProjectItems>\n";
}

// What another project chose last never decides whether a change of this project is checked
// against its documents: each change is checked against the selected project's own record.
TEST_F(ProjectDialogTest, ChangesAreCheckedAgainstTheSelectedProjectsOwnRecord) {
    const struct {
        const char* name;
        uint32 widget;
        const char* choice;  // what Beta takes first, then Alpha is offered
        const char* field;
        const char* stored;  // Alpha's value, kept
        const char* shown;   // Alpha's entry, shown again
        const char* alertKey;
    } cases[] = {
        {"size", kSize, "Large Square, 12 x 12 in (30 x 30 cm)", "SizeCode", "square", kSquare,
         "0x16f100kCantChangeBookSize1"},
        {"paper", kPaper, "Premium Lustre", "PaperCode", "standard_paper", "Standard", "0x16f100kCantChangePaperType1"},
        {"cover type", kCover, "Hardcover, ImageWrap", "CoverCode", "softcover", "Softcover",
         "0x16f100kCantChangeCoverType1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written fresh for each case, so Beta's earlier choice never carries into the
        // next one.
        testsupport::WriteFile(projectsFile, TwoProjects(home.Root()));
        ASSERT_NE(Open(), nullptr);
        // Beta has no documents, so it takes the new choice.
        Do({host::steps::SelectRow(kTree, "Beta"), host::steps::Choose(c.widget, c.choice)});
        // FieldOf finds Beta by its visible title, wherever it is stored.
        ASSERT_NE(FieldOf("Beta", c.field), c.stored) << "Beta takes the choice";
        const size_t alertsBefore = Transcript("alert").size();
        AnswerAlert("1");
        // Alpha has both documents, so the same choice is refused with an alert. The stored value
        // stays, and the list shows Alpha's entry again.
        Do({host::steps::SelectRow(kTree, "Alpha"), host::steps::Choose(c.widget, c.choice)});
        EXPECT_EQ(FieldOf("Alpha", c.field), c.stored);
        EXPECT_EQ(ChoiceText(c.widget), c.shown);
        PMString expected(c.alertKey);
        expected.Translate();
        const auto alerts = Transcript("alert");
        ASSERT_GT(alerts.size(), alertsBefore);
        EXPECT_NE(alerts[alertsBefore].find(expected.GetUTF8String()), std::string::npos) << alerts[alertsBefore];
        // Closing lets the next case open the dialog again over a rewritten file.
        Do({host::steps::CancelDialog()});
    }
}

// Removing the last project leaves no document path on screen.
TEST_F(ProjectDialogTest, RemovingTheLastProjectEmptiesTheDocumentPanels) {
    testsupport::WriteFile(projectsFile, TwoProjects(home.Root()));
    ASSERT_NE(Open(), nullptr);
    AnswerAlert("1");
    // Beta is removed first with one confirmation, which leaves Alpha as the only project.
    Do({host::steps::SelectRow(kTree, "Beta"), host::steps::Press(kRemove)});
    Do({host::steps::SelectRow(kTree, "Alpha")});
    ASSERT_EQ(Text(kPagesDocText), (home.Root() / "Alpha Pages.indd").string());
    // Alpha's pages path is visible before the removal, so the checks after it show a real change.
    ASSERT_TRUE(Widget(kPagesDocText)->IsVisible());
    AnswerAlert("1");
    Do({host::steps::Press(kRemove)});
    ASSERT_EQ(StoredCount(), 0);
    for (uint32 id : {kPagesDocText, kCoverDocText}) {
        EXPECT_EQ(Text(id), "") << host::HexID(id);
        EXPECT_FALSE(Widget(id)->IsVisible()) << host::HexID(id);
    }
}

// A currency chosen while no price is shown is the user's choice from then on.
TEST_F(ProjectDialogTest, ACurrencyChosenWithoutAPriceIsKept) {
    // USD is the stored currency when the dialog opens.
    PGXFileUtils::SetDataInPrefsFile("CurrencyLocale", "USD");
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::Choose(kSize, kSquare), host::steps::Choose(kPaper, "Standard"),
        host::steps::Choose(kCover, "Softcover")});
    ASSERT_EQ(Text(W(0x64)), "--") << "no price without the service";
    // Entry "2" of the currency list is chosen while no price is shown, and EUR is stored at once.
    Do({host::steps::Choose(kCurrency, "2")});
    std::string stored;
    PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", stored);
    EXPECT_EQ(stored, "EUR");
    Do({host::steps::SetText(kPageCount, "24")});
    EXPECT_EQ(Choice(kCurrency), 2) << "the next price is asked in it";
}

// Projects written by hand or by an older tool, with titles that lack the TAB and unique
// suffix: loading gives each title a suffix (logged and saved), so each project loads when
// selected, and adding a project writes no empty values into any of them.
TEST_F(ProjectDialogTest, TitlesWithoutTheirSuffixAreRepairedAndKeepEveryField) {
    struct Project {
        const char* title;
        const char* author;
        const char* size;
        const char* paper;
        const char* cover;
        const char* pages;
        const char* sizeName;
        const char* paperName;
        const char* coverName;
    };
    // Three records with no tab in their titles, each for its own product. The name fields are how
    // the lists show those codes.
    const Project projects[] = {
        {"Sea", "Ada", "square", "standard_paper", "softcover", "20", kSquare, "Standard", "Softcover"},
        {"Hills", "Bea", "standard_landscape", "premium_lustre_paper", "imagewrap", "30",
         "Standard Landscape, 10 x 8 in (25 x 20 cm)", "Premium Lustre", "Hardcover, ImageWrap"},
        {"Town", "Cy", "large_square", "premium_matte_paper", "softcover", "40",
         "Large Square, 12 x 12 in (30 x 30 cm)", "Premium Matte", "Softcover"},
    };
    // One ProjectItem is written per project, with the title bare: no tab and no suffix.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems>\n";
    for (const Project& p : projects)
        xml += std::string("<ProjectItem><ProjectData><ProjectID>id-") + p.title +
               "</ProjectID></ProjectData><BookData><Title>" + p.title + "</Title><Author>" + p.author +
               "</Author><SizeCode>" + p.size + "</SizeCode><PaperCode>" + p.paper + "</PaperCode><CoverCode>" +
               p.cover + "</CoverCode><PageCount>" + p.pages + "</PageCount><version>8</version></BookData>"
               "</ProjectItem>\n";
    testsupport::WriteFile(projectsFile, xml + "</ProjectItems>\n");

    ASSERT_NE(Open(), nullptr);
    // Saved with a suffix of its own for each title, and logged.
    std::vector<std::string> suffixes;
    // Each stored title must now begin with the bare title and a tab. The suffix from the tab
    // onward is collected.
    for (int i = 0; i < 3; ++i) {
        const std::string title = Field(i, "Title");
        ASSERT_EQ(title.rfind(std::string(projects[i].title) + "\t", 0), 0u) << File();
        suffixes.push_back(title.substr(title.find('\t')));
    }
    // Three distinct suffixes show that each project got one of its own.
    EXPECT_EQ(std::set<std::string>(suffixes.begin(), suffixes.end()).size(), 3u);
    const std::string log = testsupport::ReadFile(support / "Leafcraft_2024.log");
    EXPECT_NE(log.find("Title of project 2 without its unique suffix in ProjectManager::LoadProjectsFromFilePath()"),
              std::string::npos)
        << log;

    // offset shifts the index when a new record sits first. After adding, the three old records
    // are at indexes 1 to 3.
    auto everyRecordKeepsItsFields = [&](int offset) {
        for (int i = 0; i < 3; ++i) {
            const Project& p = projects[i];
            SCOPED_TRACE(p.title);
            EXPECT_EQ(Field(i + offset, "Title").rfind(std::string(p.title) + "\t", 0), 0u);
            EXPECT_EQ(Field(i + offset, "Author"), p.author);
            EXPECT_EQ(Field(i + offset, "SizeCode"), p.size);
            EXPECT_EQ(Field(i + offset, "PaperCode"), p.paper);
            EXPECT_EQ(Field(i + offset, "CoverCode"), p.cover);
            EXPECT_EQ(Field(i + offset, "PageCount"), p.pages);
        }
    };
    for (const Project& p : projects) {
        SCOPED_TRACE(p.title);
        // Selecting by visible title must load each record into every box.
        Do({host::steps::SelectRow(kTree, p.title)});
        EXPECT_EQ(Text(kTitle), p.title);
        EXPECT_EQ(Text(kAuthor), p.author);
        EXPECT_EQ(ChoiceText(kSize), p.sizeName);
        EXPECT_EQ(ChoiceText(kPaper), p.paperName);
        EXPECT_EQ(ChoiceText(kCover), p.coverName);
        EXPECT_EQ(Text(kPageCount), p.pages);
        everyRecordKeepsItsFields(0);
    }
    // Adding a fourth project commits whatever the boxes hold, and the old records must come
    // through unchanged.
    Do({host::steps::Press(kAdd)});
    ASSERT_EQ(StoredCount(), 4);
    everyRecordKeepsItsFields(1);
}

// Edits waiting in the boxes go only into the record they were loaded from: a record the
// dialog did not load (its title lost the TAB since) gets none of them.
TEST_F(ProjectDialogTest, PendingEditsGoOnlyIntoTheLoadedRecord) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "Kept"), host::steps::SetText(kAuthor, "Ada")});
    ASSERT_EQ(StoredCount(), 1);
    // The page count stored now is kept, to show later that the unannounced change to 24 never
    // reached this record.
    const std::string pages = Field(0, "PageCount");
    // The record changes under the dialog, as a record the dialog never loaded would be.
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(Widget(kTree), host::kTreeViewHierarchyAdapterIID);
    ASSERT_TRUE(adapter);
    // The tree's adapter exposes the ProjectManager that the dialog edits in memory, so the record
    // can be changed under the dialog.
    ProjectManager* pm = static_cast<PGXBooksTreeViewAdapter*>(adapter.get())->GetProjectManager();
    BookItem* item = pm->GetNthBookItem(0);
    ASSERT_NE(item, nullptr);
    // A title without the tab no longer matches the record the dialog loaded.
    item->SetTitle("Kept");
    // Boxes changed without being told (as while typing), then a new project commits them.
    InterfacePtr<ITextControlData> count(Widget(kPageCount), host::kTextControlDataIID);
    count->SetString(PMString("24"), true, false);
    InterfacePtr<ITextControlData> author(Widget(kAuthor), host::kTextControlDataIID);
    author->SetString(PMString("Bob"), true, false);
    // The add press commits the unannounced edits, and they must not reach the altered record.
    Do({host::steps::Press(kAdd)});
    ASSERT_EQ(StoredCount(), 2);
    // The new project takes index 0, so the altered record is now at 1, with its author and page
    // count as before.
    EXPECT_EQ(Field(1, "Title").rfind("Kept", 0), 0u);
    EXPECT_EQ(Field(1, "Author"), "Ada");
    EXPECT_EQ(Field(1, "PageCount"), pages);
}

TEST_F(ProjectDialogTest, TheCreatorMakesTheEditionsProjectDialog) {
    // For this edition the creator makes view 4900 of dialog class 0x16F182. The other edition has
    // no resources in this session and gives null.
    pgx::PGXProjectDialogCreator creator(nullptr, pgx::kLeafcraft);
    IDialog* d = creator.CreateDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetRsrcID(), 4900);
    EXPECT_EQ(d->GetDialogClass(), ClassID(0x16F182));
    pgx::PGXProjectDialogCreator other(nullptr, pgx::kPanelcraft);
    EXPECT_EQ(other.CreateDialog(), nullptr) << "no wall-art resources in this session";
}

TEST_F(ProjectDialogTest, TypedTextsAreKeptAsTyped) {
    ASSERT_NE(Open(), nullptr);
    // A title that spells a translation key is a title, not a key.
    Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "0x16f100kLogInButton")});
    EXPECT_EQ(Text(kTitle), "0x16f100kLogInButton");
    EXPECT_EQ(Field(0, "Title").rfind("0x16f100kLogInButton\t", 0), 0u) << Field(0, "Title");
    Do({host::steps::SetText(kAuthor, "<Ada> & \"Bob\"")});
    EXPECT_EQ(Field(0, "Author"), "<Ada> & \"Bob\"");
    // Markup characters are escaped in the file and read back as typed.
    EXPECT_NE(File().find("&lt;Ada&gt; &amp;"), std::string::npos) << File();
}

TEST_F(ProjectDialogTest, MagazineDisablesTheLogoPage) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::Choose(kSize, kMagazine)});
    EXPECT_EQ(Choice(kLogo), 0);
    EXPECT_FALSE(Enabled(kLogo));
    EXPECT_EQ(Field(0, "SizeCode"), "magazine");
}

}  // namespace
}  // namespace dialogtest
