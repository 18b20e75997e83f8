// The SDK side of custom-drawn widgets: the recording port, the text helpers, PNG resources and
// the view bases. Like DialogBases.cpp, this code runs in the host and in every plug-in that
// links it, so it reaches the host only through the session and the widget's interfaces.
#include "host/ControlViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "host/HostSession.h"

namespace host {

namespace {

// Formats with %g, so 12.0 prints "12" and 0.5 prints "0.5". Anything within 1e-9 of zero prints
// as "0", which also keeps "-0" out of the text.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::abs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

std::string RectText(const PMRect& r) {
    return Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom);
}

int gPNGLoads = 0;

}  // namespace

std::string HexColor(const PMRGBColor& c) {
    // Each channel is clamped to 0..1, then scaled and rounded to 0..255. For example, {1.0, 0.5,
    // 0.0} gives 255, lround(127.5) = 128 and 0, which is "#FF8000"; a channel of 1.2 also gives
    // FF. buf holds '#', six hex digits and the terminator.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.red), byte(c.green), byte(c.blue));
    return buf;
}

// Gives the one-line text of a recorded op for RecordingPort::Short. Text ops show only the
// top-left corner of their frame, plus both alignment codes.
std::string DrawOp::Short() const {
    switch (kind) {
        case kFill: return "fill " + HexColor(color) + " " + RectText(rect);
        case kStroke: return "frame " + HexColor(color) + " " + Num(lineWidth) + "pt " + RectText(rect);
        case kText:
            return "text \"" + text + "\" " + HexColor(color) + " " + font.name + " " + Num(font.size) + " at " +
                   Num(rect.left) + "," + Num(rect.top) + " align " + std::to_string(hAlign) + "/" +
                   std::to_string(vAlign);
        case kImage:
            return "image " + std::to_string(rsrcID) + " " + std::to_string(width) + "x" + std::to_string(height) +
                   (dimmed ? " dimmed" : "");
    }
    // Reached only for a kind outside the four handled cases.
    return "";
}

// The port answers only to kGraphicsPortIID, returning itself; const_cast is needed because the
// query is const.
IPMUnknown* RecordingPort::QueryInterface(PMIID iid) const {
    return iid == kGraphicsPortIID ? const_cast<RecordingPort*>(this) : nullptr;
}

// Each draw call appends exactly one op in call order and draws nothing, so tests can compare the
// list.
void RecordingPort::FillRect(const PMRect& r, const PMRGBColor& color) {
    DrawOp op;
    op.kind = DrawOp::kFill;
    op.rect = r;
    op.color = color;
    fOps.push_back(op);
}

void RecordingPort::StrokeRect(const PMRect& r, const PMRGBColor& color, double lineWidth) {
    DrawOp op;
    op.kind = DrawOp::kStroke;
    op.rect = r;
    op.color = color;
    op.lineWidth = lineWidth;
    fOps.push_back(op);
}

void RecordingPort::DrawText(const PMString& text, const PMRect& frame, const PMRGBColor& color, const Font& font,
                             int32 hAlign, int32 vAlign) {
    DrawOp op;
    op.kind = DrawOp::kText;
    // The text is stored as UTF-8 so Short can print it directly.
    op.text = text.GetUTF8String();
    op.rect = frame;
    op.color = color;
    op.font = font;
    op.hAlign = hAlign;
    op.vAlign = vAlign;
    fOps.push_back(op);
}

void RecordingPort::DrawImage(uint32 plugin, int32 rsrcID, int32 width, int32 height, const PMRect& r, bool dimmed) {
    DrawOp op;
    op.kind = DrawOp::kImage;
    op.plugin = plugin;
    op.rsrcID = rsrcID;
    op.width = width;
    op.height = height;
    op.rect = r;
    op.dimmed = dimmed;
    fOps.push_back(op);
}

std::string RecordingPort::Short() const {
    std::string out;
    // Ops are joined with "; " in recorded order; with no ops the result is empty.
    for (const DrawOp& op : fOps) out += (out.empty() ? "" : "; ") + op.Short();
    return out;
}

// Approximate width: each character counts as half the font size, so 10 characters at 12 pt
// measure 60 pt.
double TextWidth(const PMString& text, double fontSize) { return text.CharCount() * fontSize / 2.0; }

}  // namespace host

