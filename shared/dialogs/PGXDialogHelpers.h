// Small rules both project dialogs keep the same way: typed texts are data, a drop-down
// position is checked against its table before it is read, and a record change is saved at
// once or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/IPMUnknown.h"
#include "host/PMString.h"
#include "host/Session.h"
#include "host/Widgets.h"

namespace pgx {

// An interface of the widget id of a dialog's panel, or null; the widget keeps its interfaces.
template <class T>
T* WidgetInterface(IPanelControlData* panel, uint32 id, PMIID iid) {
    if (!panel) return nullptr;
    IControlView* view = panel->FindWidget(WidgetID(id), 9999);
    if (!view) return nullptr;
    InterfacePtr<T> p(view, iid);
    return p.get();
}
inline IDropDownListController* DropDown(IPanelControlData* panel, uint32 id) {
    return WidgetInterface<IDropDownListController>(panel, id, host::kDropDownListControllerIID);
}
inline IStringListControlData* List(IPanelControlData* panel, uint32 id) {
    return WidgetInterface<IStringListControlData>(panel, id, host::kStringListControlDataIID);
}

// The session's interface T (its default IID); the session keeps it, nullptr when it has none.
template <class T>
T* SessionInterface() {
    InterfacePtr<T> p(GetExecutionContextSession(), UseDefaultIID());
    return p.get();
}

// A plug-in's translatable string key: its prefix in lower-case hexadecimal, "k", the name
// ("0x16f100kBooks").
inline PMString TranslatableKey(uint32 prefix, const std::string& name) {
    char head[16];
    std::snprintf(head, sizeof head, "0x%xk", static_cast<unsigned>(prefix));
    PMString s((head + name).c_str());
    s.SetTranslatable(true);
    return s;
}

// A typed or stored text (a title, a name, a path) as the widgets show it: as it is, never
// looked up as a translation key even when it spells one.
inline PMString DataText(const std::string& utf8) {
    PMString s(utf8);
    s.SetTranslatable(false);
    return s;
}

// A title as both project dialogs take it from their title box: one line of text, each control
// character (U+0000 to U+001F and U+007F, tab and line feed among them) a blank, so that what
// is stored, shown, sent, written into reports and used in file names is the same text. The
// bytes of those characters never occur inside a longer UTF-8 sequence.
inline std::string TitleFromTitleBox(std::string utf8) {
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return utf8;
}

// The table entry a drop-down position stands for (entry = position - offset); nullptr for a
// placeholder, a negative or a stale position beyond the table.
template <class T>
const T* EntryAtPosition(const std::vector<T>& table, int32 position, int32 offset) {
    const int64 entry = static_cast<int64>(position) - offset;
    if (entry < 0 || entry >= static_cast<int64>(table.size())) return nullptr;
    return &table[static_cast<size_t>(entry)];
}

// Applies change to record and saves; when the save fails the record is put back as it was,
// log is told why, and false returned.
template <class Record>
bool CommitRecordAndSave(Record& record, const std::function<void(Record&)>& change, const std::function<int()>& save,
                         const std::function<void()>& logFailure) {
    const Record before = record;
    change(record);
    if (save() == 0) return true;
    record = before;
    if (logFailure) logFailure();
    return false;
}

}  // namespace pgx
