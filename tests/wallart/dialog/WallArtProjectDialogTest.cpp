// The wall-art project dialog against the stand-in service: its route table, the enable states
// of each kind of project, the project list and the product settings with live prices, driven
// by the scripted user with "Projects.xml" read after each step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "endpoints/WallArtService.h"
#include "host/DialogHost.h"
#include "host/HostObjectModel.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "host/StringTables.h"
#include "host/TreeViews.h"
#include "platform/Platform.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/login/PGXLogInLoop.h"
#include "support/DialogDriver.h"
#include "support/LogInKit.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/products/PGXBooksTreeView.h"
#include "wallart/products/PGXProjectDialogController.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/ProjectManager.h"
#include "wallart/service/PGXWallArtLogInDialog.h"

namespace {

namespace fs = std::filesystem;
using namespace kvrndlg;
using O = PGXProjectDialogObserver;
using pgx::Editioned;

InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<PGXBooksTreeViewAdapter> gAdapter(kPrefix + 0x16);
InterfaceFactory<PGXBooksTVWidgetMgr> gWidgetMgr(kPrefix + 0x17);
InterfaceFactory<PGXProjectDialogController> gController(kPrefix + 0x18);
InterfaceFactory<PGXProjectDialogObserver> gObserver(kPrefix + 0x19);
InterfaceFactory<Editioned<pgx::PGXAlertDialogController, pgx::kPanelcraft>> gAlertController(kPrefix + 0x21);
InterfaceFactory<Editioned<pgx::PGXAlertDialogObserver, pgx::kPanelcraft>> gAlertObserver(kPrefix + 0x22);
InterfaceFactory<Editioned<pgx::PGXAlertDialogData, pgx::kPanelcraft>> gAlertData(kPrefix + 0x23);
// The log-in dialog's classes are registered in the same way, because the log-in button tests open
// that dialog inside this session.
InterfaceFactory<PGXLogInDialogController> gLogInController(kPrefix + 0x14);
InterfaceFactory<PGXLogInDialogObserver> gLogInObserver(kPrefix + 0x15);

// Given to PGXBookData as its item data maker in SetUp. A manager that reports itself invalid is
// deleted here and nullptr is returned, so the caller gets either a valid manager or none.
KVRNWallArtItemDataMgr* MakeItemDataMgr(const std::string& productType) {
    auto* mgr = new KVRNWallArtItemDataMgr(productType);
    if (mgr->IsValid()) return mgr;
    delete mgr;
    return nullptr;
}
// The matching deleter, so managers made by MakeItemDataMgr are freed with the delete that pairs
// with their new.
void DeleteItemDataMgr(KVRNWallArtItemDataMgr* mgr) { delete mgr; }

// Filled by the trace hook that SetUp installs and cleared there. Tests count entries such as
// "handle upload" to see which routes actually ran.
std::vector<std::string> gTrace;

// The price text the stand-in's catalogue gives a print in a currency (before the suffix).
std::string StandInPrice(const std::string& material, const std::string& size, const std::string& currency) {
    // Walks the catalogue for an entry whose material and size both match, then looks for the
    // currency with that code. When the currency is missing, the outer loop goes on to later
    // catalogue entries before giving up.
    for (const auto& w : printservice::wallart::Catalogue()) {
        if (w.material != material || w.size != size) continue;
        for (const auto& c : printservice::wallart::Currencies()) {
            if (currency != c.code) continue;
            char text[64];
            // The converted price is floored and then 0.99 is added. Worked: a print at 12.50 USD
            // with a rate of 0.9 gives floor(11.25) + 0.99 = 11.99, formatted after the currency
            // symbol.
            std::snprintf(text, sizeof text, "%s%.2f", c.symbol, std::floor(w.usd * c.rate) + 0.99);
            return text;
        }
    }
    // Returned when no entry has both the material and the size, or when no currency has the code.
    // The prefix checks that use this text then fail.
    return "<no such print>";
}

// Marks the key translatable and translates it through the host's string tables, so expectations
// compare against translated text rather than the key itself.
std::string Translated(const char* key) {
    PMString s(key);
    s.SetTranslatable(true);
    s.Translate();
    return s.GetUTF8String();
}

// --- The route table -------------------------------------------------------------------------

TEST(WallArtDialogRoutes, EachChangeOfTheDialogTakesOneRoute) {
    using P = pgx::RoutePending;
    using G = pgx::RouteTextGuard;
    // One row per (widget, message) pair. A row with a name expects a route of that name, and a
    // row with nullptr expects none. The pending and guard columns are checked only by the lambda
    // below.
    const struct {
        uint32 widget;
        uint32 message;
        const char* name;  // nullptr: no route
        P pending;
        G guard;
    } cases[] = {
        {1538, 0x768, "ok", P::kClear, G::kNone},
        {1538, 0x769, nullptr, P::kClear, G::kNone},
        {1539, 0x769, "cancel", P::kKeep, G::kNone},  // any message of the cancel button
        {kTree, 0x76B, "select project", P::kClear, G::kNone},
        {kTree, 0x76C, "select project", P::kClear, G::kNone},
        {kUpload, 0x768, "upload", P::kHandBackFirst, G::kNone},
        {kCreateTemplate, 0x768, "create template", P::kHandBackFirst, G::kNone},
        {kMaterialDD, 0x775, "material", P::kClear, G::kNone},
        {kProductDD, 0x775, "product", P::kClear, G::kNone},
        {kSizeDD, 0x775, "size", P::kClear, G::kNone},
        {kCurrencyDD, 0x775, "currency", P::kClear, G::kNone},
        {kTitle, 0x78D, "title", P::kClear, G::kUnlessGuarded},
        {kTitle, 0x768, nullptr, P::kClear, G::kNone},
        {kMaterialDD, 0x78D, nullptr, P::kClear, G::kNone},  // list edits are no choice
        {kHelp, 0x768, "help", P::kClear, G::kNone},
        {kLogOut, 0x768, "log out", P::kClear, G::kNone},
        {kLogIn, 0x768, "log in", P::kClear, G::kNone},
        {kAdd, 0x768, "add project", P::kClear, G::kNone},
        {kRemove, 0x768, "remove project", P::kClear, G::kNone},
        {kReplaceTemplate, 0x768, "replace template", P::kClear, G::kNone},
        {kOpenDocument, 0x768, "open document", P::kClear, G::kNone},
        {kLinkDocument, 0x768, "link document", P::kClear, G::kNone},
        {kWallArtHelp, 0x768, "wall-art help", P::kClear, G::kNone},
        {kUpload, 0x769, nullptr, P::kClear, G::kNone},  // only presses act on buttons
        {kPriceText, 0x768, nullptr, P::kClear, G::kNone},
    };
    // The lambda receives a row and its route. It checks the pending and guard columns and that
    // the route carries an action, and labels each failure with the row's name.
    testsupport::CheckRouteTable<O>(cases, [](const auto& c, const O::Route& r) {
        EXPECT_EQ(r.pending, c.pending) << c.name;
        EXPECT_EQ(r.guard, c.guard) << c.name;
        EXPECT_NE(r.action, nullptr) << c.name;
    });
    // Each (widget, message) has one row.
    const auto& routes = O::Routes();
    // Pairwise check over every route. Two routes clash when they share a widget and either share
    // the message or one of them has message 0, which this check treats as matching every message
    // of that widget. A message-0 route must therefore be the only route on its widget.
    for (size_t i = 0; i < routes.size(); ++i)
        for (size_t j = i + 1; j < routes.size(); ++j)
            EXPECT_FALSE(routes[i].widget == routes[j].widget &&
                         (routes[i].message == routes[j].message || routes[i].message == 0 || routes[j].message == 0))
                << routes[i].name << " / " << routes[j].name;
}

// --- The log-in loop -------------------------------------------------------------------------

// Each dialog ends one way: 'c' cancelled, 'r' refused by the service, 'y' logged in, 'x' no
// log-in could be made (the procedure told the user), '-' no dialog could be made.
TEST(LogInLoop, ShowsTheDialogUntilLoggedInCancelledOrSixTimes) {
    // Each case is a script of dialog outcomes, as explained above, with the expected dialog
    // count, log-in attempts and whether the cancel step ran.
    const struct {
        const char* outcomes;
        int shown;
        int logIns;
        bool cancelled;
    } cases[] = {
        {"y", 1, 1, false},
        {"c", 1, 0, true},
        {"rry", 3, 3, false},
        {"rc", 2, 1, true},
        {"rx", 2, 2, false},
        {"rrrrrrrrr", 6, 6, false},  // never more than six dialogs for one press
        {"-", 0, 0, false},
        {"r-", 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcomes);
        const std::string script = c.outcomes;
        size_t at = 0;
        char now = 0;
        int logIns = 0;
        bool cancelled = false;
        pgx::LogInLoopSteps steps;
        // Each showDialog call consumes the next outcome letter. Once the script runs out it acts
        // as '-', so a loop that asks for more dialogs than scripted sees a dialog that could not
        // be made instead of reading past the end.
        steps.showDialog = [&] {
            now = at < script.size() ? script[at++] : '-';
            return now != '-';
        };
        // Only a 'c' outcome reports no pending request, which is how a cancelled dialog looks to
        // the loop.
        steps.requestPending = [&] { return now != 'c'; };
        steps.cancelled = [&] { cancelled = true; };
        // Counts every log-in attempt. An 'x' outcome returns 1 as the failing result; every other
        // letter returns 0.
        steps.logIn = [&](std::string*) -> int32_t {
            ++logIns;
            return now == 'x' ? 1 : 0;
        };
        // Only 'y' leaves the user logged in after an attempt, so 'r' sends the loop round again.
        steps.loggedIn = [&] { return now == 'y'; };
        // RunLogInLoop returns the number of dialogs shown. Worked: "rx" shows two dialogs and
        // makes two log-ins, and the failed log-in on 'x' ends the loop. "r-" counts only the
        // first dialog, because the second could not be made. Nine 'r' letters stop at six.
        EXPECT_EQ(pgx::RunLogInLoop(steps), c.shown);
        EXPECT_EQ(logIns, c.logIns);
        EXPECT_EQ(cancelled, c.cancelled);
    }
}

// --- The dialog ------------------------------------------------------------------------------

class WallArtDialog : public ::testing::Test {
protected:
    // The order of these steps matters. Dialogs and resources come before the plug-in. The item
    // data maker is set before LoadBookData builds its manager. The data folder is copied before
    // the book data loads, so that the asserts after loading check against it.
    void SetUp() override {
        host::InstallDialogs(session);
        std::string err;
        // PGX_SOURCE_DIR and PGX_BINARY_DIR are build-time paths. An ASSERT failing in SetUp stops
        // the test before its body runs.
        ASSERT_TRUE(session.LoadResourceFolder(PGX_SOURCE_DIR "/resources/wallart", kPrefix, err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, kPrefix, "Panelcraft", PGX_BINARY_DIR "/plugins/libPanelcraft.so"));
        PGXBookData::SetItemDataMgrMaker(&MakeItemDataMgr, &DeleteItemDataMgr);
        support = home.LocalAppData() / "Panelcraft";
        fs::create_directories(support);
        // Copied recursively into the per-test home, so edits made by a test never reach the
        // source tree.
        fs::copy(fs::path(PGX_SOURCE_DIR) / "data" / "wallart", support / "Tolva Wall Art Data",
                 fs::copy_options::recursive);
        projectsFile = support / "Projects.xml";
        ASSERT_TRUE(standIn.Start());
        ASSERT_TRUE(standIn.WriteWallArtUrlOverrides(home.Desktop()));
        // The session's book data, found through the default IID. Later tests query its item data
        // manager for the sizes offered for each material.
        bookData = InterfacePtr<IPGXBookData>(GetExecutionContextSession(), UseDefaultIID());
        ASSERT_TRUE(bookData);
        bookData->LoadBookData();
        ASSERT_TRUE(bookData->GetIsBookDataValid());
        ASSERT_NE(bookData->GetWallArtItemDataMgr(), nullptr);
        // Cleared per test, so trace counts start from this test's own SetUp.
        gTrace.clear();
        O::SetTraceForTesting([](const std::string& s) { gTrace.push_back(s); });
    }
    // The hooks are removed before any dialog is closed, so neither fires while dialogs close.
    // This also clears the crash hook that AFailedSaveKeepsTheProjectAsTheFileHasIt leaves set
    // after its last case.
    void TearDown() override {
        O::SetTraceForTesting(nullptr);
        platform::SetCrashHook(nullptr);
        host::CloseAllDialogs(session);
        bookData.reset();
    }

