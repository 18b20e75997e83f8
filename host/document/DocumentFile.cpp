// The document's file: JSON text, written aside and renamed into place.
#include <jansson.h>

#include <cstdlib>

#include "host/Document.h"
#include "platform/Platform.h"

namespace host {
namespace {

// FromJSON refuses a root whose "format" key is missing, is not a string or differs from this tag,
// and does so before it reads any other section.
constexpr const char* kFormat = "pgx-host-document";
// ToJSON writes this into every file as "version". FromJSON tells old swatches from new ones by
// their shape: a plain string is a name only, an object is a named colour.
constexpr int kVersion = 2;
// A document file is small; anything much bigger is not one of ours.
constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

// Lets a unique_ptr own one jansson reference. The values set into the root with the _new calls
// hand their references to it, so releasing the root frees the whole tree.
struct JsonDecref {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDecref>;

// json_dumps returns text from malloc, so the text must be released with free and not with delete.
struct FreeDump {
    void operator()(char* p) const { std::free(p); }
};

// Stores the message only when the caller asked for one. It returns null so a loader can end with
// return Fail(...).
std::nullptr_t Fail(std::string* err, const std::string& text) {
    if (err) *err = text;
    return nullptr;
}

// Appends each element to out. A non-array, or any element that is not a string, gives false, but
// strings appended before that element stay in out. Lengths come from jansson, so embedded NUL
// bytes are kept.
bool ReadStrings(json_t* arr, std::vector<std::string>& out) {
    if (!json_is_array(arr)) return false;
    size_t i;
    json_t* v;
    json_array_foreach(arr, i, v) {
        if (!json_is_string(v)) return false;
        out.emplace_back(json_string_value(v), json_string_length(v));
    }
    return true;
}

// A missing key and a non-string value both give the empty string, so callers cannot tell either
// from an explicit empty text.
std::string Str(json_t* obj, const char* key) {
    json_t* v = json_object_get(obj, key);
    return json_is_string(v) ? std::string(json_string_value(v), json_string_length(v)) : std::string();
}

// A missing key counts as success and leaves out at the caller's default. Only a present value
// that is not a number fails, and json_is_number accepts both integers and reals.
bool Num(json_t* obj, const char* key, double& out) {
    json_t* v = json_object_get(obj, key);
    if (!v) return true;
    if (!json_is_number(v)) return false;
    out = json_number_value(v);
    return true;
}

// The same rule one level up. A missing box keeps the Bounds as they were, a present non-object
// fails, and each side may be absent on its own. The && chain stops at the first bad side, so the
// sides before it may already be overwritten.
bool ReadBox(json_t* root, const char* key, Bounds& b) {
    json_t* o = json_object_get(root, key);
    if (!o) return true;
    if (!json_is_object(o)) return false;
    return Num(o, "top", b.top) && Num(o, "left", b.left) && Num(o, "bottom", b.bottom) && Num(o, "right", b.right);
}

// All four sides are always written as reals, so ReadBox reads back the same numbers.
json_t* BoxToJson(const Bounds& b) {
    json_t* o = json_object();
    json_object_set_new(o, "top", json_real(b.top));
    json_object_set_new(o, "left", json_real(b.left));
    json_object_set_new(o, "bottom", json_real(b.bottom));
    json_object_set_new(o, "right", json_real(b.right));
    return o;
}

json_t* StringsToJson(const std::vector<std::string>& items) {
    json_t* arr = json_array();
    for (const std::string& s : items) json_array_append_new(arr, json_stringn(s.data(), s.size()));
    return arr;
}

// Fill, and any value outside the three named ones, come out as "fill".
const char* FitName(ImageFit f) {
    switch (f) {
        case ImageFit::Proportionally: return "proportionally";
        case ImageFit::Stretch: return "stretch";
        case ImageFit::Fill: break;
    }
    return "fill";
}

// An unknown name, or the empty one Str gives for a missing "fit", reads as Fill. Together with
// FitName this keeps the three fits unchanged through a save and reload.
ImageFit FitFromName(const std::string& s) {
    if (s == "proportionally") return ImageFit::Proportionally;
    if (s == "stretch") return ImageFit::Stretch;
    return ImageFit::Fill;
}

// Fills item from one element of a page's items array. On the first malformed field it returns
// false with the reason in why. Optional texts default to empty. Bounds are required as a
// four-number array in top, left, bottom, right order, the same order ItemToJson writes.
bool ReadItem(json_t* o, PageItem& item, std::string& why) {
    if (!json_is_object(o)) {
        why = "a page item is not an object";
        return false;
    }
    // A present type that is not a string must fail here, because Str alone would quietly read it
    // as empty.
    if (json_t* t = json_object_get(o, "type"); t && !json_is_string(t)) {
        why = "a page item's type is not a text";
        return false;
    }
    // Only a non-empty type replaces item.type, so an item that omits it keeps the type PageItem
    // starts with.
    if (const std::string t = Str(o, "type"); !t.empty()) item.type = t;
    item.name = Str(o, "name");
    item.label = Str(o, "label");
    item.fill = Str(o, "fill");
    item.stroke = Str(o, "stroke");
    item.image = Str(o, "image");
    item.fit = FitFromName(Str(o, "fit"));
    // json_is_true of a missing key is false, so an absent flag means printing. A present value
    // that is not a boolean fails.
    json_t* nonprinting = json_object_get(o, "nonprinting");
    if (nonprinting && !json_is_boolean(nonprinting)) {
        why = "a page item's nonprinting flag is not true or false";
        return false;
    }
    item.nonprinting = json_is_true(nonprinting);
    json_t* b = json_object_get(o, "bounds");
    // json_is_array of a missing key is false, so a missing "bounds" key fails here like a
    // wrong-sized array.
    if (!json_is_array(b) || json_array_size(b) != 4) {
        why = "a page item without bounds";
        return false;
    }
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
        json_t* n = json_array_get(b, i);
        if (!json_is_number(n)) {
            why = "a page item's bounds are not numbers";
            return false;
        }
        v[i] = json_number_value(n);
    }
    item.bounds = {v[0], v[1], v[2], v[3]};
    // Absent numbers stay 0, because Num leaves its output alone when the key is missing.
    double w = 0, iw = 0, ih = 0;
    if (!Num(o, "strokeWeight", w) || !Num(o, "imageWidth", iw) || !Num(o, "imageHeight", ih)) {
        why = "a page item's number is not a number";
        return false;
    }
    item.strokeWeight = w;
    // Image sizes are read as doubles and truncated toward zero, so 1200.9 becomes 1200.
    item.imageWidth = static_cast<int64>(iw);
    item.imageHeight = static_cast<int64>(ih);
    return true;
}

// Omits empty optional texts. strokeWeight is written only beside a stroke, and the image size and
// fit only beside an image. On reload ReadItem gives the omitted ones 0 and Fill.
json_t* ItemToJson(const PageItem& item) {
    json_t* o = json_object();
    json_object_set_new(o, "type", json_string(item.type.c_str()));
    if (!item.name.empty()) json_object_set_new(o, "name", json_stringn(item.name.data(), item.name.size()));
    if (!item.label.empty()) json_object_set_new(o, "label", json_stringn(item.label.data(), item.label.size()));
    json_t* b = json_array();
    for (double v : {item.bounds.top, item.bounds.left, item.bounds.bottom, item.bounds.right})
        json_array_append_new(b, json_real(v));
    json_object_set_new(o, "bounds", b);
    if (!item.fill.empty()) json_object_set_new(o, "fill", json_stringn(item.fill.data(), item.fill.size()));
    if (!item.stroke.empty()) {
        json_object_set_new(o, "stroke", json_stringn(item.stroke.data(), item.stroke.size()));
        json_object_set_new(o, "strokeWeight", json_real(item.strokeWeight));
    }
    if (!item.image.empty()) {
        json_object_set_new(o, "image", json_stringn(item.image.data(), item.image.size()));
        json_object_set_new(o, "imageWidth", json_integer(item.imageWidth));
        json_object_set_new(o, "imageHeight", json_integer(item.imageHeight));
        json_object_set_new(o, "fit", json_string(FitName(item.fit)));
    }
    // Written only when true; ReadItem reads an absent key as false.
    if (item.nonprinting) json_object_set_new(o, "nonprinting", json_true());
    return o;
}

}  // namespace

// Checks that the path is a regular file no bigger than kMaxFileBytes, reads every byte and parses
// them with FromJSON. A failure returns null with the reason in err.
std::unique_ptr<Document> Document::Load(const IDFile& file, std::string* err) {
    // A document may live in any folder, which no start-up sweep of folders visits: opening one
    // takes what killed saves and exports noted and left, wherever they are.
    platform::RemoveNotedInterruptedWrites();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file.GetPath(), ec);
    // A missing path and a directory both end here with the same message. The size check comes
    // before reading, so an oversized file is never loaded into memory.
    if (ec || !std::filesystem::is_regular_file(file.GetPath(), ec)) return Fail(err, "cannot open " + file.GetString());
    if (size > kMaxFileBytes) return Fail(err, "not a document: the file is too big");
    std::string bytes;
    if (!platform::ReadFileBytes(file.GetPath(), bytes)) return Fail(err, "cannot read " + file.GetString());
    std::unique_ptr<Document> doc = FromJSON(bytes, err);
    // The file is recorded only after a successful parse. Documents built straight from FromJSON
    // have none.
    if (doc) doc->fFile = file;
    return doc;
}

