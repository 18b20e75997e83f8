// The plug-ins' drawn widgets, read back from the host's recording port: the colour text and
// the colour button by colour entry and state, the picture loaded once, the roll-over icon
// button without its roll-over frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ControlViews.h"
#include "host/DialogHost.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/dialogs/PGXCustomWidgetViews.h"
#include "support/TempHome.h"

namespace {

using pgx::Editioned;
// Each factory ties an Editioned view class to an id, and every widget definition below picks its
// view by naming one of these ids in its "view" member, e.g. 0x16F124 for the colour text.
InterfaceFactory<Editioned<pgx::PGXPNGPictureWidgetControlView, pgx::kLeafcraft>> gPicture(0x16F103);
InterfaceFactory<Editioned<pgx::PGXPNGRollOverIconButtonWidgetControlView, pgx::kLeafcraft>> gRollOver(0x16F10C);
InterfaceFactory<Editioned<pgx::PGXColorButtonWidgetControlView, pgx::kLeafcraft>> gButton(0x16F11C);
InterfaceFactory<Editioned<pgx::PGXColorInfoStaticTextWidgetControlView, pgx::kLeafcraft>> gText(0x16F124);

// One widget of the test dialog: its resource definition (without the id) and its state.
struct Case {
    const char* name;
    std::string widget;  // JSON members
    bool enabled;
    bool hilited;
    const char* drawn;   // the recording port's short form
};

// Shared start of every colour-text definition: a 100 by 14 frame, two fonts and all text
// attributes 0; cases add the text and colours after it with Join.
constexpr const char* kColorText = R"("kind": "static-text", "view": "0x16F124", "frame": [100, 14],
  "fonts": ["0x16F100", "0x16F101"], "text-attributes": {"ellipsis": 0, "align": 0, "valign": 0})";
// Each entry is either an RGB triple with components from 0 to 1 or a bare number; 0.2 times 255
// is 51, drawn as #333333, and 0.93 times 255 is 237.15, drawn as #EDEDED.
constexpr const char* kColors = R"("colors": [[0.2, 0.2, 0.2], 2, [0.93, 0.93, 0.93], 36])";
constexpr const char* kButtonView = R"("kind": "button", "view": "0x16F11C", "frame": [150, 24], "text": "Create")";

