/*
 * Exposes document, page, page item, swatch, metadata, export and file operations to Duktape
 * scripts as the native functions listed in kAppNatives. Each native reads its arguments from
 * fixed stack slots, resolves a document by its ID through the application's document list and
 * pages and items by position, and reports bad input by raising a script error through Throw,
 * which never returns to the caller. Because pages and items are addressed by index, adding or
 * removing one shifts the indexes a script still holds, while document IDs stay stable until a
 * document closes. Natives that change a document mark it modified; docAdd and a real page size
 * change also record a document event.
 */
#include "AppModel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/Document.h"
#include "host/DocumentExport.h"
#include "host/FileChooser.h"
#include "host/HostSession.h"
#include "platform/Platform.h"

namespace host::script {
namespace {

// What a script may read of a file in one go.
constexpr std::uintmax_t kMaxScriptReadBytes = 16u * 1024u * 1024u;
// Sizes a page may have (points).
constexpr double kMinPageSide = 1, kMaxPageSide = 15552;
// Upper bound shared by docAdd, docSetPageCount and pageAdd; each rejects any count past it with
// the same message.
constexpr int32 kMaxPages = 9999;

// The message is passed through a "%s" format, so a percent sign in a path or swatch name is not
// read as a format directive.
[[noreturn]] void Throw(duk_context* ctx, const std::string& message) {
    (void)duk_error(ctx, DUK_ERR_ERROR, "%s", message.c_str());
    // abort only satisfies [[noreturn]] for the compiler.
    std::abort();  // not reached: duk_error does not return
}

// Throws instead of returning null, so callers can chain calls on the result, as in
// Docs(ctx).AddDoc(...).
DocumentList& Docs(duk_context* ctx) {
    DocumentList* list = DocumentList::GetAppDocumentList();
    if (!list) Throw(ctx, "The application has no document list.");
    return *list;
}

// The argument is coerced to uint32, so a non-numeric value becomes some ID and usually fails the
// lookup. An ID whose document has since closed gives the same "no longer open" error as an ID
// that never existed.
Document* DocArg(duk_context* ctx, duk_idx_t i) {
    const auto id = static_cast<uint32>(duk_to_uint32(ctx, i));
    DocumentList* list = DocumentList::GetAppDocumentList();
    Document* doc = list ? list->FindDocByID(id) : nullptr;
    if (!doc) Throw(ctx, "The document is no longer open.");
    return doc;
}

// The returned reference points into the document's page vector, so any push_back or erase on
// Pages() invalidates it; callers use it at once. For a document with 3 pages, indexes 0 to 2 pass
// and 3 or -1 throw.
Page& PageArg(duk_context* ctx, Document* doc, duk_idx_t i) {
    const int32 index = duk_to_int32(ctx, i);
    if (index < 0 || index >= doc->PageCount()) Throw(ctx, "The page no longer exists.");
    return doc->Pages()[static_cast<size_t>(index)];
}

// Same rule as PageArg for the page's item vector: the reference lives only until items are added
// or removed.
PageItem& ItemArg(duk_context* ctx, Page& page, duk_idx_t i) {
    const int32 index = duk_to_int32(ctx, i);
    if (index < 0 || index >= static_cast<int32>(page.items.size())) Throw(ctx, "The page item no longer exists.");
    return page.items[static_cast<size_t>(index)];
}

// duk_to_number turns a non-numeric string such as "abc" into NaN, and Infinity passes through;
// both are rejected here, so callers only ever see finite numbers.
double Num(duk_context* ctx, duk_idx_t i) {
    const double v = duk_to_number(ctx, i);
    if (!std::isfinite(v)) Throw(ctx, "A number was expected.");
    return v;
}

// Written as a negated conjunction so that NaN, which fails every comparison, would also be
// rejected.
void CheckPageSize(duk_context* ctx, double w, double h) {
    if (!(w >= kMinPageSide && w <= kMaxPageSide && h >= kMinPageSide && h <= kMaxPageSide))
        Throw(ctx, "The page size must be from 1 to 15552 points.");
}

// Accepts only a four-element array of finite numbers in the order top, left, bottom, right. Zero
// width or height is allowed; [10, 20, 5, 30] throws because bottom 5 is above top 10.
Bounds BoundsArg(duk_context* ctx, duk_idx_t i) {
    if (!duk_is_array(ctx, i) || duk_get_length(ctx, i) != 4) Throw(ctx, "Bounds are [top, left, bottom, right].");
    double v[4];
    for (duk_uarridx_t k = 0; k < 4; ++k) {
        // Each element is pushed, converted, then popped, so the stack is back at its starting
        // height before the next index; Num may throw with the element still on the stack, which
        // the script error unwinds.
        duk_get_prop_index(ctx, i, k);
        v[k] = Num(ctx, -1);
        duk_pop(ctx);
    }
    if (v[2] < v[0] || v[3] < v[1]) Throw(ctx, "Bounds are [top, left, bottom, right] with bottom below top.");
    return {v[0], v[1], v[2], v[3]};
}

// Pushes the same order BoundsArg reads, so a value from itemGet can be passed straight back to
// itemSet.
void PushBounds(duk_context* ctx, const Bounds& b) {
    duk_push_array(ctx);
    const double v[4] = {b.top, b.left, b.bottom, b.right};
    for (duk_uarridx_t k = 0; k < 4; ++k) {
        duk_push_number(ctx, v[k]);
        duk_put_prop_index(ctx, -2, k);
    }
}

void PushNumbers(duk_context* ctx, const std::vector<double>& values) {
    duk_push_array(ctx);
    for (size_t k = 0; k < values.size(); ++k) {
        duk_push_number(ctx, values[k]);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(k));
    }
}

// ImageFit::Fill and any value outside the three named cases both fall through to "fill".
const char* FitName(ImageFit f) {
    switch (f) {
        case ImageFit::Proportionally: return "proportionally";
        case ImageFit::Stretch: return "stretch";
        case ImageFit::Fill: break;
    }
    return "fill";
}

// Effective resolution of a placed image in its frame (pixels per inch), as drawn.
void EffectivePpi(const PageItem& item, double& x, double& y) {
    x = y = 0;
    if (item.imageWidth <= 0 || item.imageHeight <= 0 || item.bounds.Width() <= 0 || item.bounds.Height() <= 0) return;
    double sx = item.bounds.Width() / static_cast<double>(item.imageWidth);  // points per pixel
    double sy = item.bounds.Height() / static_cast<double>(item.imageHeight);
    if (item.fit == ImageFit::Fill) sx = sy = std::max(sx, sy);
    if (item.fit == ImageFit::Proportionally) sx = sy = std::min(sx, sy);
    // 72 points make an inch, so dividing by points per pixel gives pixels per inch.
    x = 72.0 / sx;
    y = 72.0 / sy;
}

void Touch(Document* doc) { doc->SetModified(true); }

// --- documents --------------------------------------------------------------------------

duk_ret_t NDocIds(duk_context* ctx) {
    // With no document list the result is an empty array rather than an error, so scripts can
    // enumerate safely at any time.
    duk_push_array(ctx);
    if (DocumentList* list = DocumentList::GetAppDocumentList()) {
        for (int32 i = 0; i < list->GetDocCount(); ++i) {
            duk_push_uint(ctx, list->GetNthDoc(i)->GetID());
            duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
        }
    }
    return 1;
}
duk_ret_t NActiveDoc(duk_context* ctx) {
    DocumentList* list = DocumentList::GetAppDocumentList();
    Document* doc = list ? list->GetActiveDocument() : nullptr;
    if (doc) {
        duk_push_uint(ctx, doc->GetID());
    } else {
        // -1 signals no active document, since real IDs are pushed as unsigned values.
        duk_push_int(ctx, -1);
    }
    return 1;
}
duk_ret_t NSetActiveDoc(duk_context* ctx) {
    Docs(ctx).SetActiveDocument(DocArg(ctx, 0));
    return 0;
}
// docAdd(width, height, pages, visible)
duk_ret_t NDocAdd(duk_context* ctx) {
    // Size and count are validated before the document is built, so a rejected call creates
    // nothing.
    const double w = Num(ctx, 0), h = Num(ctx, 1);
    CheckPageSize(ctx, w, h);
    const int32 pages = duk_to_int32(ctx, 2);
    if (pages < 1 || pages > kMaxPages) Throw(ctx, "A document has from 1 to 9999 pages.");
    auto doc = Document::MakeNew(w, h, pages);
    doc->SetVisible(duk_to_boolean(ctx, 3));
    // A new document has never been saved, so it starts out modified.
    doc->SetModified(true);
    // The list takes ownership; the returned pointer is what the event and the ID refer to.
    Document* added = Docs(ctx).AddDoc(std::move(doc));
    RecordDocumentEvent("new", *added);
    duk_push_uint(ctx, added->GetID());
    return 1;
}
// docOpen(path, visible)
duk_ret_t NDocOpen(duk_context* ctx) {
    const std::string path = ArgStr(ctx, 0);
    std::string err;
    // An empty path string still reaches OpenDoc; its error text is appended to the path in the
    // script error.
    Document* doc = Docs(ctx).OpenDoc(IDFile(std::filesystem::path(path)), &err, duk_to_boolean(ctx, 1));
    if (!doc) Throw(ctx, "Cannot open " + path + ": " + err);
    duk_push_uint(ctx, doc->GetID());
    return 1;
}
// docSave(id, path or "")
duk_ret_t NDocSave(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    // A missing or non-string second argument means save to the document's existing file, which
    // requires it to have one. A failed save returns false instead of throwing, unlike docClose.
    const std::string path = duk_is_string(ctx, 1) ? ArgStr(ctx, 1) : std::string();
    if (path.empty() && !doc->HasFile()) Throw(ctx, "The document has not been saved yet: save it to a file.");
    const bool ok = Docs(ctx).SaveDoc(doc, path.empty() ? IDFile() : IDFile(std::filesystem::path(path)));
    duk_push_boolean(ctx, ok);
    return 1;
}
// docClose(id, saveFirst)
duk_ret_t NDocClose(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    // The save happens first, and a failed save throws before CloseDoc, so the document stays open
    // and its changes are kept.
    if (duk_to_boolean(ctx, 1)) {
        if (!doc->HasFile()) Throw(ctx, "The document has not been saved yet: save it to a file.");
        if (!Docs(ctx).SaveDoc(doc)) Throw(ctx, "The document could not be saved.");
    }
    Docs(ctx).CloseDoc(doc);
    return 0;
}
duk_ret_t NDocInfo(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    duk_push_object(ctx);
    PushStr(ctx, doc->GetNameUTF8());
    duk_put_prop_string(ctx, -2, "name");
    PushStr(ctx, doc->GetFile().GetString());
    duk_put_prop_string(ctx, -2, "path");
    duk_push_boolean(ctx, doc->IsConverted());
    duk_put_prop_string(ctx, -2, "converted");
    duk_push_boolean(ctx, doc->IsModified());
    duk_put_prop_string(ctx, -2, "modified");
    duk_push_boolean(ctx, doc->IsVisible());
    duk_put_prop_string(ctx, -2, "visible");
    // The default page size is reported, not each page's size; pages resized with pageResize can
    // differ from it.
    const Page size = doc->GetDefaultPageSize();
    duk_push_number(ctx, size.width);
    duk_put_prop_string(ctx, -2, "pageWidth");
    duk_push_number(ctx, size.height);
    duk_put_prop_string(ctx, -2, "pageHeight");
    duk_push_int(ctx, doc->PageCount());
    duk_put_prop_string(ctx, -2, "pageCount");
    PushBounds(ctx, doc->GetBleed());
    duk_put_prop_string(ctx, -2, "bleed");
    PushBounds(ctx, doc->GetMargins());
    duk_put_prop_string(ctx, -2, "margins");
    return 1;
}
// Kept for the names scripts of the first model used.
duk_ret_t NDocName(duk_context* ctx) {
    // Same value as docInfo(id).name, for scripts that ask for one field.
    PushStr(ctx, DocArg(ctx, 0)->GetNameUTF8());
    return 1;
}
duk_ret_t NDocPath(duk_context* ctx) {
    // Unlike docInfo, which uses GetString, this returns the path converted to a string.
    PushStr(ctx, DocArg(ctx, 0)->GetFile().GetPath().string());
    return 1;
}
duk_ret_t NDocConverted(duk_context* ctx) {
    duk_push_boolean(ctx, DocArg(ctx, 0)->IsConverted());
    return 1;
}
// docPages(doc) -> [[w, h], ...]; docPages(doc, i) -> [w, h] of page i, undefined when none
// (a page's size without the whole list: a script that walks a long book stays linear).
duk_ret_t NDocPages(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    // Only a numeric second argument selects one page; undefined, the usual case since the slot is
    // fixed, returns the whole list. A fractional index such as 1.5 passes the check and is
    // truncated to page 1; an out-of-range index returns undefined rather than throwing.
    if (duk_is_number(ctx, 1)) {
        const double i = duk_get_number(ctx, 1);
        if (!(i >= 0 && i < doc->PageCount())) return 0;
        const Page& p = doc->Pages()[static_cast<std::size_t>(i)];
        PushNumbers(ctx, {p.width, p.height});
        return 1;
    }
    duk_push_array(ctx);
    duk_uarridx_t i = 0;
    for (const Page& p : doc->Pages()) {
        duk_push_array(ctx);
        duk_push_number(ctx, p.width);
        duk_put_prop_index(ctx, -2, 0);
        duk_push_number(ctx, p.height);
        duk_put_prop_index(ctx, -2, 1);
        duk_put_prop_index(ctx, -2, i++);
    }
    return 1;
}
duk_ret_t NDocSetPageSize(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const double w = Num(ctx, 1), h = Num(ctx, 2);
    CheckPageSize(ctx, w, h);
    // Compared before SetPageSize overwrites the default, so the resized event is recorded only on
    // a real change, while the document is marked modified either way.
    const bool changed = doc->GetDefaultPageSize().width != w || doc->GetDefaultPageSize().height != h;
    doc->SetPageSize(w, h);
    Touch(doc);
    if (changed) RecordDocumentEvent("resized", *doc);
    return 0;
}
duk_ret_t NDocSetPageCount(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const int32 n = duk_to_int32(ctx, 1);
    if (n < 1 || n > kMaxPages) Throw(ctx, "A document has from 1 to 9999 pages.");
    doc->SetPageCount(n);
    Touch(doc);
    return 0;
}
// docSetBox(id, "bleed"|"margins", [t, l, b, r])
duk_ret_t NDocSetBox(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const std::string which = ArgStr(ctx, 1);
    const Bounds b = [&] {
        // Each offset is bounded to 0..432 points, that is 0 to 6 inches, before either box is
        // changed, so a rejected call leaves both boxes as they were.
        if (!duk_is_array(ctx, 2) || duk_get_length(ctx, 2) != 4) Throw(ctx, "Four offsets were expected.");
        double v[4];
        for (duk_uarridx_t k = 0; k < 4; ++k) {
            duk_get_prop_index(ctx, 2, k);
            v[k] = Num(ctx, -1);
            duk_pop(ctx);
            if (v[k] < 0 || v[k] > 6 * 72) Throw(ctx, "An offset must be from 0 to 432 points.");
        }
        return Bounds{v[0], v[1], v[2], v[3]};
    }();
    if (which == "bleed") {
        doc->SetBleed(b);
    } else {
        doc->SetMargins(b);
    }
    Touch(doc);
    return 0;
}
duk_ret_t NDocLabel(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    // find is used rather than operator[] so reading a label never inserts an empty entry; a
    // missing key and an empty label both return "".
    auto it = doc->Labels().find(ArgStr(ctx, 1));
    PushStr(ctx, it == doc->Labels().end() ? std::string() : it->second);
    return 1;
}
duk_ret_t NDocSetLabel(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    doc->Labels()[ArgStr(ctx, 1)] = ArgStr(ctx, 2);
    Touch(doc);
    return 0;
}

// --- pages and page items ----------------------------------------------------------------

duk_ret_t NPageAdd(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    // Refuses to grow past kMaxPages, so the count docAdd accepts stays an invariant.
    if (doc->PageCount() >= kMaxPages) Throw(ctx, "A document has from 1 to 9999 pages.");
    // The new page copies the document's default page size. Its index, count minus one, is
    // returned so the script can address it.
    doc->Pages().push_back(doc->GetDefaultPageSize());
    Touch(doc);
    duk_push_int(ctx, doc->PageCount() - 1);
    return 1;
}
duk_ret_t NPageRemove(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    // Called for the range check only; the index is read again below with the same coercion, so
    // both agree. An invalid index is reported before the last-page rule.
    PageArg(ctx, doc, 1);
    if (doc->PageCount() == 1) Throw(ctx, "A document keeps at least one page.");
    doc->Pages().erase(doc->Pages().begin() + duk_to_int32(ctx, 1));
    Touch(doc);
    return 0;
}
duk_ret_t NPageResize(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    Page& page = PageArg(ctx, doc, 1);
    const double w = Num(ctx, 2), h = Num(ctx, 3);
    CheckPageSize(ctx, w, h);
    page.width = w;
    page.height = h;
    Touch(doc);
    return 0;
}
duk_ret_t NItemCount(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    duk_push_int(ctx, static_cast<int32>(PageArg(ctx, doc, 1).items.size()));
    return 1;
}
duk_ret_t NItemGet(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    // Both references are used before anything can change the vectors, so they stay valid for the
    // whole call.
    const PageItem& item = ItemArg(ctx, PageArg(ctx, doc, 1), 2);
    duk_push_object(ctx);
    auto put = [&](const char* key, const std::string& v) {
        PushStr(ctx, v);
        duk_put_prop_string(ctx, -2, key);
    };
    put("type", item.type);
    put("name", item.name);
    put("label", item.label);
    put("fill", item.fill);
    put("stroke", item.stroke);
    put("image", item.image);
    put("fit", FitName(item.fit));
    duk_push_number(ctx, item.strokeWeight);
    duk_put_prop_string(ctx, -2, "strokeWeight");
    duk_push_boolean(ctx, item.nonprinting);
    duk_put_prop_string(ctx, -2, "nonprinting");
    PushBounds(ctx, item.bounds);
    duk_put_prop_string(ctx, -2, "bounds");
    duk_push_number(ctx, static_cast<double>(item.imageWidth));
    duk_put_prop_string(ctx, -2, "imageWidth");
    duk_push_number(ctx, static_cast<double>(item.imageHeight));
    duk_put_prop_string(ctx, -2, "imageHeight");
    double px = 0, py = 0;
    EffectivePpi(item, px, py);
    PushNumbers(ctx, {px, py});
    // effectivePpi is [x, y]; [0, 0] means no placed image or a frame without size.
    duk_put_prop_string(ctx, -2, "effectivePpi");
    return 1;
}
void CheckSwatch(duk_context* ctx, Document* doc, const std::string& name) {
    // The empty name and "None" both mean no colour and need no swatch; any other name must
    // already exist in the document.
    if (!name.empty() && name != "None" && !doc->FindSwatch(name)) Throw(ctx, "No swatch named \"" + name + "\".");
}
// itemSet(doc, page, item, key, value)
duk_ret_t NItemSet(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    PageItem& item = ItemArg(ctx, PageArg(ctx, doc, 1), 2);
    const std::string key = ArgStr(ctx, 3);
    // Each key validates its own value, and an unknown key or bad value throws before Touch, so a
    // failed call leaves the item and the modified flag unchanged.
    if (key == "name") {
        item.name = ArgStr(ctx, 4);
    } else if (key == "label") {
        item.label = ArgStr(ctx, 4);
    } else if (key == "bounds") {
        item.bounds = BoundsArg(ctx, 4);
    } else if (key == "fill" || key == "stroke") {
        const std::string name = ArgStr(ctx, 4);
        CheckSwatch(ctx, doc, name);
        (key == "fill" ? item.fill : item.stroke) = name == "None" ? std::string() : name;
    } else if (key == "strokeWeight") {
        const double w = Num(ctx, 4);
        if (w < 0 || w > 800) Throw(ctx, "A stroke weight must be from 0 to 800 points.");
        item.strokeWeight = w;
    } else if (key == "nonprinting") {
        item.nonprinting = duk_to_boolean(ctx, 4) != 0;
    } else if (key == "fit") {
        const std::string f = ArgStr(ctx, 4);
        if (f == "fill") {
            item.fit = ImageFit::Fill;
        } else if (f == "proportionally") {
            item.fit = ImageFit::Proportionally;
        } else if (f == "stretch") {
            item.fit = ImageFit::Stretch;
        } else {
            Throw(ctx, "Unknown fit option.");
        }
    } else {
        Throw(ctx, "Unknown page item property " + key + ".");
    }
    Touch(doc);
    return 0;
}
// itemAdd(doc, page, bounds) -> index
duk_ret_t NItemAdd(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    Page& page = PageArg(ctx, doc, 1);
    PageItem item;
    // Because itemSet is registered with 3 arguments, an omitted bounds argument arrives as
    // undefined and gives a one-inch square at the page origin.
    item.bounds = duk_is_undefined(ctx, 2) ? Bounds{0, 0, 72, 72} : BoundsArg(ctx, 2);
    page.items.push_back(item);
    Touch(doc);
    duk_push_int(ctx, static_cast<int32>(page.items.size()) - 1);
    return 1;
}
duk_ret_t NItemRemove(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    Page& page = PageArg(ctx, doc, 1);
    ItemArg(ctx, page, 2);
    page.items.erase(page.items.begin() + duk_to_int32(ctx, 2));
    Touch(doc);
    return 0;
}
// itemPlace(doc, page, item, path)
duk_ret_t NItemPlace(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    PageItem& item = ItemArg(ctx, PageArg(ctx, doc, 1), 2);
    const std::string path = ArgStr(ctx, 3);
    int64 w = 0, h = 0;
    std::string type, err;
    // The image size and type are read before the item is touched, so a file that cannot be read
    // leaves the item unchanged.
    if (!ReadImageInfo(path, w, h, type, &err)) Throw(ctx, "Cannot place the file: " + err);
    std::error_code ec;
    // The path is stored absolute and normalised so the link does not depend on the script's
    // working directory.
    item.image = std::filesystem::absolute(path, ec).lexically_normal().string();
    item.imageWidth = w;
    item.imageHeight = h;
    Touch(doc);
    PushStr(ctx, type);
    return 1;
}

// --- swatches ----------------------------------------------------------------------------

duk_ret_t NSwatches(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    duk_push_array(ctx);
    duk_uarridx_t i = 0;
    for (const Swatch& s : doc->Swatches()) {
        duk_push_object(ctx);
        PushStr(ctx, s.name);
        duk_put_prop_string(ctx, -2, "name");
        PushStr(ctx, s.space);
        duk_put_prop_string(ctx, -2, "space");
        PushNumbers(ctx, s.values);
        duk_put_prop_string(ctx, -2, "colorValue");
        // used is asked per swatch, so the result reflects the current page items at call time.
        duk_push_boolean(ctx, doc->IsSwatchUsed(s.name));
        duk_put_prop_string(ctx, -2, "used");
        duk_put_prop_index(ctx, -2, i++);
    }
    return 1;
}
// swatchAdd(doc, name, space, values)
duk_ret_t NSwatchAdd(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    Swatch s(ArgStr(ctx, 1));
    s.space = ArgStr(ctx, 2);
    if (s.space != "CMYK" && s.space != "RGB" && s.space != "Gray") Throw(ctx, "A colour space is CMYK, RGB or Gray.");
    // Each space fixes how many components it has and their top value: CMYK takes 4 values of
    // 0..100, RGB 3 of 0..255, Gray 1 of 0..100. For example, RGB [255, 128, 0] is accepted and
    // [256, 0, 0] is rejected.
    const size_t want = s.space == "CMYK" ? 4 : (s.space == "RGB" ? 3 : 1);
    const double top = s.space == "RGB" ? 255 : 100;
    if (!duk_is_array(ctx, 3) || duk_get_length(ctx, 3) != want) Throw(ctx, "The colour value does not fit its space.");
    for (duk_uarridx_t k = 0; k < want; ++k) {
        duk_get_prop_index(ctx, 3, k);
        const double v = Num(ctx, -1);
        duk_pop(ctx);
        if (v < 0 || v > top) Throw(ctx, "A colour value is out of range.");
        s.values.push_back(v);
    }
    // The name is checked after the values, so a script passing both a bad value and an empty name
    // sees the value error first.
    if (s.name.empty()) Throw(ctx, "A swatch needs a name.");
    // AddSwatch returns false for a name already taken, which is reported as a conflict.
    if (!doc->AddSwatch(s)) Throw(ctx, "The name \"" + s.name + "\" is already in use by another swatch.");
    Touch(doc);
    return 0;
}
duk_ret_t NSwatchDelete(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const std::string name = ArgStr(ctx, 1);
    // Built-in swatches are refused before the lookup, so their names never reach DeleteSwatch.
    if (IsBuiltInSwatch(name)) Throw(ctx, "The swatch \"" + name + "\" cannot be deleted.");
    if (!doc->DeleteSwatch(name)) Throw(ctx, "No swatch named \"" + name + "\".");
    Touch(doc);
    return 0;
}

// --- metadata --------------------------------------------------------------------------

duk_ret_t NDocGetArray(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const MetaData* meta = doc->GetMetaData();
    // A document without metadata gives undefined here and in docGetText, while the setters return
    // false; scripts can tell "no metadata" from an empty value.
    if (!meta) return 0;  // undefined
    const std::vector<std::string> items = meta->GetArray(ArgStr(ctx, 1), ArgStr(ctx, 2));
    duk_push_array(ctx);
    for (std::size_t i = 0; i < items.size(); ++i) {
        PushStr(ctx, items[i]);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    return 1;
}
duk_ret_t NDocSetArray(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    MetaData* meta = doc->GetMetaData();
    if (!meta) {
        duk_push_false(ctx);
        return 1;
    }
    std::vector<std::string> items;
    // Every element is converted with ArgStr, so non-string values are stored as their string
    // forms.
    const duk_size_t n = duk_get_length(ctx, 3);
    for (duk_size_t i = 0; i < n; ++i) {
        duk_get_prop_index(ctx, 3, static_cast<duk_uarridx_t>(i));
        items.push_back(ArgStr(ctx, -1));
        duk_pop(ctx);
    }
    meta->SetArray(ArgStr(ctx, 1), ArgStr(ctx, 2), std::move(items));
    Touch(doc);
    duk_push_true(ctx);
    return 1;
}
duk_ret_t NDocGetText(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const MetaData* meta = doc->GetMetaData();
    if (!meta) return 0;
    PushStr(ctx, meta->GetText(ArgStr(ctx, 1), ArgStr(ctx, 2)));
    return 1;
}
duk_ret_t NDocSetText(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    MetaData* meta = doc->GetMetaData();
    if (!meta) {
        duk_push_false(ctx);
        return 1;
    }
    meta->SetText(ArgStr(ctx, 1), ArgStr(ctx, 2), ArgStr(ctx, 3));
    Touch(doc);
    duk_push_true(ctx);
    return 1;
}

// --- export ---------------------------------------------------------------------------------

duk_ret_t NPresetExists(duk_context* ctx) {
    // The settings are filled and then discarded; only whether the preset was found is returned.
    PDFExportSettings s;
    duk_push_boolean(ctx, FindPDFExportPreset(ArgStr(ctx, 0), s));
    return 1;
}
// exportPDF(doc, path, presetName or "")
duk_ret_t NExportPDF(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const std::string path = ArgStr(ctx, 1), preset = ArgStr(ctx, 2);
    PDFExportSettings settings;
    std::string err;
    // An empty preset name keeps the default-constructed settings; a named preset that cannot be
    // found throws before any export starts.
    if (!preset.empty() && !FindPDFExportPreset(preset, settings, &err)) Throw(ctx, "Cannot export: " + err);
    if (!ExportPDF(*doc, path, settings, &err)) Throw(ctx, "Cannot export: " + err);
    return 0;
}
// exportJPEG(doc, path, resolution, quality, pageIndex, includeBleed)
duk_ret_t NExportJPEG(duk_context* ctx) {
    Document* doc = DocArg(ctx, 0);
    const std::string path = ArgStr(ctx, 1);
    JPEGExportSettings s;
    s.resolution = Num(ctx, 2);
    // Apart from the finite resolution check, these values go to ExportJPEG as given, and any
    // error it reports becomes the script error.
    s.quality = duk_to_int32(ctx, 3);
    s.pageIndex = duk_to_int32(ctx, 4);
    s.includeBleed = duk_to_boolean(ctx, 5);
    std::string err;
    if (!ExportJPEG(*doc, path, s, &err)) Throw(ctx, "Cannot export: " + err);
    return 0;
}

// --- the scripts' files ----------------------------------------------------------------------

duk_ret_t NFileRead(duk_context* ctx) {
    const std::filesystem::path p(ArgStr(ctx, 0));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) Throw(ctx, "No file " + p.string() + ".");
    // The size limit is checked before reading, so a script cannot pull more than 16 MiB into
    // memory through this call.
    if (std::filesystem::file_size(p, ec) > kMaxScriptReadBytes) Throw(ctx, "The file is too big to read: " + p.string());
    std::string bytes;
    if (!platform::ReadFileBytes(p, bytes)) Throw(ctx, "Cannot read " + p.string() + ".");
    // A leading UTF-8 byte order mark is dropped so scripts get the text itself.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    PushStr(ctx, bytes);
    return 1;
}
// fileWrite(path, text, append): true, or an error naming the file and the system's reason.
duk_ret_t NFileWrite(duk_context* ctx) {
    const std::filesystem::path p(ArgStr(ctx, 0));
    const std::string text = ArgStr(ctx, 1);
    bool ok;
    int error = 0;
    // Appending writes in place through a stream; errno is cleared first so that only a failure
    // from this write supplies the reason. Overwriting goes through WriteFileAtomic with mode
    // 0644, which reports its own error code.
    if (duk_to_boolean(ctx, 2)) {
        errno = 0;
        std::ofstream out(p, std::ios::binary | std::ios::app);
        ok = static_cast<bool>(out << text) && static_cast<bool>(out.flush());
        error = errno;
    } else {
        ok = platform::WriteFileAtomic(p, text, 0644, nullptr, &error);
    }
    if (!ok)
        Throw(ctx, "cannot write " + p.string() +
                       (error != 0 ? ": " + std::system_category().message(error) : ""));
    duk_push_boolean(ctx, true);
    return 1;
}
duk_ret_t NIsFolder(duk_context* ctx) {
    std::error_code ec;
    // Any filesystem error is swallowed through ec and reported as false, the same as a path that
    // is not a directory.
    duk_push_boolean(ctx, std::filesystem::is_directory(std::filesystem::path(ArgStr(ctx, 0)), ec));
    return 1;
}
// chooseFile(save, title, proposedName) -> path or ""
duk_ret_t NChooseFile(duk_context* ctx) {
    const FileChoice c = ChooseFile(duk_to_boolean(ctx, 0), ArgStr(ctx, 1), ArgStr(ctx, 2));
    // A cancelled dialog returns an empty string instead of throwing, so scripts test the result.
    PushStr(ctx, c.chosen ? c.file.string() : std::string());
    return 1;
}

}  // namespace