// Every section except "format" is optional and keeps the new Document's defaults when absent. A
// present section of the wrong shape fails the whole load. The partly filled Document is freed on
// that return, so the caller gets either a full Document or null.
std::unique_ptr<Document> Document::FromJSON(const std::string& bytes, std::string* err) {
    json_error_t jerr;
    // JsonPtr releases the parsed tree on every return below.
    JsonPtr root(json_loadb(bytes.data(), bytes.size(), 0, &jerr));
    if (!root || !json_is_object(root.get())) return Fail(err, std::string("not a document: ") + jerr.text);
    json_t* r = root.get();
    json_t* format = json_object_get(r, "format");
    if (!json_is_string(format) || std::string(json_string_value(format)) != kFormat)
        return Fail(err, "not a document: wrong format");
    auto doc = std::make_unique<Document>();
    // Width and height may each be missing inside pageSize and then keep their defaults. Only a
    // non-object pageSize or a non-number value fails.
    if (json_t* ps = json_object_get(r, "pageSize")) {
        if (!json_is_object(ps) || !Num(ps, "width", doc->fPageWidth) || !Num(ps, "height", doc->fPageHeight))
            return Fail(err, "pageSize is not a width and height");
    }
    if (json_t* pages = json_object_get(r, "pages")) {
        if (!json_is_array(pages)) return Fail(err, "pages is not an array");
        size_t i;
        json_t* pg;
        // An element that is not an object gives null from json_object_get, so it fails the same
        // width and height check.
        json_array_foreach(pages, i, pg) {
            json_t* w = json_object_get(pg, "width");
            json_t* h = json_object_get(pg, "height");
            if (!json_is_number(w) || !json_is_number(h)) return Fail(err, "page without width and height");
            Page page{json_number_value(w), json_number_value(h), {}};
            if (json_t* items = json_object_get(pg, "items")) {
                if (!json_is_array(items)) return Fail(err, "a page's items are not an array");
                size_t k;
                json_t* o;
                json_array_foreach(items, k, o) {
                    PageItem item;
                    std::string why;
                    if (!ReadItem(o, item, why)) return Fail(err, why);
                    page.items.push_back(std::move(item));
                }
            }
            doc->fPages.push_back(std::move(page));
        }
        // Without a pageSize the first page's size becomes the document's. For example, pages 612
        // x 792 and 842 x 595 give a 612 x 792 document. A present pageSize always wins.
        if (!json_object_get(r, "pageSize") && !doc->fPages.empty()) {
            doc->fPageWidth = doc->fPages.front().width;
            doc->fPageHeight = doc->fPages.front().height;
        }
    }
    // Absent bleed or margins keep the defaults, and absent sides keep theirs, as ReadBox allows.
    if (!ReadBox(r, "bleed", doc->fBleed)) return Fail(err, "bleed is not a box");
    if (!ReadBox(r, "margins", doc->fMargins)) return Fail(err, "margins is not a box");
    if (json_t* sw = json_object_get(r, "swatches")) {
        if (!json_is_array(sw)) return Fail(err, "swatches is not a list");
        size_t i;
        json_t* v;
        json_array_foreach(sw, i, v) {
            if (json_is_string(v)) {  // version 1: names only
                doc->fSwatches.emplace_back(std::string(json_string_value(v), json_string_length(v)));
                continue;
            }
            // An object swatch must carry a string name. Its space and values are optional.
            if (!json_is_object(v) || !json_is_string(json_object_get(v, "name")))
                return Fail(err, "swatches is not a list of texts or named colours");
            Swatch s(Str(v, "name"));
            // Only a non-empty space replaces the one Swatch starts with.
            if (const std::string space = Str(v, "space"); !space.empty()) s.space = space;
            if (json_t* vals = json_object_get(v, "values")) {
                if (!json_is_array(vals)) return Fail(err, "a swatch's values are not a list");
                size_t k;
                json_t* n;
                json_array_foreach(vals, k, n) {
                    if (!json_is_number(n)) return Fail(err, "a swatch's values are not numbers");
                    s.values.push_back(json_number_value(n));
                }
            }
            doc->fSwatches.push_back(std::move(s));
        }
    }
    if (json_t* labels = json_object_get(r, "labels")) {
        if (!json_is_object(labels)) return Fail(err, "labels is not an object");
        const char* key;
        json_t* v;
        // Label values that are not strings are skipped quietly rather than failing the load.
        json_object_foreach(labels, key, v) {
            if (json_is_string(v)) doc->fLabels[key] = std::string(json_string_value(v), json_string_length(v));
        }
    }
    // A missing key, or any value but true, reads as not converted.
    doc->fConverted = json_is_true(json_object_get(r, "converted"));
    // Holds namespace, then property name, then value. Namespaces that are not objects and values
    // that are neither a string nor an array of strings are skipped without error.
    if (json_t* meta = json_object_get(r, "metadata")) {
        if (!json_is_object(meta)) return Fail(err, "metadata is not an object");
        const char* ns;
        json_t* props;
        json_object_foreach(meta, ns, props) {
            if (!json_is_object(props)) continue;
            const char* name;
            json_t* value;
            json_object_foreach(props, name, value) {
                if (json_is_string(value)) {
                    doc->fMeta->All()[ns][name] = std::string(json_string_value(value), json_string_length(value));
                } else {
                    std::vector<std::string> items;
                    // ReadStrings fills a fresh vector, so a partly read array is dropped and
                    // nothing is stored for that name.
                    if (ReadStrings(value, items)) doc->fMeta->All()[ns][name] = std::move(items);
                }
            }
        }
    }
    return doc;
}