    // Opens the project dialog through its controller and hands the new dialog to the book data in
    // the callback. Returns nullptr when no dialog opened, which every test asserts against.
    IDialog* Open() {
        return testsupport::OpenProjectDialog<PGXProjectDialogController>(
            session, kPrefix, [this](IDialog* d) { bookData->SetKVRNDialog(d); });
    }
    // Runs the steps through the session's scripted user. Any alert answers queued earlier are
    // consumed by alerts these steps raise.
    void Do(const std::vector<host::UserStep>& steps) { testsupport::RunDialogSteps(session, steps); }
    // Appends the answer to the user's queue. It must come before the Do whose step shows the
    // alert.
    void AnswerAlert(const std::string& button) { session.User().Append(host::steps::AnswerAlert(button)); }
    // The transcript lines tagged "alert". These include the lines for answers and closings as
    // well as the alerts that were shown.
    std::vector<std::string> Alerts() { return session.GetTranscript().Texts("alert"); }
    // The alerts shown (without the lines of their answers).
    size_t ShownAlerts() {
        // rfind(prefix, 0) == 0 is a starts-with test. A line counts only when it starts with
        // neither "answer" nor "closed".
        size_t n = 0;
        for (const auto& a : Alerts()) n += a.rfind("answer", 0) != 0 && a.rfind("closed", 0) != 0;
        return n;
    }
    IControlView* Widget(uint32 id) { return host::FindOpenWidget(session, WidgetID(id)); }
    std::string Text(uint32 id) { return testsupport::WidgetText(session, id); }
    int32 Choice(uint32 id) { return testsupport::WidgetChoice(session, id); }
    // Gives -1 when the widget is missing or has no string list, so a missing widget never matches
    // an expected count.
    int32 Entries(uint32 id) {
        InterfacePtr<IStringListControlData> l(Widget(id), host::kStringListControlDataIID);
        return l ? l->Length() : -1;
    }
    // False for a missing widget as well as a disabled one. The same holds for Visible below.
    bool Enabled(uint32 id) {
        IControlView* v = Widget(id);
        return v && v->IsEnabled();
    }
    bool Visible(uint32 id) {
        IControlView* v = Widget(id);
        return v && v->IsVisible();
    }
    std::string File() { return testsupport::ReadFile(projectsFile); }
    // The stored projects, in list order.
    std::vector<std::map<std::string, std::string>> Stored() {
        // A fresh ProjectManager reads the file from disk, so the result shows what was saved, not
        // what the dialog holds in memory.
        ProjectManager pm;
        pm.LoadProjectsFromFilePath(projectsFile.string(), false);
        std::vector<std::map<std::string, std::string>> out;
        for (int i = 0; i < pm.GetBookItemCount(); ++i) {
            // Each wall-art map is copied into a std::map, so tests can use operator[]. That
            // inserts "" for a missing key, so a missing field and an empty field compare alike.
            std::map<std::string, std::string> m(pm.GetNthBookItem(i)->GetWallArtMap().begin(),
                                                 pm.GetNthBookItem(i)->GetWallArtMap().end());
            out.push_back(m);
        }
        return out;
    }
    std::string Pref(const std::string& key) {
        // v starts empty, so a read that sets nothing returns "".
        std::string v;
        PGXFileUtils::GetDataFromPrefsFile(key, v);
        return v;
    }
    // The position of a material in the material list, from its shown name.
    std::string SizeAt(const std::string& material, size_t n) {
        const auto items = bookData->GetWallArtItemDataMgr()->GetItemsForMaterial(material);
        return n < items.size() ? items[n]->GetSizeCode() : "<none>";
    }
    void WriteProjects(const std::vector<std::map<std::string, std::string>>& records) {
        // Each record becomes a ProjectItem with a generated ProjectID (p0, p1, ...) and its keys
        // as WallArtData elements, with values inserted as written and no escaping. Call this
        // before Open, which reads the file.
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ProjectItems>\n";
        int n = 0;
        for (const auto& r : records) {
            xml += "<ProjectItem><ProjectData><ProjectID>p" + std::to_string(n++) +
                   "</ProjectID></ProjectData><WallArtData>";
            for (const auto& [k, v] : r) xml += "<" + k + ">" + v + "</" + k + ">";
            xml += "</WallArtData></ProjectItem>\n";
        }
        testsupport::WriteFile(projectsFile, xml + "</ProjectItems>\n");
    }

    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
    printservice::testing::StandIn standIn;
    fs::path support, projectsFile;
    InterfacePtr<IPGXBookData> bookData;
};

// One row per kind of project: which widgets the user can use.
TEST_F(WallArtDialog, ControlStatesFollowTheProjectsState) {
    // The records step through completeness: product only, then a material, then a size, then a
    // linked document, and last the same without a title.
    WriteProjects({
        {{"KVRNID", "k-new"}, {"Title", "New"}, {"ProductCode", "photo_print"}},
        {{"KVRNID", "k-mat"}, {"Title", "Material"}, {"ProductCode", "photo_print"}, {"MaterialCode", "acrylic_gloss"}},
        {{"KVRNID", "k-ready"},
         {"Title", "Ready"},
         {"ProductCode", "photo_print"},
         {"MaterialCode", "acrylic_gloss"},
         {"SizeCode", "portrait_8x10"}},
        {{"KVRNID", "k-doc"},
         {"Title", "Linked"},
         {"ProductCode", "photo_print"},
         {"MaterialCode", "acrylic_gloss"},
         {"SizeCode", "portrait_8x10"},
         {"INDDWallArtFilePath", "/art/Linked.indd"}},
        {{"KVRNID", "k-untitled"},
         {"ProductCode", "photo_print"},
         {"MaterialCode", "acrylic_gloss"},
         {"SizeCode", "portrait_8x10"},
         {"INDDWallArtFilePath", "/art/Untitled.indd"}},
    });
    ASSERT_NE(Open(), nullptr);
    struct Expect {
        const char* row;  // nullptr: no project selected
        bool details, size, create, createShown, pathShown, link, replace, open, hint, upload, price, remove;
    };
    // The no-selection row must come first: once a row has been selected, the loop has no step
    // that clears the selection again.
    const Expect rows[] = {
        // row            details size  create shown  path   link   replace open   hint   upload price  remove
        {nullptr, false, false, false, true, false, false, false, false, false, false, false, false},
        {"New", true, false, false, true, false, false, false, false, true, false, true, true},
        {"Material", true, true, false, true, false, false, false, false, true, false, true, true},
        {"Ready", true, true, true, true, false, true, false, false, false, false, true, true},
        {"Linked", true, true, false, false, true, true, true, true, false, true, true, true},
        {"Untitled wall art", true, true, false, false, true, true, true, true, false, false, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row ? r.row : "no project");
        // The fifth record has no Title, so its row is found by the name the tree shows for an
        // untitled project.
        if (r.row) Do({host::steps::SelectRow(kTree, r.row)});
        EXPECT_EQ(Enabled(kTitle), r.details);
        EXPECT_EQ(Enabled(kMaterialDD), r.details);
        EXPECT_EQ(Enabled(kProductDD), r.details);
        EXPECT_EQ(Enabled(kWallArtHelp), r.details);
        EXPECT_EQ(Enabled(kSizeDD), r.size);
        EXPECT_EQ(Enabled(kSizeCompanion), r.size);
        EXPECT_EQ(Enabled(kCreateTemplate), r.create);
        // The create button shows until a document is linked; after that, the path text takes its
        // place.
        EXPECT_EQ(Visible(kCreateTemplate), r.createShown);
        EXPECT_EQ(Visible(kDocPathText), r.pathShown);
        EXPECT_EQ(Enabled(kLinkDocument), r.link);
        EXPECT_EQ(Enabled(kReplaceTemplate), r.replace);
        EXPECT_EQ(Enabled(kOpenDocument), r.open);
        EXPECT_EQ(Enabled(kIncompleteHint), r.hint);
        EXPECT_EQ(Enabled(kUpload), r.upload);
        EXPECT_EQ(Enabled(kUploadLabel), r.upload);
        EXPECT_EQ(Enabled(kPriceText), r.price);
        EXPECT_EQ(Enabled(kCurrencyDD), r.price);
        EXPECT_EQ(Enabled(kRemove), r.remove);
        // Always there.
        EXPECT_TRUE(Enabled(kAdd));
        EXPECT_TRUE(Enabled(kFixedA) && Enabled(kFixedB) && Enabled(kOrderGroup));
    }
}

// A record with a document but without a size (as an older file may hold): the link stays, the
// project is shown as incomplete, and once its size is chosen it is a linked project again.
TEST_F(WallArtDialog, AnIncompleteProjectKeepsItsDocumentUntilItsSettingsAreComplete) {
    // No SizeCode but a document path, so the project counts as incomplete while it keeps its
    // link.
    WriteProjects({{{"KVRNID", "k-1"},
                    {"Title", "Old"},
                    {"ProductCode", "photo_print"},
                    {"MaterialCode", "acrylic_gloss"},
                    {"INDDWallArtFilePath", "/art/Old.indd"}}});
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::SelectRow(kTree, "Old")});
    EXPECT_FALSE(Enabled(kOpenDocument));
    EXPECT_TRUE(Enabled(kIncompleteHint));
    EXPECT_TRUE(Enabled(kSizeDD)) << "the size of an incomplete project can still be chosen";
    // Entry 1 is the first real size, so the stored code must be SizeAt(..., 0), and the path must
    // be kept in the same save.
    Do({host::steps::Choose(kSizeDD, "1")});
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at("SizeCode"), SizeAt("acrylic_gloss", 0));
    EXPECT_EQ(stored[0].at("INDDWallArtFilePath"), "/art/Old.indd");
    EXPECT_TRUE(Enabled(kOpenDocument));
    EXPECT_TRUE(Visible(kDocPathText));
}

