// Custom-drawn widgets. A widget of a 'VIEW' resource may name a plug-in implementation that
// draws it ("view"); the host makes it on first use, calls Init once and Draw whenever it
// draws the widget, handing it a view port that answers IGraphicsPort. The host's port records
// what is drawn (fills, frames, texts with colour and font, images with their size), so the
// transcript and the tests can read it.
//
// What such a view reads from its widget (all on the widget's own object):
//   0x66E  IWidgetColors     four colour entries: an interface colour index, or -1 and RGB
//   0x64F  ITextAttributes   ellipsis setting and style, alignment
//   0x656  IUIFontSpec       the normal and the hilited font ID
//   0x603  ITextControlData  the text
//   0x601  IControlView      enabled, hilited, visible
// and from the session: IInterfaceColors (0x2203) and IInterfaceFontMgr (340).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ObjectModel.h"
#include "host/PMString.h"
#include "host/Session.h"
#include "host/Widgets.h"

namespace host {
inline constexpr PMIID kTextAttributesIID = 0x64F;
inline constexpr PMIID kUIFontSpecIID = 0x656;
inline constexpr PMIID kWidgetColorsIID = 0x66E;
inline constexpr PMIID kInterfaceColorsIID = 0x2203;       // on the session
inline constexpr PMIID kDrawnControlViewIID = 0x00F00010;  // a plug-in's drawing of a widget
inline constexpr PMIID kGraphicsPortIID = 0x00F00011;      // on the view port given to Draw

// Interface fonts and colours of the host that custom views use.
inline constexpr int32 kDialogWindowFontID = 257;
inline constexpr int32 kButtonFontID = 265;
inline constexpr int32 kDisabledTextColorIndex = 15;
inline constexpr int32 kRollOverHiliteColorIndex = 36;
inline constexpr int32 kDisabledButtonTextColorIndex = 48;
inline constexpr int32 kButtonTextColorIndex = 54;
}  // namespace host

struct PMRGBColor {
    double red = 0, green = 0, blue = 0;
    friend bool operator==(const PMRGBColor&, const PMRGBColor&) = default;
};

struct PMRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    // The same rectangle with its top left corner at (x, y).
    PMRect MovedTo(double x, double y) const { return PMRect{x, y, x + Width(), y + Height()}; }
    friend bool operator==(const PMRect&, const PMRect&) = default;
};

// The host's interface colours (on the session).
class IInterfaceColors : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kInterfaceColorsIID;
    // False when the host has no colour of this index.
    virtual bool GetRGBColor(int32 index, PMRGBColor& out) const = 0;
};

// A widget's colour description: entries 1 to 4.
class IWidgetColors : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kWidgetColorsIID;
    struct Entry {
        int32 index = -1;  // interface colour index; -1: the RGB value below
        PMRGBColor rgb;
    };
    virtual int32 CountEntries() const = 0;
    // Entry n (1-based); an entry the description lacks is index -1 with red -1 (no colour).
    virtual Entry GetEntry(int32 n) const = 0;
};

// How a widget's text is laid out.
class ITextAttributes : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTextAttributesIID;
    virtual int32 GetEllipsisSetting() const = 0;
    virtual int32 GetEllipsisStyle() const = 0;  // the second style value
    virtual int32 GetHorizontalAlignment() const = 0;
    virtual int32 GetVerticalAlignment() const = 0;
};

// The interface fonts of a widget.
class IUIFontSpec : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kUIFontSpecIID;
    virtual int32 GetFontID() const = 0;
    virtual int32 GetHiliteFontID() const = 0;
};

// Where views draw. Sizes are points; the origin is the view's top left corner.
class IGraphicsPort : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kGraphicsPortIID;
    struct Font {
        std::string name;
        double size = 0;
        int32 style = 0;
    };
    virtual void FillRect(const PMRect& r, const PMRGBColor& color) = 0;
    virtual void StrokeRect(const PMRect& r, const PMRGBColor& color, double lineWidth) = 0;
    virtual void DrawText(const PMString& text, const PMRect& frame, const PMRGBColor& color, const Font& font,
                          int32 hAlign, int32 vAlign) = 0;
    // An image of a plug-in's PNG resource, of its own size, drawn into r.
    virtual void DrawImage(uint32 plugin, int32 rsrcID, int32 width, int32 height, const PMRect& r, bool dimmed) = 0;
};

