// The host's drawn widgets and the messages a dialog's observer hears besides its widgets:
// roll-over icon buttons drawn by state into the recording port, a plug-in's view made from
// the resource and given the widget's attributes, the window shown on opening and on showing
// again, and the session's end.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/ControlViews.h"
#include "host/DialogHost.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "support/TempHome.h"

namespace {

// These ids match the "id" fields of the widgets in kResources.
constexpr uint32 kPlugin = 0x7800;
constexpr uint32 kIconButton = 0x7810, kPlainButton = 0x7811, kMissingIcon = 0x7812, kDrawn = 0x7813;

// Written by Observer::Update. It is cleared in SetUp, and again by tests that want only what
// follows Open.
std::vector<std::string> gHeard;

// Hears the session's protocol as well as the dialog's own messages, and tells them apart by
// protocol in Update.
class Observer : public CDialogObserver {
public:
    explicit Observer(IPMUnknown* boss) : CDialogObserver(boss) {}
    // The base attaches the dialog's widgets first; the session attachment here is undone in
    // AutoDetach, keeping the two paired.
    void AutoAttach() override {
        CDialogObserver::AutoAttach();
        InterfacePtr<ISubject> session(GetExecutionContextSession(), host::kSubjectIID);
        session->AttachObserver(this, host::kSessionProtocol, host::kObserverIID);
    }
    void AutoDetach() override {
        CDialogObserver::AutoDetach();
        InterfacePtr<ISubject> session(GetExecutionContextSession(), host::kSubjectIID);
        session->DetachObserver(this, host::kSessionProtocol, host::kObserverIID);
    }
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void* changedBy) override {
        if (protocol == host::kSessionProtocol) {
            // Records the change id and the class of the object passed as changedBy, giving
            // entries such as "session 4101 from class 307".
            gHeard.push_back("session " + std::to_string(change.Get()) + " from class " +
                             std::to_string(GetClass(static_cast<IPMUnknown*>(changedBy)).Get()));
            return;
        }
        if (protocol == host::kWindowIID) {
            InterfacePtr<IControlView> view(subject, host::kControlViewIID);
            // A subject with no control view is recorded as widget 0 rather than dereferenced.
            gHeard.push_back("window " + std::to_string(change.Get()) + " of " +
                             std::to_string(view ? view->GetWidgetID().Get() : 0));
            return;
        }
        // Every other protocol goes to the base so the dialog's usual widget handling still runs.
        CDialogObserver::Update(change, subject, protocol, changedBy);
    }
};

// A plug-in view that draws what it reads from its widget.
class ReadingView : public DVControlView {
public:
    explicit ReadingView(IPMUnknown* boss) : DVControlView(boss) {}
    // Reads colours, fonts, text attributes and text from the widget's own interfaces and draws
    // nothing if any of them is absent.
    void Draw(IPMUnknown* viewPort, void*) override {
        InterfacePtr<IGraphicsPort> port(viewPort, host::kGraphicsPortIID);
        InterfacePtr<IWidgetColors> colors(this, host::kWidgetColorsIID);
        InterfacePtr<IUIFontSpec> fonts(this, host::kUIFontSpecIID);
        InterfacePtr<ITextAttributes> attributes(this, host::kTextAttributesIID);
        InterfacePtr<ITextControlData> text(this, host::kTextControlDataAltIID);
        if (!port || !colors || !fonts || !attributes || !text) return;
        // Entries 1, 2 and 5 supply the fill, the frame colour and the frame width.
        const IWidgetColors::Entry first = colors->GetEntry(1), second = colors->GetEntry(2), fifth = colors->GetEntry(5);
        PMRGBColor c;
        InterfacePtr<IInterfaceColors> table(GetExecutionContextSession(), host::kInterfaceColorsIID);
        // Fills only when entry 1 names a table index the session's colour table can resolve. c is
        // reused for the text colour, so the text takes the fill's colour.
        if (first.index != -1 && table->GetRGBColor(first.index, c)) port->FillRect(GetBBox(), c);
        // The resource gives the widget only two colour entries, so entry 5's red is -1 and the
        // frame is stroked at -1pt, as the expected output shows.
        port->StrokeRect(GetFrame(), second.rgb, fifth.rgb.red);  // an entry the widget lacks has red -1
        IGraphicsPort::Font font;
        // For fonts ["0x7800", 265] the name becomes "30720/265", since 0x7800 is 30720 in
        // decimal.
        font.name = std::to_string(fonts->GetFontID()) + "/" + std::to_string(fonts->GetHiliteFontID());
        // The ellipsis setting is placed in the font size, which is why the expected text line
        // shows 9.
        font.size = attributes->GetEllipsisSetting();
        port->DrawText(text->GetString(), GetFrame(), c, font, attributes->GetHorizontalAlignment(),
                       attributes->GetVerticalAlignment());
    }
};

