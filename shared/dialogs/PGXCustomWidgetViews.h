// The plug-ins' own drawn widgets: a static text in the widget's own colours, a flat colour
// button, a picture from the plug-in's PNG resources and the roll-over icon button. Each
// takes the edition whose fonts and resources it uses.
#pragma once

#include <memory>

#include "host/ControlViews.h"
#include "shared/Edition.h"

namespace pgx {

// A colour entry as a view uses it. An index entry comes from the host's interface colours;
// when indexAlwaysCounts, an index the host does not know gives black, otherwise no colour.
// An RGB entry counts only when its red component lies within 0..1 (with a little slack).
bool ResolveWidgetColor(const IWidgetColors::Entry& entry, bool indexAlwaysCounts, PMRGBColor& out);

// Static text drawn in the widget's colours, shortened with an ellipsis to the frame's width.
class PGXColorInfoStaticTextWidgetControlView : public DVControlView {
public:
    PGXColorInfoStaticTextWidgetControlView(IPMUnknown* boss, const Edition& edition)
        : DVControlView(boss), fEdition(edition) {}
    ~PGXColorInfoStaticTextWidgetControlView() override = default;
    void Init(const InitData& data) override { DVControlView::Init(data); }
    void Draw(IPMUnknown* viewPort, void* updateRgn) override;

private:
    const Edition& fEdition;
};

// A flat button: filled rectangle, 1-point frame, label.
class PGXColorButtonWidgetControlView : public DVControlView {
public:
    PGXColorButtonWidgetControlView(IPMUnknown* boss, const Edition& edition) : DVControlView(boss), fEdition(edition) {}
    ~PGXColorButtonWidgetControlView() override = default;
    void Init(const InitData& data) override { DVControlView::Init(data); }
    void Draw(IPMUnknown* viewPort, void* updateRgn) override;

private:
    [[maybe_unused]] const Edition& fEdition;
};

// A picture: the edition's PNG resource of the widget's resource id, loaded at the first
// drawing and kept for the life of the view.
class PGXPNGPictureWidgetControlView : public DVControlView {
public:
    PGXPNGPictureWidgetControlView(IPMUnknown* boss, const Edition& edition) : DVControlView(boss), fEdition(edition) {}
    ~PGXPNGPictureWidgetControlView() override;
    void Init(const InitData& data) override { DVControlView::Init(data); }
    void Draw(IPMUnknown* viewPort, void* updateRgn) override;

private:
    const Edition& fEdition;
    std::unique_ptr<PNGIcon> fPicture;
};

// The host's roll-over icon button without its roll-over frame: the icon alone shows the state.
class PGXPNGRollOverIconButtonWidgetControlView : public DVRollOverIconButtonView {
public:
    PGXPNGRollOverIconButtonWidgetControlView(IPMUnknown* boss, const Edition&) : DVRollOverIconButtonView(boss) {}
    ~PGXPNGRollOverIconButtonWidgetControlView() override = default;
    bool DrawsRollOverFrame() const override { return false; }
};

}  // namespace pgx
