/*
 * Sets up and tears down the shared dialog test session, and reads back what the front alert
 * shows. SetUp installs the host's dialogs, loads the book resource folder under kPrefix and adds
 * the plug-in, and either failure stops the test. Tests then queue scripted user steps with User
 * and read the host transcript by kind. SnapshotFront asks the front dialog's window and panel for
 * the title, the message, each button's state, the don't-show box and the icon.
 */
#include "DialogTestKit.h"

#include "book/data/PGXBookData.h"
#include "book/foundation/PGXDialogs.h"
#include "shared/dialogs/PGXAlertDialog.h"

namespace dialogtest {
namespace {
using pgx::Editioned;
InterfaceFactory<Editioned<pgx::PGXAlertDialogController, pgx::kLeafcraft>> gAlertController(kPrefix + 0x21);
InterfaceFactory<Editioned<pgx::PGXAlertDialogObserver, pgx::kLeafcraft>> gAlertObserver(kPrefix + 0x22);
InterfaceFactory<Editioned<pgx::PGXAlertDialogData, pgx::kLeafcraft>> gAlertData(kPrefix + 0x23);
}  // namespace

void DialogSession::SetUp() {
    host::InstallDialogs(session);
    std::string err;
    ASSERT_TRUE(session.LoadResourceFolder(PGX_SOURCE_DIR "/resources/book", kPrefix, err)) << err;
    ASSERT_TRUE(session.AddPlugIn(&plugIn, kPrefix, "Leafcraft", PGX_BINARY_DIR "/plugins/libLeafcraft.so"));
}

void DialogSession::TearDown() { host::CloseAllDialogs(session); }

void DialogSession::User(std::vector<host::UserStep> steps) {
    for (auto& s : steps) session.User().Append(std::move(s));
}

std::vector<std::string> DialogSession::Transcript(const std::string& kind) const {
    return const_cast<host::Session&>(session).GetTranscript().Texts(kind);
}

AlertSnapshot SnapshotFront(host::Session& s) {
    AlertSnapshot snap;
    IDialog* dialog = host::FrontDialog(s);
    // With no front dialog the snapshot stays empty, with no buttons and no visibility entries.
    if (!dialog) return snap;
    InterfacePtr<IWindow> window(dialog, host::kWindowIID);
    snap.title = window->GetTitle().GetUTF8String();
    InterfacePtr<IPanelControlData> panel(dialog, host::kPanelControlDataIID);
    auto text = [&](uint32 id) {
        InterfacePtr<ITextControlData> t(panel->FindWidget(id), host::kTextControlDataIID);
        return t ? t->GetString().GetUTF8String() : std::string();
    };
    snap.message = text(kMessage);
    // The first ID is button 1's literal, so the loop fills visible and enabled in the order 1..4.
    // Only visible buttons add a text, so buttons can be shorter than visible.
    for (uint32 id : {uint32(1538), kButton2, kButton3, kButton4}) {
        IControlView* v = panel->FindWidget(id);
        snap.visible.push_back(v->IsVisible());
        snap.enabled.push_back(v->IsEnabled());
        if (v->IsVisible()) snap.buttons.push_back(text(id));
    }
    snap.dontShowVisible = panel->FindWidget(kDontShow)->IsVisible();
    snap.icon = panel->FindWidget(kIcon)->GetRsrcID();
    return snap;
}

}  // namespace dialogtest