// Registered under the impl ids 0x7902 and 0x7903 that kResources names for the dialog's observer
// and for widget 0x7813's view.
InterfaceFactory<Observer> gObserver(0x7902);
InterfaceFactory<ReadingView> gReadingView(0x7903);

// 0x7810 has picture 10 and an 18 by 18 frame. 0x7811 has no picture. 0x7812 names picture 11,
// which SetUp never writes. 0x7813 draws through ReadingView with the listed colours, fonts and
// text attributes.
constexpr const char* kResources = R"({
  "plugin": {"id": "0x7800", "name": "Views"},
  "classes": [{"id": "0x7A00", "name": "kViewsDialogBoss", "parent": "0x00F10010",
               "interfaces": [{"iid": "0x608", "impl": "0x7902"}]}],
  "dialogs": [{"plugin": "0x7800", "id": 400, "name": "views", "class": "0x7A00",
    "widgets": [
      {"id": "0x7810", "kind": "rollover-button", "text": "Help", "rsrc": 10, "frame": [18, 18]},
      {"id": "0x7811", "kind": "rollover-button", "text": "Plain"},
      {"id": "0x7812", "kind": "rollover-button", "text": "Lost", "rsrc": 11},
      {"id": "0x7813", "kind": "static-text", "text": "Hi", "view": "0x7903", "frame": [80, 14],
       "colors": [15, [0.5, 0.25, 1]], "fonts": ["0x7800", 265],
       "text-attributes": {"ellipsis": 9, "align": 2, "valign": 1}},
      {"id": 1539, "kind": "button", "text": "Cancel"}]}]
})";

// A PNG file's first bytes: signature and header chunk with the picture's size.
std::string PNGHead(uint32 w, uint32 h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Each size is written as four bytes, most significant first, so 16 becomes 00 00 00 10.
    for (uint32 v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xFF);
    return b + std::string("\x08\x06\0\0\0", 5);
}

class ControlViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        gHeard.clear();
        host::InstallDialogs(session);
        std::string err;
        // The resources are loaded before the plug-in is added, and the test aborts at once if
        // either step fails.
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "v.json", err)) << err;
        const auto library = home.Root() / "plugins" / "libViews.so";
        // Only picture 10 is written, into the resources folder beside the library, so 0x7812's
        // picture 11 cannot be found.
        testsupport::WriteFile(library.parent_path() / "(Views Resources)" / "png" / "10.png", PNGHead(16, 16));
        ASSERT_TRUE(session.AddPlugIn(&plugIn, kPlugin, "Views", library));
    }
    // Closes every dialog so that the next test begins with none open.
    void TearDown() override { host::CloseAllDialogs(session); }
    IDialog* Open() {
        InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
        // Returns null when the dialog cannot be created, for example after the session has ended,
        // and opens it only otherwise.
        IDialog* d = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), kPlugin, kViewRsrcType, 400), 1);
        if (d) d->Open();
        return d;
    }
    IControlView* Widget(uint32 id) { return host::FindOpenWidget(session, WidgetID(id)); }
    std::string Drawn(uint32 id) {
        host::RecordingPort port;
        // A false DrawWidget gives "<not drawn>", which is kept apart from a draw that recorded
        // nothing and gives "".
        return host::DrawWidget(Widget(id), port) ? port.Short() : "<not drawn>";
    }

    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
};

TEST_F(ControlViewTest, ARollOverIconButtonDrawsItsIconByState) {
    ASSERT_NE(Open(), nullptr);
    const struct {
        bool enabled, pointerOver;
        const char* drawn;
    } cases[] = {
        {true, false, "image 10 16x16"},
        {true, true, "fill #D9E8FF 0,0,18,18; frame #000000 1pt 0,0,18,18; image 10 16x16"},
        {false, false, "image 10 16x16 dimmed"},
        {false, true, "image 10 16x16 dimmed"},
    };
    IControlView* button = Widget(kIconButton);
    for (const auto& c : cases) {
        // SetHilite stands for the pointer being over the button. Disabled buttons ignore it and
        // draw only the dimmed image.
        button->Enable(c.enabled);
        button->SetHilite(c.pointerOver);
        EXPECT_EQ(Drawn(kIconButton), c.drawn) << c.enabled << c.pointerOver;
    }
    EXPECT_EQ(Drawn(kPlainButton), "<not drawn>") << "a roll-over button without a picture is the host's plain one";
    EXPECT_EQ(Drawn(kMissingIcon), "") << "a picture missing from the resources draws nothing";
}

