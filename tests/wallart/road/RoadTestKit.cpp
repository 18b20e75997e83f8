/*
 * Sets up the road tests. The wall-art dialogs and plug-in are registered with the host session,
 * and the standIn print service is started with its clock tied to the fixture's advance counter.
 * The data folder is copied and its scripts are signed. The catalogue and the session data are
 * pointed at standIn, and a road is installed whose uploads run against it and record events,
 * alerts, opened pages and progress bars. Reset returns shared state to a clean start between
 * cases, and TearDown restores the previous road and the default catalogue sources.
 */
#include "RoadTestKit.h"


#include "shared/service/PGXServiceEnv.h"
#include "shared/service/PGXUploadProgress.h"
#include "support/DialogDriver.h"
#include "support/PlugInLog.h"
#include "support/PngFile.h"
#include "wallart/foundation/PGXActionComponent.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/products/PGXBooksTreeView.h"
#include "wallart/products/PGXProjectDialogController.h"
#include "wallart/service/PGXWallArtUpload.h"

namespace roadtest {
namespace {

// The resource folder, the plug-in and every factory below are registered under this prefix, each
// interface at its own fixed offset from it.
constexpr uint32 kPrefix = 0x184600;
InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<PGXBooksTreeViewAdapter> gAdapter(kPrefix + 0x16);
InterfaceFactory<PGXBooksTVWidgetMgr> gWidgetMgr(kPrefix + 0x17);
InterfaceFactory<PGXProjectDialogController> gController(kPrefix + 0x18);
InterfaceFactory<PGXProjectDialogObserver> gObserver(kPrefix + 0x19);
InterfaceFactory<PGXAlertDialogController> gAlertController(kPrefix + 0x21);
InterfaceFactory<PGXAlertDialogObserver> gAlertObserver(kPrefix + 0x22);
InterfaceFactory<PGXAlertDialogData> gAlertData(kPrefix + 0x23);

// Passed to PGXBookData so that it makes and deletes its item-data manager through these two
// functions.
KVRNWallArtItemDataMgr* MakeMgr(const std::string& type) { return new KVRNWallArtItemDataMgr(type); }
void DeleteMgr(KVRNWallArtItemDataMgr* mgr) { delete mgr; }

// A progress bar that reports cancelled only when its creation index equals the cancel index. With
// cancelBar at 1, the second bar made during an upload cancels, and with -1 none does.
class Bar : public PGXProgressBar {
public:
    Bar(int index, int cancel) : fIndex(index), fCancel(cancel) {}
    void SetPosition(int32) override {}
    bool WasCancelled(bool) override { return fIndex == fCancel; }
    void Abort() override {}

private:
    int fIndex, fCancel;
};

}  // namespace

void RoadTest::SetUp() {
    host::InstallDialogs(session);
    std::string err;
    ASSERT_TRUE(session.LoadResourceFolder(PGX_SOURCE_DIR "/resources/wallart", kPrefix, err)) << err;
    ASSERT_TRUE(session.AddPlugIn(&plugIn, kPrefix, "Panelcraft", PGX_BINARY_DIR "/plugins/libPanelcraft.so"));
    ASSERT_TRUE(standIn.Start());
    {
        auto settings = printservice::GetBookServiceSettings(standIn.Service());
        // The service clock is wall time plus advance, the same sum env.now uses below, so skipped
        // time moves both sides together.
        settings.clock = [this] { return static_cast<int64_t>(std::time(nullptr)) + advance.load(); };
        printservice::SetBookServiceSettings(standIn.Service(), settings);
    }
    {
        auto& st = printservice::BookService(standIn.Service());
        std::lock_guard<std::mutex> lock(st.mutex);
        // Adds kSession, the id that LogIn sets, to the service's sessions under its own lock.
        st.sessions.insert(kSession);
    }
    ASSERT_TRUE(signer.Load(PGX_STANDIN_SIGNING_KEY_FILE));
    IDFile folder;
    // A status of 0 means the support folder was found.
    ASSERT_EQ(PGXFileUtils::GetPGXSupportFolder(&folder, nullptr), 0);
    support = folder.GetPath();
    data = support / "Tolva Wall Art Data";
    fs::create_directories(support);
    fs::copy(fs::path(PGX_SOURCE_DIR) / "data" / "wallart", data, fs::copy_options::recursive);
    // Runs after the copy so the freshly signed scripts and their companions replace the copied
    // ones.
    SignScripts();
    projectsFile = support / "Projects.xml";
    docs = home.Root() / "Documents";
    fs::create_directories(docs);
    host::ScriptArgs::Instance().Reset();
    host::DocumentList::GetAppDocumentList()->CloseAll();

    // The catalogue is the stand-in's, read without the network.
    KVRNWallArtItemDataMgr::Sources sources;
    // Catalogue addresses are fixed here, and get answers from built-in JSON without the network:
    // dimensions for any address containing "/sizes", and prices in USD for any other. The decimal
    // point is "." and the cannot-connect alert does nothing.
    sources.urls = [](std::string& dims, std::string& prices) {
        dims = "https://127.0.0.1:9/printableProduct/sizes";
        prices = "https://127.0.0.1:9/api/v2/printable_product_prices";
        return true;
    };
    sources.get = [](const std::string& url, int32) {
        return url.find("/sizes") != std::string::npos ? printservice::wallart::DimensionsJSON()
                                                       : printservice::wallart::PricesJSON("USD");
    };
    sources.decimalPoint = [] { return std::string("."); };
    sources.cantConnectAlert = [] {};
    KVRNWallArtItemDataMgr::SetSources(sources);
    PGXBookData::SetItemDataMgrMaker(&MakeMgr, &DeleteMgr);

    // The session data reads the service's addresses from the override file when it is made.
    ASSERT_TRUE(standIn.WriteWallArtUrlOverrides(home.Desktop()));
    // Made only after the override file is written, because the session data reads its addresses
    // when it is constructed.
    InterfacePtr<IPGXBookData> data(GetExecutionContextSession(), UseDefaultIID());
    ASSERT_TRUE(data);
    bookData = data.get();
    bookData->LoadBookData();
    ASSERT_TRUE(bookData->GetIsBookDataValid());

    // The road: events recorded, the upload against the stand-in with progress bars the test
    // can cancel and the browser recorded.
    PGXWallArtRoad road;
    // Each event becomes one line, for example name "upload" with fields {"n","2"} becomes "upload
    // n=2". It is appended under mutex, which Reset also takes to clear the list.
    road.event = [this](const std::string& name, const PGXEventFields& fields) {
        std::string e = name;
        for (const auto& [k, v] : fields) e += " " + k + "=" + v;
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    };
    road.upload = [this](const PGXWallArtUploadRequest& r, PGXUploadOutcome& outcome) {
        PGXServiceEnv env = PGXMakeWallArtServiceEnv();
        env.translate = [](const std::string& key) { return key; };
        env.caFile = [this] { return standIn.CaFile(); };
        env.debugProxy = [] { return std::string(); };
        // The uploader's pauses move a clock of its own (the stand-in keeps the same time), so
        // waits and retry windows pass at once.
        env.now = [this] { return static_cast<int64_t>(std::time(nullptr)) + advance.load(); };
        // Rounds milliseconds up to whole seconds: 1500 ms adds 2, 1 ms adds 1 and 0 ms adds
        // nothing.
        env.sleepMs = [this](int64_t ms) { advance += (ms + 999) / 1000; };
        env.alert = [this](const std::string& name) { uploadAlerts.push_back(name); };
        env.uploadSuccessful = [this](PGXUploadSuccess, const std::string&) {
            uploadAlerts.push_back("DoUploadSuccessfulAlert");
        };
        env.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        // The counter is local to each upload call, so bar numbering restarts at 0 for every
        // upload that cancelBar refers to.
        int bars = 0;
        env.progress = [this, &bars](const std::string&, const std::string&) -> std::unique_ptr<PGXProgressBar> {
            return std::make_unique<Bar>(bars++, cancelBar);
        };
        // Passes upload events to whichever road is current, which while this road is installed is
        // the event recorder above.
        env.event = [this](const std::string& name, const std::vector<std::pair<std::string, std::string>>& f) {
            PGXGetWallArtRoad().event(name, f);
        };
        return PGXUploadWallArtFiles(env, r.sessionID, r.jpegFile, r.reportFile,
                                     {r.projectID, r.materialCode, r.sizeCode, r.title}, &outcome);
    };
    // Keeps the road that was installed before so that TearDown can put it back.
    previousRoad = PGXSetWallArtRoad(std::move(road));
}

// Rewrites both scripts from the source tree and writes beside each a companion "_unlock" file
// made by signer from those exact bytes. Reset calls this again so a case that changed a script or
// its companion leaves no trace.
void RoadTest::SignScripts() {
    for (const char* script : {"scrvrn.jsx", "scromnivrn.jsx"}) {
        const std::string bytes = testsupport::ReadFile(fs::path(PGX_SOURCE_DIR) / "data" / "wallart" / script);
        testsupport::WriteFile(data / script, bytes);
        testsupport::WriteFile(data / (std::string(script) + "_unlock"), signer.CompanionFor(bytes));
    }
}

// The mount stays in readOnly until Reset or TearDown drops it. The result tells whether it was
// made, and why gets the reason when it was not.
bool RoadTest::MakeReadOnly(const fs::path& folder, std::string& why) {
    readOnly = std::make_unique<testsupport::ReadOnlyMount>(folder);
    why = readOnly->Why();
    return readOnly->Made();
}

void RoadTest::Reset() {
    readOnly.reset();
    host::CloseAllDialogs(session);
    host::DocumentList::GetAppDocumentList()->CloseAll();
    host::ScriptArgs::Instance().Reset();
    SignScripts();
    // Removing Projects.xml makes the next case start with no projects.
    fs::remove(projectsFile);
    PGXFileUtils::DeleteTempItemsFolder();  // as each start does: no chunks of a case before
    fs::remove_all(docs);
    fs::create_directories(docs);
    standIn.Service().ClearMisbehaviour();
    // Puts standIn back to default settings and no misbehaviour, then empties its recorded wire
    // lines and received pieces under its lock.
    printservice::SetWallArtServiceSettings(standIn.Service(), printservice::WallArtServiceSettings{});
    {
        auto& st = printservice::WallArtService(standIn.Service());
        std::lock_guard<std::mutex> lock(st.mutex);
        st.wire.clear();
        st.pieces.clear();
    }
    // Logs out so that each case starts logged out unless it calls LogIn.
    bookData->LogOut();
    // The lock is held across the clears because the event recorder appends under the same mutex.
    std::lock_guard<std::mutex> lock(mutex);
    events.clear();
    opened.clear();
    uploadAlerts.clear();
    // A value of -1 matches no bar index, so no upload is cancelled.
    cancelBar = -1;
}

void RoadTest::TearDown() {
    readOnly.reset();
    host::CloseAllDialogs(session);
    host::DocumentList::GetAppDocumentList()->CloseAll();
    host::ScriptArgs::Instance().Reset();
    // Restores the previous road and the default catalogue sources so that later tests do not
    // reach standIn.
    PGXSetWallArtRoad(std::move(previousRoad));
    KVRNWallArtItemDataMgr::SetSources(KVRNWallArtItemDataMgr::DefaultSources());
}

// Creates the project dialog from the plug-in's resources and hands it to the session data before
// opening it.
void RoadTest::Open() {
    InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
    IDialog* dialog = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), kPrefix, kViewRsrcType, 4900), 2);
    ASSERT_NE(dialog, nullptr);
    bookData->SetKVRNDialog(dialog);
    dialog->Open();
}