// Writes every section, empty ones too, in insertion order thanks to JSON_PRESERVE_ORDER, with
// two-space indent and a closing newline. Swatches are always written as objects. If json_dumps
// fails the result is empty text, which SaveACopy treats as failure.
std::string Document::ToJSON() const {
    JsonPtr root(json_object());
    json_t* r = root.get();
    json_object_set_new(r, "format", json_string(kFormat));
    json_object_set_new(r, "version", json_integer(kVersion));
    json_t* ps = json_object();
    json_object_set_new(ps, "width", json_real(fPageWidth));
    json_object_set_new(ps, "height", json_real(fPageHeight));
    json_object_set_new(r, "pageSize", ps);
    json_object_set_new(r, "bleed", BoxToJson(fBleed));
    json_object_set_new(r, "margins", BoxToJson(fMargins));
    json_t* pages = json_array();
    for (const Page& p : fPages) {
        json_t* pg = json_object();
        json_object_set_new(pg, "width", json_real(p.width));
        json_object_set_new(pg, "height", json_real(p.height));
        if (!p.items.empty()) {
            json_t* items = json_array();
            for (const PageItem& item : p.items) json_array_append_new(items, ItemToJson(item));
            json_object_set_new(pg, "items", items);
        }
        json_array_append_new(pages, pg);
    }
    json_object_set_new(r, "pages", pages);
    json_t* meta = json_object();
    // A Document without fMeta still gets an empty "metadata" object.
    if (fMeta) {
        for (const auto& [ns, props] : fMeta->All()) {
            json_t* obj = json_object();
            for (const auto& [name, value] : props) {
                // Each metadata value holds either one string or a list of strings.
                if (const auto* s = std::get_if<std::string>(&value)) {
                    json_object_set_new(obj, name.c_str(), json_stringn(s->data(), s->size()));
                } else {
                    json_object_set_new(obj, name.c_str(), StringsToJson(std::get<std::vector<std::string>>(value)));
                }
            }
            json_object_set_new(meta, ns.c_str(), obj);
        }
    }
    json_object_set_new(r, "metadata", meta);
    json_t* sw = json_array();
    for (const Swatch& s : fSwatches) {
        json_t* o = json_object();
        json_object_set_new(o, "name", json_stringn(s.name.data(), s.name.size()));
        json_object_set_new(o, "space", json_string(s.space.c_str()));
        json_t* vals = json_array();
        for (double v : s.values) json_array_append_new(vals, json_real(v));
        json_object_set_new(o, "values", vals);
        json_array_append_new(sw, o);
    }
    json_object_set_new(r, "swatches", sw);
    json_t* labels = json_object();
    for (const auto& [k, v] : fLabels) json_object_set_new(labels, k.c_str(), json_stringn(v.data(), v.size()));
    json_object_set_new(r, "labels", labels);
    json_object_set_new(r, "converted", json_boolean(fConverted));
    std::unique_ptr<char, FreeDump> text(json_dumps(r, JSON_INDENT(2) | JSON_PRESERVE_ORDER));
    return text ? std::string(text.get()) + "\n" : std::string();
}

// Writes the current contents to file but leaves fFile and fModified as they are. An empty IDFile,
// empty JSON text or a failed atomic write all give false.
bool Document::SaveACopy(const IDFile& file) const {
    if (file.IsEmpty()) return false;
    const std::string text = ToJSON();
    // The atomic writer first takes what a killed save of this same file left beside it.
    return !text.empty() && platform::WriteFileAtomic(file.GetPath(), text);
}

// A document with no file (an empty IDFile) fails inside SaveACopy. fModified is cleared only
// after a write that succeeded.
bool Document::Save() {
    if (!SaveACopy(fFile)) return false;
    fModified = false;
    return true;
}

// On success the document takes the new file and clears fName, the name AddDoc gives documents
// without a file. On failure the file, name and modified flag stay as they were.
bool Document::SaveAs(const IDFile& file) {
    if (!SaveACopy(file)) return false;
    fFile = file;
    fName.clear();
    fModified = false;
    return true;
}

}  // namespace host
