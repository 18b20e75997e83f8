// Custom-drawn widgets on the host's side: the widget's colour description, text attributes and
// font description, the plug-in's view made on first use, the host's interface colours, and
// drawing a widget into a recording port (host/ControlViews.h).
#include <cmath>

#include "WidgetObjects.h"
#include "host/HostFactory.h"
#include "host/HostObjectModel.h"
#include "host/HostSession.h"

namespace host {

namespace {

// Serves the widget's style colours as a 1-based list, reading the owner's style on each call so
// that later style edits show through.
class ColorsFacet : public Facet<IWidgetColors> {
public:
    using Facet::Facet;
    int32 CountEntries() const override { return static_cast<int32>(fOwner->style.colors.size()); }
    Entry GetEntry(int32 n) const override {
        const auto& c = fOwner->style.colors;
        // Index 0, negative indices and indices past the end give a sentinel entry with -1 in the
        // first field and the red channel. With three colours, n = 3 returns c[2] and n = 4
        // returns the sentinel.
        if (n < 1 || static_cast<size_t>(n) > c.size()) return Entry{-1, PMRGBColor{-1, 0, 0}};
        return c[static_cast<size_t>(n - 1)];
    }
};

class TextAttributesFacet : public Facet<ITextAttributes> {
public:
    using Facet::Facet;
    int32 GetEllipsisSetting() const override { return fOwner->style.ellipsisSetting; }
    int32 GetEllipsisStyle() const override { return fOwner->style.ellipsisStyle; }
    int32 GetHorizontalAlignment() const override { return fOwner->style.hAlign; }
    int32 GetVerticalAlignment() const override { return fOwner->style.vAlign; }
};

class FontSpecFacet : public Facet<IUIFontSpec> {
public:
    using Facet::Facet;
    int32 GetFontID() const override { return fOwner->style.fontID; }
    int32 GetHiliteFontID() const override {
        // A zero hilite font ID falls back to the normal font ID.
        return fOwner->style.hiliteFontID ? fOwner->style.hiliteFontID : fOwner->style.fontID;
    }
};

// Destroyer for views the host allocates with new, so DropView can call fViewDestroy the same way
// for host views and plug-in views.
void DeleteHostView(IPMUnknown* obj) { delete obj; }

}  // namespace

void Widget::MakeDrawFacets() {
    fColors = std::make_unique<ColorsFacet>(this);
    fTextAttributes = std::make_unique<TextAttributesFacet>(this);
    fFontSpec = std::make_unique<FontSpecFacet>(this);
}

// Makes the view on the first call and caches it, so Init runs once per view. After DropView this
// returns null for good. A failed creation stores nothing, so the next call tries again.
IDrawnControlView* Widget::View() const {
    if (fView || fViewDropped) return fView;
    // A plug-in implementation named in the style takes precedence, and if its factory is missing
    // the host's roll-over view is not used in its place. The host view also needs a nonzero
    // resource ID.
    if (style.viewImpl != 0) {
        Session* s = Session::Current();
        InterfaceFactoryRecord rec;
        if (!s || !s->Objects().GetFactory(ImplementationID(style.viewImpl), rec) || !rec.create) return nullptr;
        IPMUnknown* obj = rec.create(fControlView.get());
        if (!obj) return nullptr;
        fView = static_cast<IDrawnControlView*>(obj);
        fViewDestroy = rec.destroy;
    } else if (fKind == WidgetKind::kRollOverButton && rsrcID != 0) {
        fView = new DVRollOverIconButtonView(fControlView.get());
        fViewDestroy = &DeleteHostView;
    } else {
        return nullptr;
    }
    IDrawnControlView::InitData init;
    init.widget = fID;
    init.frame = PMRect{0, 0, style.width, style.height};
    init.rsrcPlugin = PluginID(rsrcPlugin);
    init.rsrcID = rsrcID;
    fView->Init(init);
    return fView;
}

void Widget::DropView() {
    // Uses the destroyer recorded with this view. Setting fViewDropped stops View from making a
    // new one.
    if (fView && fViewDestroy) fViewDestroy(fView);
    fView = nullptr;
    fViewDropped = true;
}

bool Widget::DrawCustom(RecordingPort& port) const {
    IDrawnControlView* view = View();
    // False tells the caller that this widget has no custom view to draw.
    if (!view) return false;
    view->Draw(&port, nullptr);
    return true;
}

bool DrawWidget(IControlView* widget, RecordingPort& port) {
    if (!widget) return false;
    // A widget without the drawn-view interface is not drawn, and the call returns false.
    InterfacePtr<IDrawnControlView> view(widget, kDrawnControlViewIID);
    if (!view) return false;
    view->Draw(&port, nullptr);
    return true;
}

namespace {

// The host's interface colours by index.
class InterfaceColorsImpl : public CPMUnknown<IInterfaceColors> {
public:
    explicit InterfaceColorsImpl(IPMUnknown* boss) : CPMUnknown<IInterfaceColors>(boss) {}
    // Searches a fixed table linearly. On a miss, out is left untouched and false is returned. If
    // an index repeats, the first row wins.
    bool GetRGBColor(int32 index, PMRGBColor& out) const override {
        struct Row {
            int32 index;
            PMRGBColor rgb;
        };
        static const Row kTable[] = {
            {1, {1, 1, 1}},                  // white
            {2, {0, 0, 0}},                  // black
            {7, {0.93, 0.93, 0.93}},         // dialog background
            {kDisabledTextColorIndex, {0.6, 0.6, 0.6}},
            {20, {0.16, 0.42, 0.78}},        // accent
            {kRollOverHiliteColorIndex, {0.85, 0.91, 1.0}},
            {kDisabledButtonTextColorIndex, {0.8, 0.8, 0.8}},
            {kButtonTextColorIndex, {1, 1, 1}},
        };
        for (const Row& r : kTable) {
            if (r.index == index) {
                out = r.rgb;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void InstallInterfaceColors(ObjectModel& om) {
    constexpr ImplementationID kInterfaceColorsImpl = 0x00F20013;
    // Registers the factory under this implementation ID, then attaches the interface to the
    // session boss so that queries for kInterfaceColorsIID reach InterfaceColorsImpl.
    AddHostFactory<InterfaceColorsImpl>(om, kInterfaceColorsImpl, "InterfaceColors");
    om.AddInterface(kSessionBoss, kInterfaceColorsIID, kInterfaceColorsImpl);
}

}  // namespace host