TEST_F(WallArtDialog, FirstOpeningFillsTheListsAndSelectsNothing) {
    // Set before Open, because the dialog reads the currency preference when it opens.
    PGXFileUtils::SetDataInPrefsFile("CurrencyLocale", "EUR");
    ASSERT_NE(Open(), nullptr);
    // No projects file existed before this opening; the dialog creates it with no projects.
    EXPECT_TRUE(fs::exists(projectsFile));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Choice(kProductDD), 1);
    EXPECT_EQ(Choice(kMaterialDD), 0);
    // The placeholder and the four materials of "WallArtMaterialNames.txt".
    EXPECT_EQ(Entries(kMaterialDD), 5);
    // Only the placeholder, since no material is chosen yet.
    EXPECT_EQ(Entries(kSizeDD), 1);
    EXPECT_EQ(Choice(kCurrencyDD), 2);
    EXPECT_EQ(Text(kPriceText), Translated("0x184600kBookSettingsIncomplete"));
    EXPECT_EQ(Text(kLogInStatus), Translated("0x184600kNotLoggedInKey"));
    EXPECT_TRUE(Visible(kLogIn));
    EXPECT_FALSE(Visible(kLogOut));
}

TEST_F(WallArtDialog, CurrencyPreferenceOutsideTheListShowsUSD) {
    // Exact matching only: a code outside the list, the same code in lower case and an empty value
    // all select position 4. GetLocaleFromIndex maps that position to USD in a later test.
    for (const char* stored : {"JPY", "usd", ""}) {
        SCOPED_TRACE(stored);
        PGXFileUtils::SetDataInPrefsFile("CurrencyLocale", stored);
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Choice(kCurrencyDD), 4);
        // Closed after each case, so the next Open reads the preference again.
        host::CloseAllDialogs(session);
    }
}