// Runs the steps in order. The first failing step ends Do through ASSERT_TRUE and prints the whole
// transcript and log to help find the cause.
void RoadTest::Do(std::vector<host::UserStep> steps) {
    for (const auto& s : steps) {
        std::string err;
        ASSERT_TRUE(host::RunDialogStep(session, s, err)) << s.kind << ": " << err << "\n" << [&] {
            std::string all;
            for (const auto& e : session.GetTranscript().Events()) all += e.kind + ": " + e.text + "\n";
            for (const auto& l : Log()) all += "log: " + l + "\n";
            return all;
        }();
    }
}

void RoadTest::AddProject(const std::string& title) {
    // Adds a project through the dialog, names it, then picks a material and the size entry "1".
    Do({host::steps::Press(kvrndlg::kAdd), host::steps::SetText(kvrndlg::kTitle, title),
        host::steps::Choose(kvrndlg::kMaterialDD, "Acrylic, glossy"), host::steps::Choose(kvrndlg::kSizeDD, "1")});
}

// Reads Projects.xml afresh and finds the catalogue size for the first project's material and size
// codes. A static empty size is returned when there is no project or no match, so the reference
// stays valid.
const printservice::WallArtSize& RoadTest::FirstSize() {
    static printservice::WallArtSize none;
    ProjectManager pm;
    pm.LoadProjectsFromFilePath(projectsFile.string(), false);
    const WallArtItem* item = pm.GetBookItemCount() > 0 ? pm.GetNthBookItem(0) : nullptr;
    if (!item) return none;
    const printservice::WallArtSize* size = printservice::wallart::FindSize(item->GetMaterialCode(), item->GetSizeCode());
    return size ? *size : none;
}

