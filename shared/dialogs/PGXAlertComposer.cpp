/*
 * Turns a named row of an alert catalogue and the caller's arguments into an alert's message,
 * buttons, title, icon and don't-show ID. The builders in alertrows assemble rows from parts and
 * parameters. Compose walks a row's parts, translating keys, filling parameters from the arguments
 * and joining the pieces with each part's separator. ComposeAlert looks the row up and composes
 * into a reset result, which ShowCatalogueAlert hands to DoAlert. AlertRowKeys lists the string
 * keys a row draws on.
 */
#include "shared/dialogs/PGXAlertComposer.h"

namespace pgx {

namespace alertrows {

// Param fields in order: kind, key, argument index, and the amount added to a number.
Param Key(const char* k) { return {Param::kKey, k, 0, 0}; }
Param Arg(int i) { return {Param::kArg, "", i, 0}; }
Param ArgKey(int i) { return {Param::kArgKey, "", i, 0}; }
Param Number(int i, int32 plus) { return {Param::kNumber, "", i, plus}; }

Part P(const char* key, std::vector<Param> params, Sep sep) {
    Part p;
    p.text = key;
    p.params = std::move(params);
    p.sep = sep;
    return p;
}
Part CallerText(int arg, Sep sep) {
    Part p;
    p.kind = Part::kArgText;
    p.arg = arg;
    p.sep = sep;
    return p;
}
// The caller's text, with a leading "Error:" word translated and the code kept as it is.
Part CodedError(int arg, Sep sep) {
    Part p = CallerText(arg, sep);
    p.codedError = true;
    return p;
}
Part Literal(const char* text, Sep sep) {
    Part p;
    p.kind = Part::kLiteral;
    p.text = text;
    p.sep = sep;
    return p;
}

Row Q(std::vector<Part> parts, std::vector<std::string> buttons, int16 icon, AlertResultKind result, int32 dontShow) {
    Row r;
    r.parts = std::move(parts);
    r.buttons = std::move(buttons);
    r.icon = icon;
    r.result = result;
    r.dontShowOffset = dontShow;
    return r;
}
Row M(std::vector<Part> parts, int16 icon, bool fixed) {
    Row r;
    r.parts = std::move(parts);
    r.icon = icon;
    r.fixed = fixed;
    return r;
}

// The "k:" prefix marks a string key; Button shows any other entry word for word.
const std::vector<std::string> kYesNo = {"k:YesButtonText", "k:NoButtonText"};
const std::vector<std::string> kOKCancel = {"k:OKButtonText", "k:CancelButtonText"};

}  // namespace alertrows

namespace {

using namespace alertrows;

PMString Translated(const Edition& e, const std::string& keyName) {
    PMString s(e.StringKey(keyName));
    s.Translate();
    s.SetTranslatable(false);
    return s;
}

// A coded error such as "Error:[UH:001]" or "[Error:999]" with its word "Error:" in the
// user's language; the code itself stays as it is.
PMString WithTranslatedErrorPrefix(const Edition& e, const PMString& text) {
    const std::string utf8 = text.GetUTF8String();
    const std::string word = "Error:";
    // at is 1 when the text starts with "[Error:", otherwise 0. "Error:[UH:001]" becomes the
    // translated prefix followed by "[UH:001]"; "[Error:999]" becomes "[", the prefix, then
    // "999]". Any other text is returned unchanged.
    const size_t at = utf8.rfind("[" + word, 0) == 0 ? 1 : 0;
    if (utf8.compare(at, word.size(), word) != 0) return text;
    PMString out(utf8.substr(0, at));
    out.Append(Translated(e, "ErrorPrefix"));
    out.Append(PMString(utf8.substr(at + word.size())));
    return out;
}

const AlertArg& ArgAt(const std::vector<AlertArg>& args, int i) {
    static const AlertArg empty;
    // An index out of range, negative included, yields a default argument, so a missing argument
    // gives empty text and the number of a default-constructed AlertArg.
    return i >= 0 && static_cast<size_t>(i) < args.size() ? args[static_cast<size_t>(i)] : empty;
}

PMString ParamValue(const Edition& e, const Param& p, const std::vector<AlertArg>& args) {
    const AlertArg& a = ArgAt(args, p.arg);
    PMString v;
    switch (p.kind) {
        case Param::kKey: return Translated(e, p.key);
        case Param::kArg: v = a.text; break;
        case Param::kArgKey:
            v = a.text;
            v.Translate();
            break;
        // The argument's number plus p.plus: a number of 2 with plus 1 prints "3".
        case Param::kNumber: v.AppendNumber(a.number + p.plus); break;
    }
    v.SetTranslatable(false);
    return v;
}

PMString Separator(Sep s) {
    switch (s) {
        case Sep::kPara: return PMString("\n\n");
        case Sep::kLine: return PMString("\n");
        case Sep::kBlank: return PMString(" ");
        case Sep::kNone: break;
    }
    return PMString();
}

PMString Button(const Edition& e, const std::string& b) {
    if (b.rfind("k:", 0) == 0) {
        PMString key(e.StringKey(b.substr(2)));
        key.SetTranslatable(true);  // the dialog shows its translation
        return key;
    }
    PMString word(b);
    word.SetTranslatable(false);
    return word;
}

void Compose(const Edition& e, const Row& row, const std::vector<AlertArg>& args, AlertContent& out) {
    if (row.passThrough) {
        // The first argument's text is used as given, whatever parts the row holds.
        out.message = ArgAt(args, 0).text;
    } else if (row.parts.size() == 1 && row.parts[0].kind == Part::kKey && row.parts[0].params.empty() &&
               !row.trailingLineFeed) {
        // A single key without parameters goes as the key itself; the dialog translates it.
        out.message = PMString(e.StringKey(row.parts[0].text));
        out.message.SetTranslatable(true);
    } else {
        PMString text;
        bool first = true;
        for (const Part& part : row.parts) {
            if (part.omitWhenArgEmpty && ArgAt(args, part.arg).text.IsEmpty()) continue;
            // The part is skipped when the number at condArgMax is below the number at
            // condArgCount plus condPlus; with 3 and 3 and a plus of 1, 3 < 4 skips it.
            if (part.condArgMax >= 0 &&
                ArgAt(args, part.condArgMax).number < ArgAt(args, part.condArgCount).number + part.condPlus)
                continue;
            PMString piece;
            switch (part.kind) {
                case Part::kKey: {
                    piece = Translated(e, part.text);
                    if (!part.params.empty()) {
                        std::vector<PMString> values;
                        for (const Param& p : part.params) values.push_back(ParamValue(e, p, args));
                        // Padded to seven, so any parameter slot the row leaves unset is filled
                        // with an empty string.
                        values.resize(7);
                        piece.ReplaceStringParameters(values);
                    }
                    break;
                }
                case Part::kArgText:
                    piece = part.codedError ? WithTranslatedErrorPrefix(e, ArgAt(args, part.arg).text)
                                            : ArgAt(args, part.arg).text;
                    piece.SetTranslatable(false);
                    break;
                case Part::kLiteral: piece = PMString(part.text); break;
            }
            // A part's separator goes before it, except for the first part shown, so when the
            // first part is skipped the next part's separator is dropped.
            if (!first) text.Append(Separator(part.sep));
            text.Append(piece);
            first = false;
        }
        if (row.trailingLineFeed) text.Append(PMString("\n"));
        text.SetTranslatable(false);
        out.message = text;
    }
    // Four button slots; buttons beyond four are ignored and missing ones are empty.
    for (size_t i = 0; i < 4; ++i) out.buttons[i] = i < row.buttons.size() ? Button(e, row.buttons[i]) : PMString();
    // A negative offset means no don't-show setting; otherwise the ID is the edition prefix plus
    // the offset.
    out.dontShowID = row.dontShowOffset < 0 ? 0 : static_cast<int32>(e.prefix) + row.dontShowOffset;
    out.title = PMString(e.StringKey(row.title));
    out.title.SetTranslatable(true);
    out.icon = row.icon;
}

}  // namespace

bool ComposeAlert(const Edition& edition, const AlertCatalogue& catalogue, const std::string& rowName,
                  const std::vector<AlertArg>& args, AlertContent& out) {
    auto it = catalogue.find(rowName);
    if (it == catalogue.end()) return false;
    // Reset so nothing from an earlier composition carries over.
    out = AlertContent();
    Compose(edition, it->second, args, out);
    return true;
}

std::vector<std::string> AlertRowNames(const AlertCatalogue& catalogue) {
    std::vector<std::string> names;
    for (const auto& [name, row] : catalogue) names.push_back(name);
    return names;
}

AlertResultKind AlertRowResult(const AlertCatalogue& catalogue, const std::string& rowName) {
    auto it = catalogue.find(rowName);
    return it == catalogue.end() ? AlertResultKind::kNone : it->second.result;
}

int16 ShowCatalogueAlert(const Edition& edition, const AlertCatalogue& catalogue, const std::string& rowName,
                         const std::vector<AlertArg>& args) {
    AlertContent c;
    // -1 when the row is not in the catalogue; otherwise whatever DoAlert returns.
    if (!ComposeAlert(edition, catalogue, rowName, args, c)) return -1;
    return DoAlert(edition, c.message, c.buttons[0], c.buttons[1], c.buttons[2], c.buttons[3], c.dontShowID, c.title,
                   c.icon);
}

AlertArg AlertText(PMString text) {
    AlertArg a;
    a.text = std::move(text);
    return a;
}

AlertArg AlertNumber(int32 number) {
    AlertArg a;
    a.number = number;
    return a;
}

std::vector<std::string> AlertRowKeys(const Edition& edition, const AlertCatalogue& catalogue,
                                      const std::string& rowName) {
    std::vector<std::string> keys;
    auto it = catalogue.find(rowName);
    if (it == catalogue.end()) return keys;
    const Row& row = it->second;
    // Keys are collected from key parts, coded errors, key parameters, "k:" buttons and the title;
    // literal and caller-text parts add none, and duplicates are kept.
    for (const Part& part : row.parts) {
        if (part.kind == Part::kKey) keys.push_back(edition.StringKey(part.text));
        if (part.codedError) keys.push_back(edition.StringKey("ErrorPrefix"));
        for (const Param& p : part.params)
            if (p.kind == Param::kKey) keys.push_back(edition.StringKey(p.key));
    }
    for (const std::string& b : row.buttons)
        if (b.rfind("k:", 0) == 0) keys.push_back(edition.StringKey(b.substr(2)));
    keys.push_back(edition.StringKey(row.title));
    return keys;
}

}  // namespace pgx