// Adding, renaming, selecting and removing, with "Projects.xml" read after each step.
TEST_F(WallArtDialog, ProjectListChangesReachTheFileAtOnce) {
    ASSERT_NE(Open(), nullptr);
    // Add makes a photo_print project with an empty title, saves it and selects it, and the
    // selection preference is written at once.
    Do({host::steps::Press(kAdd)});
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["ProductCode"], "photo_print");
    EXPECT_EQ(stored[0]["Title"], "");
    const std::string first = stored[0]["KVRNID"];
    EXPECT_EQ(Pref("SelectedProjectGUID"), first) << "the new project is selected";
    EXPECT_TRUE(Enabled(kTitle));

    Do({host::steps::SetText(kTitle, "  Lake at dawn  ")});
    // No trimming is applied to the stored title.
    EXPECT_EQ(Stored()[0]["Title"], "  Lake at dawn  ") << "the title is stored as typed";

    // A title still being typed (no change message yet) is stored before the next project is made.
    InterfacePtr<ITextControlData> box(Widget(kTitle), host::kTextControlDataIID);
    // Sets the box directly instead of going through the step runner, so no title change has been
    // handled yet. The next Add must store this text before it makes the new project.
    box->SetString(PMString("Lake"), true, false);
    Do({host::steps::Press(kAdd)});
    stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["Title"], "Lake");
    // New projects go to index 0, so the earlier project moves to index 1.
    EXPECT_EQ(stored[0]["Title"], "") << "the new project comes first";
    EXPECT_EQ(Text(kTitle), "");
    const std::string second = stored[0]["KVRNID"];
    EXPECT_NE(second, first);

    // Too long after trimming: refused, the stored title comes back, the next upload press only
    // gives the title box its selection back.
    const std::string before = File();
    // A 41-character title stays 41 long after trimming, one over the limit. The queued "1"
    // answers the refusal alert.
    AnswerAlert("1");
    Do({host::steps::SetText(kTitle, " " + std::string(41, 'x') + " ")});
    EXPECT_EQ(File(), before);
    EXPECT_EQ(Text(kTitle), "");
    ASSERT_FALSE(Alerts().empty());
    // Selecting a row clears the pending state the refusal left behind and moves the preference to
    // that project's ID.
    Do({host::steps::SelectRow(kTree, "Lake")});  // selection clears the pending box
    EXPECT_EQ(Text(kTitle), "Lake");
    EXPECT_EQ(Pref("SelectedProjectGUID"), first);

    // "No" to the delete question changes nothing.
    AnswerAlert("2");
    Do({host::steps::Press(kRemove)});
    EXPECT_EQ(Stored().size(), 2u);
    EXPECT_EQ(Text(kTitle), "Lake");
    // "Yes" removes it; nothing is selected afterwards.
    AnswerAlert("1");
    Do({host::steps::Press(kRemove)});
    stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["KVRNID"], second);
    EXPECT_EQ(Text(kTitle), "");
    EXPECT_FALSE(Enabled(kRemove));
    EXPECT_FALSE(Enabled(kTitle));

    // Closing with a row selected remembers it; the next opening selects it again.
    Do({host::steps::SelectRowAt(kTree, 0)});
    Do({host::steps::CancelDialog()});
    EXPECT_EQ(Pref("SelectedProjectGUID"), second);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(Enabled(kTitle)) << "the remembered project is selected";
    Do({host::steps::CancelDialog()});
    // A remembered project that is gone selects nothing, and closing keeps the preference.
    PGXFileUtils::SetDataInPrefsFile("SelectedProjectGUID", "gone");
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(Enabled(kTitle));
    Do({host::steps::CancelDialog()});
    EXPECT_EQ(Pref("SelectedProjectGUID"), "gone");
}