std::string RoadTest::StoredPath(int n) {
    ProjectManager pm;
    pm.LoadProjectsFromFilePath(projectsFile.string(), false);
    WallArtItem* item = pm.GetNthBookItem(n);
    return item ? item->GetINDDWallArtFilePath() : "<none>";
}

std::string RoadTest::Text(uint32 widget) {
    return testsupport::WidgetText(session, widget);
}

std::vector<std::string> RoadTest::Log() {
    return testsupport::LogFileMessages(testsupport::PlugInLogFile(support, "Panelcraft"));
}

// Sets the logged-in state directly with kSession, skipping the log-in request.
void RoadTest::LogIn() { bookData->SetLoggedIn("reader@tolva.test", kSession); }

// Returns a copy of the wire lines taken under the service's lock.
std::vector<std::string> RoadTest::Wire() {
    auto& st = printservice::WallArtService(standIn.Service());
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.wire;
}

// Saves a one-page document with equal bleed on each side and a "Photo" frame that reaches the
// bleed on all sides. With ppi above 0, a PNG sized for that resolution is placed in the frame.
// For example, width 576 pt, bleed 9 and ppi 300 give (576 + 18) * 300 / 72 = 2475 pixels across.
fs::path RoadTest::PrintFile(const std::string& name, double width, double height, double bleed, int ppi) {
    auto doc = host::Document::MakeNew(width, height, 1);
    doc->SetBleed({bleed, bleed, bleed, bleed});
    host::PageItem photo;
    photo.name = "Photo";
    photo.bounds = {-bleed, -bleed, height + bleed, width + bleed};
    if (ppi > 0) {
        // Adding 0.5 before the cast rounds to the nearest pixel instead of truncating.
        const int w = static_cast<int>((width + 2 * bleed) * ppi / 72 + 0.5);
        const int h = static_cast<int>((height + 2 * bleed) * ppi / 72 + 0.5);
        const fs::path png = docs / (name + ".png");
        testsupport::WritePng(png, w, h);
        photo.image = png.string();
        photo.imageWidth = w;
        photo.imageHeight = h;
    }
    doc->Pages()[0].items = {photo};
    const fs::path file = docs / name;
    doc->SetFile(IDFile(file));
    EXPECT_TRUE(doc->Save());
    return file;
}

}  // namespace roadtest