// Duktape normalises each call to the listed argument count, filling missing arguments with
// undefined and dropping extras; natives such as docPages, docSave and itemAdd rely on that to
// detect omitted arguments. The null entry ends the list, as duk_put_function_list requires.
const duk_function_list_entry kAppNatives[] = {
    {"docIds", NDocIds, 0},
    {"activeDoc", NActiveDoc, 0},
    {"setActiveDoc", NSetActiveDoc, 1},
    {"docAdd", NDocAdd, 4},
    {"docOpen", NDocOpen, 2},
    {"docSave", NDocSave, 2},
    {"docClose", NDocClose, 2},
    {"docInfo", NDocInfo, 1},
    {"docName", NDocName, 1},
    {"docPath", NDocPath, 1},
    {"docConverted", NDocConverted, 1},
    {"docPages", NDocPages, 2},
    {"docSetPageSize", NDocSetPageSize, 3},
    {"docSetPageCount", NDocSetPageCount, 2},
    {"docSetBox", NDocSetBox, 3},
    {"docLabel", NDocLabel, 2},
    {"docSetLabel", NDocSetLabel, 3},
    {"pageAdd", NPageAdd, 1},
    {"pageRemove", NPageRemove, 2},
    {"pageResize", NPageResize, 4},
    {"itemCount", NItemCount, 2},
    {"itemGet", NItemGet, 3},
    {"itemSet", NItemSet, 5},
    {"itemAdd", NItemAdd, 3},
    {"itemRemove", NItemRemove, 3},
    {"itemPlace", NItemPlace, 4},
    {"swatches", NSwatches, 1},
    {"swatchAdd", NSwatchAdd, 4},
    {"swatchDelete", NSwatchDelete, 2},
    {"docGetArray", NDocGetArray, 3},
    {"docSetArray", NDocSetArray, 4},
    {"docGetText", NDocGetText, 3},
    {"docSetText", NDocSetText, 4},
    {"presetExists", NPresetExists, 1},
    {"exportPDF", NExportPDF, 3},
    {"exportJPEG", NExportJPEG, 6},
    {"fileRead", NFileRead, 1},
    {"fileWrite", NFileWrite, 3},
    {"isFolder", NIsFolder, 1},
    {"chooseFile", NChooseFile, 3},
    {nullptr, nullptr, 0},
};

}  // namespace host::script
