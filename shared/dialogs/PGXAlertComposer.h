// The alert catalogue's machinery both plug-ins use: a row says which translated parts make
// an alert's message and how they are joined, which buttons, icon and don't-show-again id it
// has and what its function answers; the composer builds what the alert dialog shows from a
// row, the caller's values and the plug-in's edition (its key prefix and ID prefix). Each
// plug-in keeps only its own rows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/PMString.h"
#include "shared/Edition.h"
#include "shared/dialogs/PGXAlertDialog.h"

namespace pgx {

// What one alert shows: the message as handed to the dialog, its buttons, title, icon, id.
struct AlertContent {
    PMString message;
    PMString buttons[4];
    int32 dontShowID = 0;
    PMString title;
    int16 icon = kAlertIconInformation;
};

// What an alert function answers: nothing, true for the first button, or the button index.
enum class AlertResultKind { kNone, kBool, kIndex };

// A value handed to a message function.
struct AlertArg {
    PMString text;
    int32 number = 0;
};

namespace alertrows {

// How parts are joined: a blank line, a line feed, a blank, or nothing.
enum class Sep { kNone, kPara, kLine, kBlank };

// A numbered parameter of a part: a key (translated), a caller's text (not translated, or
// translated first when the caller passes a key), or a caller's number plus a constant.
struct Param {
    enum Kind { kKey, kArg, kArgKey, kNumber } kind;
    std::string key;
    int arg = 0;
    int32 plus = 0;
};
Param Key(const char* k);
Param Arg(int i);
Param ArgKey(int i);
Param Number(int i, int32 plus = 0);

struct Part {
    enum Kind { kKey, kArgText, kLiteral } kind = kKey;
    std::string text;  // key name, or the literal text
    int arg = 0;       // kArgText
    bool codedError = false;  // kArgText: a leading "Error:" (or "[Error:") is shown translated
    std::vector<Param> params;
    Sep sep = Sep::kPara;  // before this part (not before the first one)
    bool omitWhenArgEmpty = false;
    // Only when the caller's number condArgMax >= number condArgCount + condPlus.
    int condArgMax = -1, condArgCount = -1;
    int32 condPlus = 0;
};
Part P(const char* key, std::vector<Param> params = {}, Sep sep = Sep::kPara);
Part CallerText(int arg, Sep sep = Sep::kPara);
Part CodedError(int arg, Sep sep = Sep::kPara);
Part Literal(const char* text, Sep sep = Sep::kPara);

inline constexpr const char* kStandardTitle = "AlertDialogTitleKey";

struct Row {
    std::vector<Part> parts;
    std::vector<std::string> buttons;  // "k:Name": the key of the button's text, shown translated
    int16 icon = kAlertIconInformation;
    int32 dontShowOffset = -1;  // -1: always shown; else the edition's prefix plus this offset
    std::string title = kStandardTitle;
    bool fixed = false;
    AlertResultKind result = AlertResultKind::kNone;
    bool passThrough = false;  // the caller's text is the message, unchanged
    bool trailingLineFeed = false;  // one more line feed after the last part
};

// A question (buttons and a result) and a message (an OK button only).
Row Q(std::vector<Part> parts, std::vector<std::string> buttons, int16 icon, AlertResultKind result,
      int32 dontShow = -1);
Row M(std::vector<Part> parts, int16 icon, bool fixed = false);

extern const std::vector<std::string> kYesNo;
extern const std::vector<std::string> kOKCancel;

}  // namespace alertrows

using AlertCatalogue = std::map<std::string, alertrows::Row>;

// Composes a row of the catalogue with the caller's values; false for an unknown row.
bool ComposeAlert(const Edition& edition, const AlertCatalogue& catalogue, const std::string& rowName,
                  const std::vector<AlertArg>& args, AlertContent& out);
// The catalogue's row names in order, and what a row's function answers (kNone when unknown).
std::vector<std::string> AlertRowNames(const AlertCatalogue& catalogue);
AlertResultKind AlertRowResult(const AlertCatalogue& catalogue, const std::string& rowName);
// Composes the row and shows it with the edition's alert dialog: the index of the button
// pressed, or -1 for an unknown row or an alert that cannot be shown.
int16 ShowCatalogueAlert(const Edition& edition, const AlertCatalogue& catalogue, const std::string& rowName,
                         const std::vector<AlertArg>& args = {});
// A caller's text for a message function.
AlertArg AlertText(PMString text);
AlertArg AlertNumber(int32 number);

// Every translation key a row uses (message parts, parameter keys, buttons, title); empty
// for an unknown row.
std::vector<std::string> AlertRowKeys(const Edition& edition, const AlertCatalogue& catalogue,
                                      const std::string& rowName);

}  // namespace pgx
