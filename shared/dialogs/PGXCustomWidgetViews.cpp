/*
 * Draws the plug-ins' custom widgets through the host's graphics port. Colours come from each
 * widget's colour entries through ResolveWidgetColor or from the host's interface colours, and
 * fonts come from the host's interface font manager. The static text and the button read their
 * label from the alternate text control data. The picture view loads its PNG on the first drawing.
 */
#include "shared/dialogs/PGXCustomWidgetViews.h"

#include "host/Session.h"

namespace pgx {

namespace {

// The ellipsis setting for which text is drawn untruncated.
constexpr int32 kEllipsisOff = 9;
// The horizontal alignment passed for button labels.
constexpr int32 kButtonTextAlignment = 6;

bool InterfaceColor(int32 index, PMRGBColor& out) {
    InterfacePtr<IInterfaceColors> colors(GetExecutionContextSession(), host::kInterfaceColorsIID);
    return colors && colors->GetRGBColor(index, out);
}

// The interface colour of index, black when the host has none.
PMRGBColor InterfaceColorOrBlack(int32 index) {
    PMRGBColor c;
    if (!InterfaceColor(index, c)) c = PMRGBColor{};
    return c;
}

IGraphicsPort::Font InterfaceFont(int32 fontID) {
    // A default font is returned when the manager or the font id is unknown.
    IGraphicsPort::Font font;
    InterfacePtr<IInterfaceFontMgr> fonts(GetExecutionContextSession(), host::kInterfaceFontMgrIID);
    IInterfaceFontMgr::FontInfo info;
    if (fonts && fonts->GetFontInfo(WLocaleSetting::GetLocale(), fontID, info)) {
        font.name = info.name.GetUTF8String();
        font.size = info.size;
        font.style = info.style;
    }
    return font;
}

}  // namespace

bool ResolveWidgetColor(const IWidgetColors::Entry& entry, bool indexAlwaysCounts, PMRGBColor& out) {
    // Index -1 marks an RGB entry. An unknown index gives no colour, or the default colour when
    // indexAlwaysCounts is set.
    if (entry.index != -1) {
        if (InterfaceColor(entry.index, out)) return true;
        if (!indexAlwaysCounts) return false;
        out = PMRGBColor{};
        return true;
    }
    const double red = entry.rgb.red;
    // Only red is checked: red 1.5 gives no colour, while red 1.000000005 passes.
    if (red < -0.00000001 || red > 1.00000001) return false;
    out = entry.rgb;
    return true;
}

void PGXColorInfoStaticTextWidgetControlView::Draw(IPMUnknown* viewPort, void*) {
    InterfacePtr<IWidgetColors> colors(this, host::kWidgetColorsIID);
    InterfacePtr<ITextControlData> text(this, host::kTextControlDataAltIID);
    InterfacePtr<ITextAttributes> attributes(this, host::kTextAttributesIID);
    InterfacePtr<IUIFontSpec> fontSpec(this, host::kUIFontSpecIID);
    InterfacePtr<IGraphicsPort> port(viewPort, host::kGraphicsPortIID);
    if (!colors || !text || !attributes || !fontSpec || !port) return;

    const bool hilited = IsHilited();
    const int32 fontID = hilited ? fontSpec->GetHiliteFontID() : fontSpec->GetFontID();
    const int32 ownFirst = static_cast<int32>(fEdition.prefix);
    IGraphicsPort::Font font;
    // The edition's prefix and prefix + 1 are its own font ids, and both draw in the dialog window
    // font at 11 points; any other id is the host's font.
    if (fontID == ownFirst || fontID == ownFirst + 1) {
        font = InterfaceFont(host::kDialogWindowFontID);
        font.size = 11;
    } else {
        font = InterfaceFont(fontID);
    }

    PMRGBColor textColor;
    // Text uses entry 1, or entry 2 when hilited; because an index always counts here, only an
    // out-of-range RGB entry leaves no text colour.
    const bool haveText = ResolveWidgetColor(colors->GetEntry(hilited ? 2 : 1), true, textColor);
    // A disabled widget replaces the resolved colour with the host's disabled text colour.
    if (haveText && !IsEnabled()) textColor = InterfaceColorOrBlack(host::kDisabledTextColorIndex);

    PMRGBColor background;
    // Background entries 3 and 4 pass indexAlwaysCounts false, so an unknown index leaves the
    // background unpainted.
    if (ResolveWidgetColor(colors->GetEntry(hilited ? 4 : 3), false, background)) port->FillRect(GetBBox(), background);

    if (!haveText) return;
    PMString shown = text->GetString();
    const int32 ellipsis = attributes->GetEllipsisSetting();
    if (ellipsis != kEllipsisOff)
        shown = StringUtils::TruncateWithEllipsis(shown, GetFrame().Width(), font, ellipsis, attributes->GetEllipsisStyle());
    // The frame is moved to the origin and raised 1 unit for the prefix font id, or 2 for any
    // other.
    const PMRect where = GetFrame().MovedTo(0, fontID == ownFirst ? -1 : -2);
    StringUtils::DrawStringRGB(port.get(), shown, where, textColor, font, attributes->GetHorizontalAlignment(),
                               attributes->GetVerticalAlignment());
}

void PGXColorButtonWidgetControlView::Draw(IPMUnknown* viewPort, void*) {
    InterfacePtr<IWidgetColors> colors(this, host::kWidgetColorsIID);
    InterfacePtr<ITextControlData> text(this, host::kTextControlDataAltIID);
    InterfacePtr<IGraphicsPort> port(viewPort, host::kGraphicsPortIID);
    if (!colors || !text || !port) return;

    const bool enabled = IsEnabled();
    const IGraphicsPort::Font font = InterfaceFont(host::kButtonFontID);
    // The label colour comes from the host's button colours, not from the widget's entries.
    const PMRGBColor textColor =
        InterfaceColorOrBlack(enabled ? host::kButtonTextColorIndex : host::kDisabledButtonTextColorIndex);
    PMRGBColor fill, frame;
    // Entries 1 and 2 fill and frame an enabled button, entries 3 and 4 a disabled one.
    const bool haveFill = ResolveWidgetColor(colors->GetEntry(enabled ? 1 : 3), true, fill);
    const bool haveFrame = ResolveWidgetColor(colors->GetEntry(enabled ? 2 : 4), true, frame);
    const PMRect box = GetBBox();
    if (haveFill) port->FillRect(box, fill);
    if (haveFrame) port->StrokeRect(box, frame, 1.0);
    StringUtils::DrawStringRGB(port.get(), text->GetString(), GetFrame().MovedTo(0, 0), textColor, font,
                               kButtonTextAlignment, 0);
}

PGXPNGPictureWidgetControlView::~PGXPNGPictureWidgetControlView() = default;

void PGXPNGPictureWidgetControlView::Draw(IPMUnknown* viewPort, void*) {
    // fPicture is null only before the first draw; the load uses the edition's plug-in ID, so each
    // plug-in reads its own PNGs.
    if (!fPicture) {
        fPicture = std::make_unique<PNGIcon>();
        fPicture->LoadIconW(PluginID(fEdition.prefix), GetRsrcID(), true, false);
    }
    InterfacePtr<IGraphicsPort> port(viewPort, host::kGraphicsPortIID);
    if (port) fPicture->Draw(port.get(), GetBBox());
}

}  // namespace pgx