// Control characters in a typed title are blanks in the title kept and shown; the 40-character
// rule reads the box as typed (trimmed of white space), so a control character other than white
// space counts even at an end.
TEST_F(WallArtDialog, ControlCharactersInATitleAreBlanksAndTheLengthRuleReadsTheBoxAsTyped) {
    // A case's kept value is the title expected after the step; an empty one means the title is
    // refused and "Lake" stays. Worked: "\t" plus forty x's plus "\n" trims to 40 characters, so
    // it is allowed and stored as 42 characters with blanks at the ends. "\x01" plus forty is not
    // trimmed, because \x01 is not white space, so it counts as 41 and is refused.
    const std::string forty(40, 'x');
    const struct {
        const char* name;
        std::string typed;
        std::string kept;  // "": refused, "Lake" stays
    } cases[] = {
        {"tab and line feed inside", "a\tb\nc", "a b c"},
        {"every control character", std::string("\x01\x1f\x7f\r\x0b\x0c", 6) + "z", "      z"},
        {"a tab and a line feed around 40", "\t" + forty + "\n", " " + forty + " "},
        {"U+0001 before 40", "\x01" + forty, ""},
        {"an emoji and a tab", "Sea\t\xF0\x9F\x8C\x8A", "Sea \xF0\x9F\x8C\x8A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case opens a fresh dialog and adds a project. Projects build up in the file across
        // cases, but the newest is always at index 0.
        ASSERT_NE(Open(), nullptr);
        Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "Lake")});
        const size_t alerts = ShownAlerts();
        if (c.kept.empty()) AnswerAlert("1");
        Do({host::steps::SetText(kTitle, c.typed)});
        const std::string kept = c.kept.empty() ? "Lake" : c.kept;
        EXPECT_EQ(Stored()[0]["Title"], kept);
        EXPECT_EQ(Text(kTitle), kept);
        // A refused case shows exactly one new alert; an accepted one shows none.
        EXPECT_EQ(ShownAlerts() - alerts, c.kept.empty() ? 1u : 0u);
        host::CloseAllDialogs(session);
    }
}

TEST_F(WallArtDialog, ARefusedTitleHoldsBackTheNextUploadPressOnly) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "Lake")});
    AnswerAlert("1");
    // Refused, leaving the pending state that the next upload press consumes, as in the upload
    // row's kHandBackFirst column.
    Do({host::steps::SetText(kTitle, std::string(41, 'x'))});
    gTrace.clear();
    // The upload button is disabled for this project; the route is driven as the host would.
    auto press = [&](uint32 id) {
        IControlView* v = Widget(id);
        InterfacePtr<ISubject> subject(v, host::kSubjectIID);
        ASSERT_TRUE(subject);
        InterfacePtr<IDialogController> c(host::FrontDialog(session), host::kDialogControllerIID);
        InterfacePtr<IObserver> obs(host::FrontDialog(session), host::kObserverIID);
        ASSERT_TRUE(obs);
        obs->Update(ClassID(0x768), subject.get(), PMIID(host::kRollOverButtonIID), nullptr);
    };
    // The first press after the refusal only hands control back to the title box, so no upload
    // trace appears; the second press runs the upload handler.
    press(kUpload);
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "handle upload"), 0);
    press(kUpload);
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "handle upload"), 1);
}