namespace StringUtils {

// Text that fits is returned unchanged. Otherwise characters are dropped from the end until the
// prefix plus "…" fits, down to the ellipsis alone. Example: at 12 pt each character is 6 pt wide,
// so for width 30 the loop keeps 4 characters (24 + 6 = 30).
PMString TruncateWithEllipsis(const PMString& text, double width, const IGraphicsPort::Font& font, int32, int32) {
    if (host::TextWidth(text, font.size) <= width) return text;
    const PMString ellipsis(WideString(std::u16string(1, u'\u2026')));
    const std::u16string units = text.GetWideString().u16();
    int32 keep = text.CharCount();
    auto fits = [&](int32 n) { return host::TextWidth(text.Substring(0, n) + ellipsis, font.size) <= width; };
    while (keep > 0 && !fits(keep)) --keep;
    // Never keep half of a character written as two UTF-16 units.
    if (keep > 0 && units[static_cast<size_t>(keep - 1)] >= 0xD800 && units[static_cast<size_t>(keep - 1)] <= 0xDBFF) --keep;
    PMString out = text.Substring(0, keep) + ellipsis;
    out.SetTranslatable(false);
    return out;
}

void DrawStringRGB(IGraphicsPort* port, const PMString& text, const PMRect& frame, const PMRGBColor& color,
                   const IGraphicsPort::Font& font, int32 hAlign, int32 vAlign) {
    // A null port draws nothing.
    if (port) port->DrawText(text, frame, color, font, hAlign, vAlign);
}

}  // namespace StringUtils

// --- PNG resources ----------------------------------------------------------------------------------

bool PNGIcon::LoadIconW(PluginID plugin, int32 rsrcID, bool, bool) {
    // fLoaded is cleared first, so every failure path below leaves the icon unloaded.
    fLoaded = false;
    host::Session* s = host::Session::Current();
    if (!s) return false;
    std::filesystem::path file;
    // When several plug-ins share the id, the last match wins. The path is <plug-in
    // folder>/(<name> Resources)/png/<rsrcID>.png.
    for (const auto& p : s->PlugIns()) {
        if (p.id == plugin)
            file = p.file.parent_path() / ("(" + p.name + " Resources)") / "png" / (std::to_string(rsrcID) + ".png");
    }
    if (file.empty()) return false;
    std::ifstream in(file, std::ios::binary);
    // Only the first 24 bytes are read: the 8-byte signature, then the first chunk's length and
    // type, then width at 16 and height at 20, both big-endian.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head) || std::string(head + 12, head + 16) != "IHDR")
        return false;
    auto be32 = [&](int at) {
        return (uint32(head[at]) << 24) | (uint32(head[at + 1]) << 16) | (uint32(head[at + 2]) << 8) | uint32(head[at + 3]);
    };
    const uint32 w = be32(16), h = be32(20);
    // Zero sizes and values above the int32 range are refused, so the casts below cannot overflow.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    // Only successful header reads count toward LoadCount.
    ++host::gPNGLoads;
    fPlugin = plugin.Get();
    fRsrcID = rsrcID;
    fWidth = static_cast<int32>(w);
    fHeight = static_cast<int32>(h);
    fLoaded = true;
    return true;
}

void PNGIcon::Draw(IGraphicsPort* port, const PMRect& into, bool dimmed) const {
    // The port receives the plug-in, resource and size, not pixel data; a null port or an unloaded
    // icon draws nothing.
    if (port && fLoaded) port->DrawImage(fPlugin, fRsrcID, fWidth, fHeight, into, dimmed);
}

int PNGIcon::LoadCount() { return host::gPNGLoads; }

// --- View bases ---------------------------------------------------------------------------------------

bool DVControlView::IsEnabled() const {
    // State comes from the widget's IControlView; without that interface the view counts as
    // disabled.
    InterfacePtr<IControlView> view(this, host::kControlViewIID);
    return view && view->IsEnabled();
}

bool DVControlView::IsHilited() const {
    InterfacePtr<IControlView> view(this, host::kControlViewIID);
    return view && view->IsHilited();
}

DVRollOverIconButtonView::~DVRollOverIconButtonView() = default;

// The icon is created on the first draw and kept even if loading failed, so a missing file is not
// searched again on each draw.
void DVRollOverIconButtonView::Draw(IPMUnknown* viewPort, void*) {
    InterfacePtr<IGraphicsPort> port(viewPort, host::kGraphicsPortIID);
    if (!port) return;
    if (!fIcon) {
        fIcon = std::make_unique<PNGIcon>();
        fIcon->LoadIconW(GetRsrcPluginID(), GetRsrcID(), true, false);
    }
    const PMRect box = GetBBox();
    const bool enabled = IsEnabled();
    // The rollover box is drawn only for an enabled, hilited view whose subclass asks for it, and
    // only when the interface color can be read. The icon is drawn afterwards so it sits on top.
    if (enabled && IsHilited() && DrawsRollOverFrame()) {
        InterfacePtr<IInterfaceColors> colors(GetExecutionContextSession(), host::kInterfaceColorsIID);
        PMRGBColor hilite;
        if (colors && colors->GetRGBColor(host::kRollOverHiliteColorIndex, hilite)) {
            port->FillRect(box, hilite);
            port->StrokeRect(box, PMRGBColor{}, 1.0);
        }
    }
    // A disabled view draws its icon dimmed.
    if (fIcon->IsLoaded()) fIcon->Draw(port.get(), box, !enabled);
}