// Puts ", " between parts but not before the first; e.g. {"a", "b"} gives "a, b". An empty first
// part leaves out empty, so the second is joined without a separator.
std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Function statics build the table once, so SetUp, which gives case i the widget id kFirst + i,
// and the tests, which look widgets up by the same index, agree on the order.
const std::vector<Case>& Cases() {
    static const std::string ada = R"("text": "Ada")";
    static const std::string text = Join({kColorText, kColors, ada});
    static const std::string withColors = Join({kColorText, ada});
    // The frame entry [0.1, 0.3, 0.6] gives 25.5, 76.5 and 153, rounded to #1A4D99; the disabled
    // frame 0.6 gives 153, #999999.
    static const std::string button = Join({kButtonView, R"("colors": [20, [0.1, 0.3, 0.6], 7, [0.6, 0.6, 0.6]])"});
    // Puts the text member before the colours, with "Ada" unless another text is given, for cases
    // that differ only in colours or text.
    auto colorText = [](const char* colors, const char* shown = "Ada") {
        return Join({kColorText, std::string("\"text\": \"") + shown + "\"", colors});
    };
    // Reading the table: a red component outside 0 to 1 leaves out the text but keeps the fill;
    // index 99 gives black text or no fill; an unknown button fill gives #000000 and an unusable
    // frame is not drawn; no colours list or a missing picture draws nothing; long text gets an
    // ellipsis only while the ellipsis attribute is 0.
    static const std::vector<Case> cases = {
        // The colour text: entries 1/2 text, 3/4 background; the first own font sits 1 point lower.
        {"normal", text, true, false, "fill #EDEDED 0,0,100,14; text \"Ada\" #333333 Sans 11 at 0,-1 align 0/0"},
        {"hilited", text, true, true, "fill #D9E8FF 0,0,100,14; text \"Ada\" #000000 Sans 11 at 0,-2 align 0/0"},
        {"disabled", text, false, false, "fill #EDEDED 0,0,100,14; text \"Ada\" #999999 Sans 11 at 0,-1 align 0/0"},
        {"red 1.0", colorText(R"("colors": [[1, 0, 0], 2, [0.93, 0.93, 0.93]])"), true, false,
         "fill #EDEDED 0,0,100,14; text \"Ada\" #FF0000 Sans 11 at 0,-1 align 0/0"},
        {"red 1.5", colorText(R"("colors": [[1.5, 0, 0], 2, [0.93, 0.93, 0.93]])"), true, false, "fill #EDEDED 0,0,100,14"},
        {"red -0.1", colorText(R"("colors": [[-0.1, 0, 0], 2, [0.93, 0.93, 0.93]])"), true, false, "fill #EDEDED 0,0,100,14"},
        {"disabled, red 1.5", colorText(R"("colors": [[1.5, 0, 0], 2, [0.93, 0.93, 0.93]])"), false, false,
         "fill #EDEDED 0,0,100,14"},
        {"unknown text index", colorText(R"("colors": [99, 2, [0.93, 0.93, 0.93]])"), true, false,
         "fill #EDEDED 0,0,100,14; text \"Ada\" #000000 Sans 11 at 0,-1 align 0/0"},
        {"unknown background index", colorText(R"("colors": [[0.2, 0.2, 0.2], 2, 99])"), true, false,
         "text \"Ada\" #333333 Sans 11 at 0,-1 align 0/0"},
        {"host font",
         R"("kind": "static-text", "view": "0x16F124", "frame": [100, 14], "fonts": [260, 260],
            "text-attributes": {"ellipsis": 0}, "colors": [2], "text": "Ada")",
         true, false,
         "text \"Ada\" #000000 Sans Bold 11 at 0,-2 align 0/0"},
        {"too long", colorText(R"("colors": [2])", "Not logged in to the service"), true, false,
         "text \"Not logged in to \u2026\" #000000 Sans 11 at 0,-1 align 0/0"},
        {"too long, ellipsis off",
         R"("kind": "static-text", "view": "0x16F124", "frame": [100, 14], "fonts": ["0x16F100", "0x16F101"],
            "text-attributes": {"ellipsis": 9, "align": 1, "valign": 2}, "colors": [2],
            "text": "Not logged in to the service")",
         true, false, "text \"Not logged in to the service\" #000000 Sans 11 at 0,-1 align 1/2"},
        {"no colour description", withColors, true, false, ""},
        // The colour button: entries 1/2 fill and frame, 3/4 when disabled.
        {"button", button, true, false,
         "fill #296BC7 0,0,150,24; frame #1A4D99 1pt 0,0,150,24; text \"Create\" #FFFFFF Sans 11 at 0,0 align 6/0"},
        {"button disabled", button, false, false,
         "fill #EDEDED 0,0,150,24; frame #999999 1pt 0,0,150,24; text \"Create\" #CCCCCC Sans 11 at 0,0 align 6/0"},
        {"button, unknown fill index and unusable frame",
         std::string(kButtonView) + R"(, "colors": [99, [2, 0, 0]])", true, false,
         "fill #000000 0,0,150,24; text \"Create\" #FFFFFF Sans 11 at 0,0 align 6/0"},
        {"button without colours", kButtonView, true, false, ""},
        // The picture and the roll-over icon button.
        {"picture", R"("kind": "icon", "view": "0x16F103", "rsrc": 4920, "frame": [160, 40])", true, false,
         "image 4920 160x40"},
        {"picture missing", R"("kind": "icon", "view": "0x16F103", "rsrc": 4999)", true, false, ""},
        {"roll-over", R"("kind": "rollover-button", "view": "0x16F10C", "rsrc": 4910, "frame": [18, 18])", true, false,
         "image 4910 16x16"},
        {"roll-over, pointer over", R"("kind": "rollover-button", "view": "0x16F10C", "rsrc": 4910, "frame": [18, 18])",
         true, true, "image 4910 16x16"},
        {"roll-over disabled", R"("kind": "rollover-button", "view": "0x16F10C", "rsrc": 4910, "frame": [18, 18])",
         false, false, "image 4910 16x16 dimmed"},
    };
    return cases;
}