// The save that a change needs fails: the project stays as the file has it, and the user is told
// once a session which file could not be written.
TEST_F(WallArtDialog, AFailedSaveKeepsTheProjectAsTheFileHasIt) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "Lake")});
    const std::string before = File();
    // The hook matches the moment an aside copy of Projects.xml has been created. Saves made while
    // it is set fail at that point, as each case below expects.
    platform::SetCrashHook([](platform::CrashPoint p, const fs::path& target) {
        return p == platform::CrashPoint::AsideCreated && target.filename() == "Projects.xml";
    });
    std::string notSaved = Translated("0x184600kProjectsFileNotSaved");
    // The message is cut at its "^1" placeholder and the file's path appended, so the match needs
    // the path right after that text. If "^1" is absent, find gives npos and the whole text is
    // kept.
    notSaved = notSaved.substr(0, notSaved.find("^1")) + (support / "Projects.xml").string();
    size_t told = 0;
    const struct {
        const char* what;
        std::function<void()> step;
    } cases[] = {
        {"title", [&] { Do({host::steps::SetText(kTitle, "Sea")}); }},
        {"material", [&] { Do({host::steps::Choose(kMaterialDD, "1")}); }},
        {"add", [&] { Do({host::steps::Press(kAdd)}); }},
        {"remove",
         [&] {
             AnswerAlert("1");
             Do({host::steps::Press(kRemove)});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t alerts = Alerts().size();
        // An answer is queued only until the failure has been reported; later failures must show
        // no alert.
        if (told == 0) AnswerAlert("1");
        c.step();
        // Removed so that the save below succeeds. It writes the dialog's in-memory projects, so
        // any change the failed step kept in memory would show up in the file.
        platform::SetCrashHook(nullptr);
        // Whatever the dialog holds now is what the next save writes: it must be the old state.
        if (InterfacePtr<ITreeViewController> ctl(Widget(kTree), host::kTreeViewControllerIID); ctl) {
            ProjectManager* pm = PGXOpenDialogProjects();
            ASSERT_NE(pm, nullptr);
            ASSERT_EQ(pm->SaveProjectsFile(), 0);
        }
        // Deletes the aside files the stopped writes left behind: any name containing
        // "Projects.xml" except the file itself.
        for (const auto& f : fs::directory_iterator(support))
            if (f.path().filename().string().find("Projects.xml") != std::string::npos &&
                f.path().filename() != "Projects.xml")
                fs::remove(f.path());  // what the stopped write left aside
        EXPECT_EQ(File(), before);
        const auto texts = Alerts();
        // told adds up over all cases, so it must reach 1 at the first case and never grow
        // afterwards.
        for (size_t i = alerts; i < texts.size(); ++i) told += texts[i].find(notSaved) != std::string::npos;
        EXPECT_EQ(told, 1u) << "told at the first failed save, and only then";
        // The hook is set again for the next case; TearDown clears it after the last one.
        platform::SetCrashHook([](platform::CrashPoint p, const fs::path& target) {
            return p == platform::CrashPoint::AsideCreated && target.filename() == "Projects.xml";
        });
    }
}

// Material and size with the stand-in's prices; the currency is the user's, not the project's.
TEST_F(WallArtDialog, ProductSettingsAreStoredAndPricedFromTheService) {
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, "Lake")});
    EXPECT_EQ(Text(kPriceText), Translated("0x184600kBookSettingsIncomplete"));

    // Entry 0 is the placeholder, so entry 1 is the first material. Only the material is saved;
    // the size stays empty.
    Do({host::steps::Choose(kMaterialDD, "1")});  // acrylic, first in the material file
    auto stored = Stored();
    EXPECT_EQ(stored[0]["MaterialCode"], "acrylic_gloss");
    EXPECT_EQ(stored[0]["SizeCode"], "");
    EXPECT_TRUE(Enabled(kSizeDD));
    // The size list holds its placeholder plus one entry for each item the manager lists for
    // acrylic_gloss.
    EXPECT_EQ(Entries(kSizeDD), 1 + static_cast<int32>(bookData->GetWallArtItemDataMgr()->GetItemsForMaterial("acrylic_gloss").size()));
    EXPECT_EQ(Text(kPriceText), Translated("0x184600kBookSettingsIncomplete"));

    const std::string size = SizeAt("acrylic_gloss", 0);
    Do({host::steps::Choose(kSizeDD, "1")});
    stored = Stored();
    EXPECT_EQ(stored[0]["SizeCode"], size);
    // rfind(x, 0) == 0 is a starts-with test, because the shown price has a suffix after the
    // catalogue text.
    EXPECT_EQ(Text(kPriceText).rfind(StandInPrice("acrylic_gloss", size, "USD"), 0), 0u) << Text(kPriceText);
    EXPECT_TRUE(Enabled(kCreateTemplate));

    // The currency: a preference; the price follows, the projects file does not change.
    const std::string file = File();
    // Entry 2 is EUR. Only the preference changes; the projects file must keep its exact bytes.
    Do({host::steps::Choose(kCurrencyDD, "2")});
    EXPECT_EQ(Pref("CurrencyLocale"), "EUR");
    EXPECT_EQ(Text(kPriceText).rfind(StandInPrice("acrylic_gloss", size, "EUR"), 0), 0u) << Text(kPriceText);
    EXPECT_EQ(File(), file);

    // Another material that offers the size keeps it; metal does not come in every size.
    Do({host::steps::Choose(kMaterialDD, "4")});  // canvas: every size
    stored = Stored();
    EXPECT_EQ(stored[0]["MaterialCode"], "canvas_matte");
    EXPECT_EQ(stored[0]["SizeCode"], size);
    EXPECT_EQ(Text(kPriceText).rfind(StandInPrice("canvas_matte", size, "EUR"), 0), 0u) << Text(kPriceText);

    // A size metal is not made in: choosing metal empties the size, in the same write.
    const auto canvas = bookData->GetWallArtItemDataMgr()->GetItemsForMaterial("canvas_matte");
    size_t big = 0;
    while (big < canvas.size() && canvas[big]->GetSizeCode() != "portrait_24x36") ++big;
    ASSERT_LT(big, canvas.size());
    Do({host::steps::Choose(kSizeDD, std::to_string(big + 1))});
    ASSERT_EQ(Stored()[0]["SizeCode"], "portrait_24x36");
    // Metal has no portrait_24x36, so the material and the emptied size reach the file in one
    // save, and the size list falls back to its placeholder.
    Do({host::steps::Choose(kMaterialDD, "2")});  // metal, glossy
    stored = Stored();
    EXPECT_EQ(stored[0]["MaterialCode"], "metal_gloss");
    EXPECT_EQ(stored[0]["SizeCode"], "");
    EXPECT_EQ(Choice(kSizeDD), 0);
    EXPECT_EQ(Text(kPriceText), Translated("0x184600kBookSettingsIncomplete"));
    EXPECT_FALSE(Enabled(kCreateTemplate));

    // The material placeholder empties both.
    Do({host::steps::Choose(kSizeDD, "1"), host::steps::Choose(kMaterialDD, "0")});
    stored = Stored();
    EXPECT_EQ(stored[0]["MaterialCode"], "");
    EXPECT_EQ(stored[0]["SizeCode"], "");
    EXPECT_FALSE(Enabled(kSizeDD));

    // Changing the currency with no project selected (the list is disabled then; a change made
    // by the program) stores it and leaves the price empty.
    Do({host::steps::Press(kAdd)});
    AnswerAlert("1");
    Do({host::steps::Press(kRemove)});
    ASSERT_FALSE(Enabled(kCurrencyDD));
    InterfacePtr<IDropDownListController> currency(Widget(kCurrencyDD), host::kDropDownListControllerIID);
    // Selected through the controller because the list is disabled. Entry 3 stores GBP, and the
    // price text is emptied instead of showing the incomplete text.
    currency->Select(3, true, true);
    EXPECT_EQ(Pref("CurrencyLocale"), "GBP");
    EXPECT_EQ(Text(kPriceText), "");
}