namespace host {

// One drawn operation as the recording port keeps it.
struct DrawOp {
    enum Kind { kFill, kStroke, kText, kImage } kind = kFill;
    PMRect rect;
    PMRGBColor color;
    double lineWidth = 0;
    std::string text;
    IGraphicsPort::Font font;
    int32 hAlign = 0, vAlign = 0;
    uint32 plugin = 0;
    int32 rsrcID = 0, width = 0, height = 0;
    bool dimmed = false;
    // Short form: `fill #EEEEEE 0,0,120,20`, `text "Hi" #333333 Sans 11 at 0,-2`, `image 4910 16x16`.
    std::string Short() const;
};

// "#RRGGBB" of a colour (components clamped to 0..1).
std::string HexColor(const PMRGBColor& c);

// A view port whose graphics port records every operation. Lives on the caller's stack.
class RecordingPort : public IGraphicsPort {
public:
    IPMUnknown* QueryInterface(PMIID iid) const override;
    void AddRef() const override {}
    void Release() const override {}
    void FillRect(const PMRect& r, const PMRGBColor& color) override;
    void StrokeRect(const PMRect& r, const PMRGBColor& color, double lineWidth) override;
    void DrawText(const PMString& text, const PMRect& frame, const PMRGBColor& color, const Font& font, int32 hAlign,
                  int32 vAlign) override;
    void DrawImage(uint32 plugin, int32 rsrcID, int32 width, int32 height, const PMRect& r, bool dimmed) override;
    const std::vector<DrawOp>& Ops() const { return fOps; }
    // The operations' short forms joined by "; ".
    std::string Short() const;

private:
    std::vector<DrawOp> fOps;
};

// Draws a widget of an open dialog into the port the way the host draws it on screen: its
// plug-in view when it names one, the host's own view of a roll-over icon button otherwise.
// False when the widget has no custom drawing.
bool DrawWidget(IControlView* widget, RecordingPort& port);

// Width of a text in a font as the host measures it (every character half the font size).
double TextWidth(const PMString& text, double fontSize);

}  // namespace host

// The host's text helpers for drawing.
namespace StringUtils {
// The text shortened to fit width: as much of it as fits, followed by an ellipsis.
PMString TruncateWithEllipsis(const PMString& text, double width, const IGraphicsPort::Font& font, int32 setting,
                              int32 style);
// Draws text into frame with a colour given as RGB.
void DrawStringRGB(IGraphicsPort* port, const PMString& text, const PMRect& frame, const PMRGBColor& color,
                   const IGraphicsPort::Font& font, int32 hAlign, int32 vAlign);
}  // namespace StringUtils

// A PNG resource of a plug-in: "(<Name> Resources)/png/<id>.png" beside the plug-in's library.
class PNGIcon {
public:
    // Loads the picture; false when the plug-in or the file is unknown or not a PNG.
    bool LoadIconW(PluginID plugin, int32 rsrcID, bool flag1, bool flag2);
    bool IsLoaded() const { return fLoaded; }
    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    void Draw(IGraphicsPort* port, const PMRect& into, bool dimmed = false) const;
    // How many pictures have been loaded in this process (each load reads the file).
    static int LoadCount();

private:
    bool fLoaded = false;
    uint32 fPlugin = 0;
    int32 fRsrcID = 0;
    int32 fWidth = 0;
    int32 fHeight = 0;
};

// What a custom view answers the host.
class IDrawnControlView : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kDrawnControlViewIID;
    struct InitData {
        WidgetID widget;
        PMRect frame;  // in the dialog's coordinates
        PluginID rsrcPlugin;
        int32 rsrcID = 0;
    };
    virtual void Init(const InitData& data) = 0;
    // viewPort answers IGraphicsPort (nullptr: the host has no port now).
    virtual void Draw(IPMUnknown* viewPort, void* updateRgn) = 0;
};

// Base of the plug-ins' custom views: keeps what Init gave and reads the widget's state.
// The object is made with the widget's control view as its boss.
class DVControlView : public CPMUnknown<IDrawnControlView> {
public:
    explicit DVControlView(IPMUnknown* boss) : CPMUnknown<IDrawnControlView>(boss) {}
    ~DVControlView() override = default;
    void Init(const InitData& data) override { fInit = data; }
    void Draw(IPMUnknown*, void*) override {}

    WidgetID GetWidgetID() const { return fInit.widget; }
    PMRect GetFrame() const { return fInit.frame; }
    PMRect GetBBox() const { return fInit.frame.MovedTo(0, 0); }
    PluginID GetRsrcPluginID() const { return fInit.rsrcPlugin; }
    int32 GetRsrcID() const { return fInit.rsrcID; }
    bool IsEnabled() const;
    bool IsHilited() const;
    // The host's stream read-write of a view: a view keeps nothing of its own to persist here.
    static void ReadWrite(IPMUnknown*, void*, ImplementationID) {}

private:
    InitData fInit;
};

// The host's roll-over icon button: its icon (the widget's PNG resource), a roll-over frame
// while the pointer is over it, the icon dimmed while disabled.
class DVRollOverIconButtonView : public DVControlView {
public:
    explicit DVRollOverIconButtonView(IPMUnknown* boss) : DVControlView(boss) {}
    ~DVRollOverIconButtonView() override;
    void Draw(IPMUnknown* viewPort, void* updateRgn) override;
    virtual void SetButtonImageSupplier(IPMUnknown* supplier) { fSupplier = supplier; }
    // Whether the button frames itself while the pointer is over it.
    virtual bool DrawsRollOverFrame() const { return true; }
    virtual void ChangeControls(bool) {}

private:
    IPMUnknown* fSupplier = nullptr;
    std::unique_ptr<PNGIcon> fIcon;
};