TEST_F(ControlViewTest, APlugInViewReadsTheWidgetsAttributes) {
    ASSERT_NE(Open(), nullptr);
    // The frame colour comes from [0.5, 0.25, 1]: 0.5 and 0.25 of 255 round to 0x80 and 0x40, and
    // 1 gives 0xFF, so #8040FF. The text repeats the fill colour because ReadingView reuses it.
    EXPECT_EQ(Drawn(kDrawn),
              "fill #999999 0,0,80,14; frame #8040FF -1pt 0,0,80,14; text \"Hi\" #999999 30720/265 9 at 0,0 align 2/1");
    // What the user sees lists what is drawn.
    std::string err;
    // Each ShowDialog step appends a listing to the "view" transcript, so the second listing after
    // Hide is read further down the same list.
    ASSERT_TRUE(host::RunDialogStep(session, host::steps::ShowDialog(), err)) << err;
    const auto lines = session.GetTranscript().Texts("view");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "0x7810 rollover-button \"Help\" draws [image 10 16x16]");
    EXPECT_EQ(lines[2], "0x7811 rollover-button \"Plain\"");
    Widget(kIconButton)->Hide();
    ASSERT_TRUE(host::RunDialogStep(session, host::steps::ShowDialog(), err)) << err;
    EXPECT_EQ(session.GetTranscript().Texts("view")[7], "0x7810 rollover-button \"Help\" hidden");
}

TEST_F(ControlViewTest, TheObserverHearsOfTheWindowWhenItOpensAndWhenItIsShownAgain) {
    IDialog* d = Open();
    ASSERT_NE(d, nullptr);
    InterfacePtr<IWindow> window(d, host::kWindowIID);
    window->SetState(0);  // hidden: nothing to hear
    window->SetState(5);
    window->SetState(1);  // shown already
    // The hidden state and the repeated show add nothing, so the two entries come from Open and
    // from state 5.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"window 281 of 400", "window 281 of 400"}));
}

TEST_F(ControlViewTest, TheSessionsEndIsToldThenTheDialogsClose) {
    ASSERT_NE(Open(), nullptr);
    gHeard.clear();
    // Observers hear the end before the dialogs close. A second EndSession adds nothing, and Open
    // then returns null.
    host::EndSession(session);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"session 4101 from class 307"}));
    EXPECT_EQ(host::OpenDialogCount(session), 0);
    EXPECT_TRUE(host::SessionEnded(session));
    host::EndSession(session);
    EXPECT_EQ(gHeard.size(), 1u) << "the session ends once";
    EXPECT_EQ(Open(), nullptr) << "no dialog opens after the end";
}

TEST_F(ControlViewTest, TheUserCanQuitFromAModalDialog) {
    // The Quit step is queued before the dialog opens and runs inside WaitForDialog, ending the
    // session the same way EndSession does.
    session.User().Append(host::steps::Quit());
    IDialog* d = Open();
    ASSERT_NE(d, nullptr);
    gHeard.clear();
    d->WaitForDialog();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"session 4101 from class 307"}));
    EXPECT_EQ(session.GetTranscript().Texts("user"), (std::vector<std::string>{"quit"}));
    EXPECT_EQ(host::OpenDialogCount(session), 0);
}

TEST(Ellipsis, ATextTooWideEndsInAnEllipsisAndKeepsWholeCharacters) {
    IGraphicsPort::Font font;
    font.size = 10;  // every character 5 points wide
    const struct {
        const char* text;
        double width;
        const char* shown;
    } cases[] = {
        {"Ada", 15, "Ada"},                                       // fits exactly
        {"Lovelace", 25, "Love\u2026"},                           // four characters and the ellipsis
        {"Lovelace", 4, "\u2026"},                                // not even one character
        {"", 0, ""},
        {"ab\U0001F600\U0001F600", 20, "ab\u2026"},               // a smiley is two units: never half of one
        {"ab\U0001F600\U0001F600", 25, "ab\U0001F600\u2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::TruncateWithEllipsis(PMString(c.text), c.width, font, 0, 0).GetUTF8String(), c.shown)
            << c.text << " in " << c.width;
}

TEST(BossClass, EveryBossAndDialogTellsItsClass) {
    host::Session session;
    host::InstallDialogs(session);
    InterfacePtr<IPMUnknown> subject(session.Objects().CreateBoss(host::kApplicationBoss, host::kSubjectIID));
    ASSERT_TRUE(subject);
    EXPECT_EQ(GetClass(subject.get()), host::kApplicationBoss);
    // A null pointer gives the default ClassID instead of failing.
    EXPECT_EQ(GetClass(nullptr), ClassID());
}

}  // namespace