TEST_F(WallArtDialog, ALinkedProjectsMaterialAndSizeSnapBack) {
    WriteProjects({{{"KVRNID", "k-1"},
                    {"Title", "Linked"},
                    {"ProductCode", "photo_print"},
                    {"MaterialCode", "acrylic_gloss"},
                    {"SizeCode", "portrait_8x10"},
                    {"INDDWallArtFilePath", "/art/Linked.indd"}}});
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::SelectRow(kTree, "Linked")});
    const std::string file = File();
    // The choices as loaded, kept so each refused change can be compared against them.
    const int32 size = Choice(kSizeDD);
    const int32 material = Choice(kMaterialDD);
    ASSERT_GT(size, 0);
    ASSERT_EQ(material, 1);
    const std::string price = Text(kPriceText);
    const size_t alertsBefore = ShownAlerts();
    AnswerAlert("1");
    // Picks whichever of entries 1 and 2 differs from the current size, so the choice is always a
    // real change. Each refused change consumes one queued "1" answer.
    Do({host::steps::Choose(kSizeDD, size == 1 ? "2" : "1")});
    EXPECT_EQ(Choice(kSizeDD), size);
    AnswerAlert("1");
    Do({host::steps::Choose(kMaterialDD, "4")});
    EXPECT_EQ(Choice(kMaterialDD), material);
    EXPECT_EQ(Choice(kSizeDD), size);
    EXPECT_EQ(File(), file);
    EXPECT_EQ(Text(kPriceText), price);
    EXPECT_EQ(ShownAlerts(), alertsBefore + 2) << "one can't-change alert for each refused choice";
}

// A stored code the service no longer offers, and a list position beyond the tables, read as
// the placeholder: nothing outside the lists is read.
TEST_F(WallArtDialog, StaleCodesAndPositionsReadAsThePlaceholder) {
    // "marble" is not in the material list, so the material reads as the placeholder. Because the
    // size list follows the material, the stored size reads as placeholder 0 as well.
    WriteProjects({{{"KVRNID", "k-1"},
                    {"Title", "Gone"},
                    {"ProductCode", "photo_print"},
                    {"MaterialCode", "marble"},
                    {"SizeCode", "portrait_8x10"}}});
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::SelectRow(kTree, "Gone")});
    EXPECT_EQ(Choice(kMaterialDD), 0);
    EXPECT_EQ(Choice(kSizeDD), 0);

    InterfacePtr<IDialogController> c(host::FrontDialog(session), host::kDialogControllerIID);
    // The front dialog's controller cast to the concrete class, so its position lookups can be
    // called directly.
    auto* controller = static_cast<PGXProjectDialogController*>(c.get());
    ASSERT_NE(controller, nullptr);
    // Out-of-range positions on both sides give "", while position 4 gives USD.
    for (int32 position : {-1, 5, 99}) EXPECT_EQ(controller->GetLocaleFromIndex(position), "") << position;
    EXPECT_EQ(controller->GetLocaleFromIndex(4), "USD");
    // A material list that holds more entries than the table (as a list changed under it).
    InterfacePtr<IStringListControlData> list(Widget(kMaterialDD), host::kStringListControlDataIID);
    InterfacePtr<IDropDownListController> dd(Widget(kMaterialDD), host::kDropDownListControllerIID);
    // An entry beyond the table; selecting it must not read past the table.
    list->AddString(PMString("Extra"), IStringListControlData::kEnd, true, false);
    dd->Select(list->Length() - 1, true, false);
    // Both outputs start as "x", so the checks show that the call wrote "" into them. The other
    // outputs are passed as nullptr.
    std::string material = "x", size = "x";
    EXPECT_EQ(controller->GetMatAndSizeDropDownSettings(&material, nullptr, &size, nullptr), 0);
    EXPECT_EQ(material, "");
    EXPECT_EQ(size, "");
    // Recomputes the price from that out-of-table choice, which reads as incomplete settings.
    controller->SetPriceText();
    EXPECT_EQ(Text(kPriceText), Translated("0x184600kBookSettingsIncomplete"));
}