// Writes only the start of a PNG file, the signature and then an IHDR chunk, with width and height
// as 4-byte big-endian values, so the drawn size the tests expect comes from these numbers.
std::string PNGHead(uint32 w, uint32 h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // Built with explicit lengths because the bytes contain zeros that would end a plain C string;
    // 0x0d is 13, the IHDR body length: 4 for width, 4 for height and the 5 bytes added at the
    // end.
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Shifts of 24, 16, 8 and 0 write the most significant byte first; e.g. 160 is written as 00
    // 00 00 A0.
    for (uint32 v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xFF);
    return b + std::string("\x08\x06\0\0\0", 5);
}

class CustomWidgetViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::InstallDialogs(session);
        std::string widgets;
        // Widget ids run from kFirst by case index, e.g. the third case gets 0x16F302; Widget(i)
        // computes the same id.
        for (size_t i = 0; i < Cases().size(); ++i)
            widgets += std::string(i ? ",\n" : "") + "{\"id\": " + std::to_string(kFirst + i) + ", " + Cases()[i].widget + "}";
        const std::string resources = R"({"plugin": {"id": "0x16F100", "name": "Leafcraft"},
          "classes": [{"id": "0x16F1F0", "name": "kViewsBoss", "parent": "0x00F10010", "interfaces": []}],
          "dialogs": [{"plugin": "0x16F100", "id": 777, "class": "0x16F1F0", "widgets": [)" + widgets + "]}]}";
        std::string err;
        // A fatal failure in SetUp keeps gtest from running the test body.
        ASSERT_TRUE(session.LoadResourceText(resources, PluginID(), "views.json", err)) << err;
        const auto library = home.Root() / "plugins" / "libLeafcraft.so";
        // Picture files are named by resource id in this folder beside the library; 4999 is never
        // written, which is why the picture-missing case expects nothing drawn.
        const auto png = library.parent_path() / "(Leafcraft Resources)" / "png";
        testsupport::WriteFile(png / "4910.png", PNGHead(16, 16));
        testsupport::WriteFile(png / "4920.png", PNGHead(160, 40));
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x16F100, "Leafcraft", library));
        InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
        dialog = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), 0x16F100, kViewRsrcType, 777), 1);
        ASSERT_NE(dialog, nullptr);
        dialog->Open();
    }
    void TearDown() override { host::CloseAllDialogs(session); }
    IControlView* Widget(size_t i) { return host::FindOpenWidget(session, WidgetID(static_cast<uint32>(kFirst + i))); }

    static constexpr uint32 kFirst = 0x16F300;
    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
    IDialog* dialog = nullptr;
};

// Each case gets its own port, so one case's drawing never shows up in the next; a missing widget
// stops the whole loop.
TEST_F(CustomWidgetViewsTest, EachViewDrawsByItsColoursAndState) {
    for (size_t i = 0; i < Cases().size(); ++i) {
        const Case& c = Cases()[i];
        IControlView* w = Widget(i);
        ASSERT_NE(w, nullptr) << c.name;
        w->Enable(c.enabled);
        w->SetHilite(c.hilited);
        host::RecordingPort port;
        ASSERT_TRUE(host::DrawWidget(w, port)) << c.name;
        EXPECT_EQ(port.Short(), c.drawn) << c.name;
    }
}

// The count is taken after SetUp has opened the dialog, so exactly one load must happen over the
// three draws, and none may repeat.
TEST_F(CustomWidgetViewsTest, ThePictureIsLoadedOnceForTheLifeOfTheView) {
    size_t picture = 0;
    while (std::string(Cases()[picture].name) != "picture") ++picture;
    const int before = PNGIcon::LoadCount();
    for (int round = 0; round < 3; ++round) {
        host::RecordingPort port;
        ASSERT_TRUE(host::DrawWidget(Widget(picture), port));
        EXPECT_EQ(port.Short(), "image 4920 160x40");
    }
    EXPECT_EQ(PNGIcon::LoadCount(), before + 1);
}

// Red 5e-9 beyond either end still counts as a colour while 0.01 beyond does not, so the tolerance
// lies between the two.
TEST(ColourEntries, RedOutsideZeroToOneIsNoColour) {
    const struct {
        double red;
        bool usable;
    } cases[] = {{0, true}, {1, true}, {1.000000005, true}, {-0.000000005, true}, {1.01, false}, {-0.01, false}};
    for (const auto& c : cases) {
        PMRGBColor out;
        EXPECT_EQ(pgx::ResolveWidgetColor(IWidgetColors::Entry{-1, PMRGBColor{c.red, 0.5, 0.5}}, false, out), c.usable)
            << c.red;
    }
}

}  // namespace