TEST_F(WallArtDialog, HelpButtonsOpenTheirPageOrSayWhyNot) {
    std::vector<std::string> opened;
    bool opens = true;
    // Every open request is recorded and answered with opens. The previous opener is restored at
    // the end.
    const platform::Opener previous = platform::SetOpener([&](const std::string&, const std::string& target) {
        opened.push_back(target);
        return opens;
    });
    ASSERT_NE(Open(), nullptr);
    Do({host::steps::Press(kAdd)});
    const std::string helpError = Translated("0x184600kPGXAnInternalErrorOccurredGettingHelp");
    const struct {
        uint32 button;
        bool opens;
        size_t openedPages;
        bool alert;
    } cases[] = {
        {kHelp, true, 0, true},          // no page (no feed, no link): said so
        {kWallArtHelp, true, 0, false},  // no wall-art page: nothing happens
    };
    for (const auto& c : cases) {
        // &c - cases gives the row's index as the trace label.
        SCOPED_TRACE(std::to_string(&c - cases));
        opened.clear();
        opens = c.opens;
        const size_t alerts = ShownAlerts();
        if (c.alert) AnswerAlert("1");
        Do({host::steps::Press(c.button)});
        EXPECT_EQ(opened.size(), c.openedPages);
        EXPECT_EQ(ShownAlerts(), alerts + (c.alert ? 1 : 0));
        if (c.alert) {
            // The last transcript line is the answer, so the alert's own text is the line before
            // it.
            EXPECT_NE(Alerts()[Alerts().size() - 2].find(helpError), std::string::npos) << Alerts().back();
        }
    }
    platform::SetOpener(previous);
}

// The log-in button: the log-in dialog until logged in, cancelled, or six refusals.
TEST_F(WallArtDialog, TheLogInButtonAsksAgainAfterARefusalAtMostSixTimes) {
    // The procedure lambda captures nothing, so the state it shares with the test lives in
    // function statics, and calls and accept are reset for each case.
    static int calls = 0;
    static bool accept = false;
    static IPGXBookData* data = nullptr;
    data = bookData.get();
    // Reads what the dialog stored, then logs in only when accept is set and the password is
    // "right". Otherwise it reports "Wrong password" through the message and the book data. It
    // returns 0 in every case.
    O::SetLogInProcedure([](std::string* message) -> int32 {
        ++calls;
        std::string user, password, id;
        bool pending = false, remember = false;
        data->GetLogInInfo(user, password, id, pending, remember);
        if (accept && password == "right") {
            data->SetLoggedIn(user, "session-2");
        } else {
            if (message) *message = "Wrong password";
            data->SetLogInErrorMessage("Wrong password");
        }
        return 0;
    });
    ASSERT_NE(Open(), nullptr);
    const uint32 user = testsupport::LogInDialogWidgets(kPrefix).user,
                 password = testsupport::LogInDialogWidgets(kPrefix).password;
    // Counts dialog transcript lines that open the log-in dialog's view, measured as a difference
    // from the count before each case.
    auto dialogsShown = [&] {
        size_t n = 0;
        for (const auto& d : session.GetTranscript().Texts("dialog")) n += d.find("open VIEW 4800") != std::string::npos;
        return n;
    };
    const struct {
        const char* name;
        int refusals;       // dialogs answered with a wrong password
        bool thenRight;     // then one with the right one
        bool cancelAtEnd;   // or the user cancels
        size_t dialogs;
        int logIns;
        bool loggedIn;
    } cases[] = {
        {"right at once", 0, true, false, 1, 1, true},
        {"two refusals, then right", 2, true, false, 3, 3, true},
        {"refused, then cancelled", 1, false, true, 2, 1, false},
        {"refused again and again", 8, false, false, 6, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Logged out first, so each case starts from no session.
        bookData->LogOut();
        calls = 0;
        accept = c.thenRight;
        const size_t before = dialogsShown();
        // One refused dialog per iteration: user, wrong password, then the press that submits it.
        // With eight refusals the loop stops at six dialogs, leaving two dialogs' worth of steps
        // unused.
        for (int i = 0; i < c.refusals; ++i)
            for (auto& st : {host::steps::SetText(user, "ada"), host::steps::SetText(password, "wrong"),
                             host::steps::Press(1538)})
                session.User().Append(st);
        if (c.thenRight)
            for (auto& st : {host::steps::SetText(user, "ada"), host::steps::SetText(password, "right"),
                             host::steps::Press(1538)})
                session.User().Append(st);
        if (c.cancelAtEnd) session.User().Append(host::steps::CancelDialog());
        Do({host::steps::Press(kLogIn)});
        EXPECT_EQ(dialogsShown() - before, c.dialogs);
        EXPECT_EQ(calls, c.logIns);
        std::string u, p, id;
        bool pending = false, remember = false;
        bookData->GetLogInInfo(u, p, id, pending, remember);
        // Logged in exactly when the book data holds a session ID.
        EXPECT_EQ(!id.empty(), c.loggedIn);
        EXPECT_EQ(Visible(kLogOut), c.loggedIn);
        EXPECT_EQ(Visible(kLogIn), !c.loggedIn);
        if (c.cancelAtEnd) {
            EXPECT_EQ(bookData->GetLogInErrorMessage(), "") << "a cancel forgets the refusal";
        }
        // Drops any steps left over, so they cannot leak into the next case's dialogs.
        session.User().SetSteps({});
        if (c.loggedIn) {
            // A logged-in case logs out with "yes", so the next case starts from the logged-out
            // view.
            AnswerAlert("1");
            Do({host::steps::Press(kLogOut)});
        }
    }
    // Removes the procedure, so later tests do not call into this test's statics.
    O::SetLogInProcedure(nullptr);
}

TEST_F(WallArtDialog, LogOutAsksFirst) {
    // Set before Open, so the dialog shows the user in its status line when it opens.
    bookData->SetLoggedIn("ada", "session-1");
    ASSERT_NE(Open(), nullptr);
    EXPECT_NE(Text(kLogInStatus).find("ada"), std::string::npos) << Text(kLogInStatus);
    EXPECT_FALSE(Visible(kLogIn));
    AnswerAlert("2");  // no
    Do({host::steps::Press(kLogOut)});
    std::string user, password, id;
    bool pending = false, remember = false;
    bookData->GetLogInInfo(user, password, id, pending, remember);
    // "No" keeps the session.
    EXPECT_EQ(id, "session-1");
    AnswerAlert("1");  // yes
    Do({host::steps::Press(kLogOut)});
    bookData->GetLogInInfo(user, password, id, pending, remember);
    EXPECT_EQ(id, "");
    EXPECT_EQ(Text(kLogInStatus), Translated("0x184600kNotLoggedInKey"));
    EXPECT_TRUE(Visible(kLogIn));
    EXPECT_FALSE(Visible(kLogOut));
}

}  // namespace
