// The host's dialog manager, its dialogs and their modal loop, the application's subject,
// the don't-show-again utility, and the scripted user's dialog steps.
#include "host/DialogHost.h"

#include <jansson.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "TreeView.h"
#include "WidgetObjects.h"
#include "host/HostFactory.h"
#include "host/HostObjectModel.h"
#include "platform/Platform.h"

namespace host {

// --- Implementations and IDs of the dialog layer -----------------------------------------------

namespace {
// InstallDialogs registers the three factories below under these implementation ids.
constexpr ImplementationID kDialogMgrImpl = 0x00F20010;
constexpr ImplementationID kAppSubjectImpl = 0x00F20011;
constexpr ImplementationID kDontShowAgainImpl = 0x00F20012;

std::string Quote(const PMString& s) { return "\"" + s.GetUTF8String() + "\""; }

// A missing key and a non-string value both read as an empty string.
std::string Text(const json_t* obj, const char* key) {
    const json_t* v = json_object_get(obj, key);
    return json_is_string(v) ? json_string_value(v) : "";
}

// Only JSON integers count; a real such as 2.5 gives def.
int32 Int(const json_t* v, int32 def = 0) {
    return json_is_integer(v) ? static_cast<int32>(json_integer_value(v)) : def;
}

// A custom-drawn widget's "view", "colors" (up to four: an interface colour index, or [r, g, b]),
// "fonts" ([normal, hilited]), "text" attributes and "frame" ([width, height]).
bool ReadStyle(const json_t* w, DrawStyle& style, std::string& err) {
    // The "view" entry is optional: ReadID's result is ignored, so a missing entry leaves viewImpl
    // as it was.
    ReadID(json_object_get(w, "view"), style.viewImpl);
    size_t i;
    json_t* e;
    const json_t* colors = json_object_get(w, "colors");
    if (colors && (!json_is_array(colors) || json_array_size(colors) > 4)) {
        err = "\"colors\" is a list of at most four colours";
        return false;
    }
    // A missing "colors" loops zero times. For [3, [1, 0.5, 0]] the first entry takes index 3, and
    // the second takes index -1 with that RGB.
    json_array_foreach(colors, i, e) {
        IWidgetColors::Entry entry;
        if (json_is_integer(e)) {
            entry.index = static_cast<int32>(json_integer_value(e));
        } else if (json_is_array(e) && json_array_size(e) == 3 && json_is_number(json_array_get(e, 0)) &&
                   json_is_number(json_array_get(e, 1)) && json_is_number(json_array_get(e, 2))) {
            // Index -1 marks an entry that carries its own RGB instead of an interface colour
            // index.
            entry.index = -1;
            entry.rgb = PMRGBColor{json_number_value(json_array_get(e, 0)), json_number_value(json_array_get(e, 1)),
                                   json_number_value(json_array_get(e, 2))};
        } else {
            // Colours are numbered from 1 in the message, so the second bad entry reports "colour
            // 2".
            err = "colour " + std::to_string(i + 1) + " is neither an index nor [r, g, b]";
            return false;
        }
        style.colors.push_back(entry);
    }
    if (const json_t* fonts = json_object_get(w, "fonts")) {
        uint32 normal = 0, hilite = 0;
        // The normal font must be readable; the hilited one is optional and stays 0 when absent or
        // unreadable.
        if (!json_is_array(fonts) || !ReadID(json_array_get(fonts, 0), normal)) {
            err = "\"fonts\" is [normal, hilited] font IDs";
            return false;
        }
        ReadID(json_array_get(fonts, 1), hilite);
        style.fontID = static_cast<int32>(normal);
        style.hiliteFontID = static_cast<int32>(hilite);
    }
    // Any object here turns the attributes on; each missing member reads as 0 through Int.
    if (const json_t* a = json_object_get(w, "text-attributes")) {
        style.hasTextAttributes = true;
        style.ellipsisSetting = Int(json_object_get(a, "ellipsis"));
        style.ellipsisStyle = Int(json_object_get(a, "ellipsis-style"));
        style.hAlign = Int(json_object_get(a, "align"));
        style.vAlign = Int(json_object_get(a, "valign"));
    }
    // Both sizes must be numbers, integer or real, and there must be exactly two of them.
    if (const json_t* f = json_object_get(w, "frame")) {
        if (!json_is_array(f) || json_array_size(f) != 2 || !json_is_number(json_array_get(f, 0)) ||
            !json_is_number(json_array_get(f, 1))) {
            err = "\"frame\" is [width, height]";
            return false;
        }
        style.width = json_number_value(json_array_get(f, 0));
        style.height = json_number_value(json_array_get(f, 1));
    }
    return true;
}

bool ReadWidget(const json_t* w, WidgetDef& def, std::string& err) {
    const std::string kind = Text(w, "kind");
    // Kind and id are the only required fields; every other field keeps the WidgetDef default when
    // absent.
    if (!WidgetKindFromName(kind, def.kind)) {
        err = "unknown widget kind \"" + kind + "\"";
        return false;
    }
    if (!ReadID(json_object_get(w, "id"), def.id)) {
        err = "a " + kind + " without an id";
        return false;
    }
    def.text = Text(w, "text");
    // Only an explicit false changes translatable, visible or enabled; any other value leaves the
    // default.
    if (json_is_false(json_object_get(w, "translatable"))) def.translatable = false;
    if (const json_t* r = json_object_get(w, "rsrc"); json_is_integer(r)) def.rsrc = static_cast<int32>(json_integer_value(r));
    if (const json_t* s = json_object_get(w, "state"); json_is_integer(s))
        def.state = static_cast<int32>(json_integer_value(s));
    if (json_is_false(json_object_get(w, "visible"))) def.visible = false;
    if (json_is_false(json_object_get(w, "enabled"))) def.enabled = false;
    ReadID(json_object_get(w, "adapter"), def.adapter);
    ReadID(json_object_get(w, "widget-mgr"), def.widgetMgr);
    ReadID(json_object_get(w, "validation"), def.validation);
    // The style error is prefixed with the widget's kind and HexID id, so the message names which
    // widget failed.
    if (!ReadStyle(w, def.style, err)) {
        err = kind + " " + HexID(def.id) + ": " + err;
        return false;
    }
    size_t i;
    json_t* e;
    // Non-string items are skipped silently rather than failing the widget.
    json_array_foreach(json_object_get(w, "items"), i, e) {
        if (json_is_string(e)) def.items.emplace_back(json_string_value(e));
    }
    json_array_foreach(json_object_get(w, "widgets"), i, e) {
        WidgetDef child;
        // A failing child stops the parent at once, and the child's own error message is passed up
        // unchanged.
        if (!ReadWidget(e, child, err)) return false;
        def.children.push_back(std::move(child));
    }
    return true;
}

// Every 'VIEW' resource of the session's resource files.
std::vector<DialogDef> ReadDialogDefs(Session& session, std::string& err) {
    // Each call re-reads every "dialogs" section, so a later failure overwrites err and only the
    // last message survives.
    std::vector<DialogDef> out;
    for (const json_t* list : session.ResourceSections("dialogs")) {
        size_t i;
        json_t* d;
        json_array_foreach(list, i, d) {
            DialogDef def;
            uint32 id = 0;
            if (!ReadID(json_object_get(d, "plugin"), def.plugin) || !ReadID(json_object_get(d, "id"), id) ||
                !ReadID(json_object_get(d, "class"), def.cls)) {
                err = "dialogs[" + std::to_string(i) + "] needs \"plugin\", \"id\" and \"class\"";
                // An entry without plugin, id or class is left out, and reading goes on with the
                // next entry.
                continue;
            }
            def.rsrcID = static_cast<int32>(id);
            def.name = Text(d, "name");
            def.title = Text(d, "title");
            def.showChanges = json_is_true(json_object_get(d, "show-changes"));
            size_t k;
            json_t* w;
            json_array_foreach(json_object_get(d, "widgets"), k, w) {
                WidgetDef wd;
                // After a widget error the dialog keeps only the widgets read so far and is still
                // added to the result.
                if (!ReadWidget(w, wd, err)) {
                    err = "dialog " + std::to_string(def.rsrcID) + ": " + err;
                    break;
                }
                def.widgets.push_back(std::move(wd));
            }
            json_array_foreach(json_object_get(d, "show"), k, w) {
                uint32 id = 0;
                // Ids in "show" that cannot be read are dropped.
                if (ReadID(w, id)) def.shown.push_back(id);
            }
            // The mere presence of "alert" makes the dialog an alert; its message, don't-show box
            // and buttons are each optional.
            if (const json_t* a = json_object_get(d, "alert")) {
                def.isAlert = true;
                ReadID(json_object_get(a, "message"), def.alertMessage);
                ReadID(json_object_get(a, "dont-show"), def.alertDontShow);
                json_array_foreach(json_object_get(a, "buttons"), k, w) {
                    uint32 b = 0;
                    if (ReadID(w, b)) def.alertButtons.push_back(b);
                }
            }
            out.push_back(std::move(def));
        }
    }
    return out;
}

// The host's own dialog that a session can open by its class.
DialogDef HostDialogDef(ClassID cls) {
    // The resource id is the class's own value, so the dialog's widget id and its transcript lines
    // use that number.
    DialogDef def;
    def.plugin = kHostPluginID;
    def.cls = cls;
    def.rsrcID = static_cast<int32>(cls.Get());
    def.name = "Export PDF";
    def.title = "Export PDF";
    WidgetDef panel;
    panel.kind = WidgetKind::kGroupPanel;
    panel.id = kPrintDialogPanelWidgetID;
    // OK and Cancel use the ids that CDialogObserver::AutoAttach listens to, so the default close
    // handling works for this dialog too.
    WidgetDef ok;
    ok.kind = WidgetKind::kButton;
    ok.id = kOKButtonWidgetID;
    ok.text = "Export";
    WidgetDef cancel;
    cancel.kind = WidgetKind::kButton;
    cancel.id = kCancelButtonWidgetID;
    cancel.text = "Cancel";
    def.widgets = {panel, ok, cancel};
    return def;
}

class HostContext : public IActiveContext {
public:
    ISession* GetContextSession() const override { return GetExecutionContextSession(); }
};

// The context passed to InitializeDialogFields when a dialog opens.
HostContext gContext;

}  // namespace

// OK and Cancel get fixed transcript names; every other widget is named by its HexID form.
std::string WidgetName(WidgetID id) {
    if (id == WidgetID(kOKButtonWidgetID)) return "1538";
    if (id == WidgetID(kCancelButtonWidgetID)) return "1539";
    return HexID(id);
}

Widget* BuildWidget(const WidgetDef& def) {
    // Tree views are built as TreeWidget so they carry their adapter and widget manager; every
    // other kind is a plain Widget.
    Widget* w = def.kind == WidgetKind::kTreeView ? new TreeWidget(def.id, def.adapter, def.widgetMgr)
                                                  : new Widget(def.kind, def.id);
    PMString text(def.text);
    // Untranslatable text goes in as written; all other text, items included, passes through
    // ShownText.
    w->text = def.translatable ? ShownText(text) : text;
    w->visible = def.visible;
    w->enabled = def.enabled;
    w->rsrcID = def.rsrc;
    w->validationImpl = def.validation;
    w->style = def.style;
    // Resource states outside 0..2 are clamped, so 5 becomes 2 and -1 becomes 0.
    w->triState = static_cast<ITriStateControlData::TriState>(std::clamp(def.state, 0, 2));
    for (const auto& item : def.items) {
        w->items.push_back(ShownText(PMString(item)));
        w->itemEnabled.push_back(true);
    }
    // A list with items starts with its first item selected.
    if (!w->items.empty()) w->selectedItem = 0;
    for (const auto& c : def.children) w->AddChild(BuildWidget(c));
    return w;
}

bool FindViewDef(uint32 plugin, int32 rsrcID, DialogDef& out) {
    // Re-reads the resources on every call, ignores read errors and returns the first definition
    // that matches both plugin and resource id.
    Session* s = Session::Current();
    if (!s) return false;
    std::string err;
    for (DialogDef& def : ReadDialogDefs(*s, err)) {
        if (def.plugin == plugin && def.rsrcID == rsrcID) {
            out = std::move(def);
            return true;
        }
    }
    return false;
}

// --- The dialog host ------------------------------------------------------------------------------

class DialogHost {
public:
    explicit DialogHost(Session& s) : session(s) {}
    // DialogHost keeps the session's open dialogs and holds a reference to every dialog it has
    // made.
    Session& session;
    // Front() returns the back element of open, and RunModal hands control to that dialog first.
    std::vector<Dialog*> open;     // front last; one reference each
    std::vector<Dialog*> kept;     // made and not yet reaped; one reference each
    // While busy is above zero Reap does nothing, so a dialog closed inside a modal loop or a step
    // stays alive until the loop unwinds.
    int busy = 0;
    bool suppressed = false;
    // Once set, Create refuses every VIEW, and EndSession returns early.
    bool ended = false;  // the session has ended: no dialog opens any more

    Dialog* Create(const RsrcSpec& spec, int32 type);
    Dialog* CreateHostDialog(ClassID cls);
    void Reap();
    Dialog* Front() const { return open.empty() ? nullptr : open.back(); }
    void NotifyOpened(Dialog* d);
};

namespace {

class DialogMgrImpl : public CPMUnknown<IDialogMgr> {
public:
    // The host binds to the session that is current when the manager is made; that session must
    // exist.
    explicit DialogMgrImpl(IPMUnknown* boss) : CPMUnknown<IDialogMgr>(boss), fHost(*Session::Current()) {}
    ~DialogMgrImpl() override { CloseAll(); }
    // The three flags are ignored. The pointer returned carries no reference of its own, because
    // kept already holds one.
    IDialog* CreateNewDialog(const RsrcSpec& spec, const int32& type, bool, bool, bool) override {
        Dialog* d = fHost.Create(spec, type);
        if (!d) return nullptr;
        IDialog* dlg = static_cast<IDialog*>(d->QueryInterface(kDialogIID));
        dlg->Release();  // the host keeps the dialog
        return dlg;
    }
    bool GetUserInteractionSuppressed() const override { return fHost.suppressed; }
    int32 GetOpenDialogCount() const override { return static_cast<int32>(fHost.open.size()); }
    DialogHost& Host() { return fHost; }
    // Closes every dialog and drops the plug-ins' implementations on them.
    void CloseAll() {
        while (Dialog* d = fHost.Front()) d->Close(true);
        // Every Close removes its dialog from open, so the loop above ends. The kept references
        // are then dropped whatever busy says, which is why busy is reset here.
        for (Dialog* d : fHost.kept) {
            d->DropImplementations();
            d->Release();
        }
        fHost.kept.clear();
        fHost.busy = 0;
    }

private:
    DialogHost fHost;
};

class AppSubjectImpl : public CPMUnknown<ISubject> {
public:
    explicit AppSubjectImpl(IPMUnknown* boss) : CPMUnknown<ISubject>(boss) {}
    void AttachObserver(IObserver* o, const PMIID& protocol, const PMIID& attachIID) override {
        // Null observers and exact duplicates are ignored.
        if (o && !IsAttached(o, protocol, attachIID)) fObservers.push_back({o, protocol, attachIID, true});
    }
    void DetachObserver(IObserver* o, const PMIID& protocol, const PMIID& attachIID) override {
        std::erase_if(fObservers, [&](const ObserverEntry& e) {
            return e.observer == o && e.protocol == protocol && e.attachIID == attachIID;
        });
    }
    bool IsAttached(IObserver* o, const PMIID& protocol, const PMIID& attachIID) const override {
        return std::any_of(fObservers.begin(), fObservers.end(), [&](const ObserverEntry& e) {
            return e.observer == o && e.protocol == protocol && e.attachIID == attachIID;
        });
    }
    void Change(const ClassID& theChange, const PMIID& protocol, void* changedBy) override {
        // Notification runs over a copy, so observers may attach or detach during it. The
        // IsAttached check skips entries removed by an earlier observer in the same round, and
        // entries added during the round are not told.
        const auto snapshot = fObservers;
        for (const auto& e : snapshot)
            if (e.protocol == protocol && IsAttached(e.observer, e.protocol, e.attachIID))
                e.observer->Update(theChange, this, protocol, changedBy);
    }

private:
    std::vector<ObserverEntry> fObservers;
};

// The records live in one small file of the user's roaming application data:
// one line per id, "<id> <shown> <answer>".
class DontShowAgainImpl : public CPMUnknown<IDontShowAgainUtils> {
public:
    explicit DontShowAgainImpl(IPMUnknown* boss) : CPMUnknown<IDontShowAgainUtils>(boss) {
        // What a save killed half-way noted and left beside the records. The folder is the host
        // application's own, holding files not ours: only what a note names goes.
        platform::RemoveNotedInterruptedWrites();
    }
    // Every query reads the file again; an id with no record counts as shown, returning 1.
    int32 IsDialogShown(int32 id) const override {
        auto records = Load();
        auto it = records.find(id);
        return it == records.end() ? 1 : it->second.shown;
    }
    // Any non-zero state is stored as 1; these setters return 0 on success and 1 when saving
    // fails.
    int32 SetDialogShown(int32 id, int32 state) override {
        auto records = Load();
        records[id].shown = state ? 1 : 0;
        return Save(records) ? 0 : 1;
    }
    int16 GetRememberedAnswer(int32 id, int16 def) const override {
        auto records = Load();
        auto it = records.find(id);
        // def is returned both when there is no record and when the record holds no answer.
        return it == records.end() || !it->second.hasAnswer ? def : it->second.answer;
    }
    int32 SetRememberedAnswer(int32 id, int16 answer) override {
        auto records = Load();
        records[id].answer = answer;
        records[id].hasAnswer = true;
        return Save(records) ? 0 : 1;
    }
    int32 SetDialogOffWithAnswer(int32 id, int16 answer) override {
        auto records = Load();
        // The whole record is replaced: hidden, with the given answer remembered.
        records[id] = Record{0, answer, true};
        return Save(records) ? 0 : 1;
    }

private:
    struct Record {
        // A record that SetRememberedAnswer creates stays shown because shown defaults to 1.
        int32 shown = 1;
        int16 answer = 0;
        bool hasAnswer = false;
    };
    static std::map<int32, Record> Load() {
        std::map<int32, Record> out;
        std::string bytes;
        const std::string path = DontShowAgainFilePath();
        // No path or an unreadable file gives an empty map, so every dialog counts as shown.
        if (path.empty() || !platform::ReadFileBytes(path, bytes)) return out;
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            long long id = 0;
            int shown = 1;
            std::string answer;
            // Lines without two leading integers are skipped.
            if (!(l >> id >> shown)) continue;
            Record r;
            r.shown = shown ? 1 : 0;
            // The line "17 0 2" gives id 17, hidden, answer 2, and "17 1 -" gives shown with no
            // answer. A third field that is not a number is parsed by strtol as 0 and still counts
            // as an answer.
            if (l >> answer && answer != "-") {
                r.answer = static_cast<int16>(std::strtol(answer.c_str(), nullptr, 10));
                r.hasAnswer = true;
            }
            // A later line for the same id overwrites an earlier one.
            out[static_cast<int32>(id)] = r;
        }
        return out;
    }
    static bool Save(const std::map<int32, Record>& records) {
        const std::string path = DontShowAgainFilePath();
        if (path.empty()) return false;
        std::error_code ec;
        // A failure to create the folder is caught in ec; WriteFileAtomic's result alone decides
        // success.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::string bytes;
        // The map writes its records in ascending id order, in the same format Load parses.
        for (const auto& [id, r] : records)
            bytes += std::to_string(id) + " " + std::to_string(r.shown) + " " +
                     (r.hasAnswer ? std::to_string(r.answer) : std::string("-")) + "\n";
        return platform::WriteFileAtomic(path, bytes, 0600);
    }
};

DialogHost* HostOf(Session& session) {
    if (!session.GetIApplication()) return nullptr;
    // The cast holds only while kDialogMgrIID on the application is DialogMgrImpl, as
    // InstallDialogs registers it.
    IPMUnknown* p = session.GetIApplication()->QueryInterface(kDialogMgrIID);
    if (!p) return nullptr;
    auto* mgr = static_cast<DialogMgrImpl*>(static_cast<IDialogMgr*>(p));
    // The returned host is borrowed, because the application keeps its own reference to the
    // manager.
    p->Release();  // the application keeps its manager
    return &mgr->Host();
}

}  // namespace

std::string DontShowAgainFilePath() {
    auto folder = platform::GetSpecialFolder(platform::SpecialFolder::RoamingAppData);
    // With no roaming folder the path is empty, so Load finds nothing and Save fails.
    if (!folder) return "";
    Session* s = Session::Current();
    // The folder is named after the session's application; with no current session a fixed name is
    // used.
    const std::string app = s ? s->Settings().appName : std::string("Headless Host");
    return (*folder / app / "DontShowAgain.txt").string();
}

void InstallDialogs(Session& session) {
    ObjectModel& om = session.Objects();
    AddHostFactory<DialogMgrImpl>(om, kDialogMgrImpl, "DialogMgr");
    AddHostFactory<AppSubjectImpl>(om, kAppSubjectImpl, "ApplicationSubject");
    AddHostFactory<DontShowAgainImpl>(om, kDontShowAgainImpl, "DontShowAgainUtils");
    om.DefineClass(kDialogBoss, "kDialogBoss");
    om.DefineClass(kUtilsBoss, "kUtilsBoss");
    om.AddInterface(kUtilsBoss, kDontShowAgainUtilsIID, kDontShowAgainImpl);
    // The PDF export dialog class derives from kDialogBoss.
    om.DefineClass(kPrintDialogBoss, "kPDFExportDialogBoss", kDialogBoss);
    om.AddInterface(kApplicationBoss, kDialogMgrIID, kDialogMgrImpl);
    om.AddInterface(kApplicationBoss, kSubjectIID, kAppSubjectImpl);
    // The session's subject: what concerns the whole session (protocol 0x1012) is told here.
    om.AddInterface(kSessionBoss, kSubjectIID, kAppSubjectImpl);
    InstallInterfaceColors(om);
}

void CloseAllDialogs(Session& session) {
    if (!session.GetIApplication()) return;
    IPMUnknown* p = session.GetIApplication()->QueryInterface(kDialogMgrIID);
    if (!p) return;
    // The same cast as HostOf, but it closes everything and drops the plug-ins' implementations on
    // the host's dialogs.
    static_cast<DialogMgrImpl*>(static_cast<IDialogMgr*>(p))->CloseAll();
    p->Release();
}

void SetUserInteractionSuppressed(Session& session, bool suppressed) {
    if (DialogHost* h = HostOf(session)) h->suppressed = suppressed;
}

// --- Dialogs ---------------------------------------------------------------------------------------

Dialog* DialogHost::Create(const RsrcSpec& spec, int32 type) {
    // Only VIEW resources make dialogs; any other type yields null with nothing logged.
    if (spec.GetType() != kViewRsrcType) return nullptr;
    if (ended) {
        session.GetTranscript().Add("dialog", "the session has ended: VIEW " + std::to_string(spec.GetRsrcID()) +
                                                  " does not open");
        return nullptr;
    }
    std::string err;
    // The resources are read anew for each dialog. The first definition with a matching plugin and
    // resource id decides, and its class must already be known to the object model.
    for (const DialogDef& def : ReadDialogDefs(session, err)) {
        if (def.plugin != spec.GetPluginID().Get() || def.rsrcID != spec.GetRsrcID()) continue;
        if (!session.Objects().HasClass(def.cls)) {
            session.GetTranscript().Add("dialog", "cannot make VIEW " + std::to_string(def.rsrcID) + " of " +
                                                      HexID(def.plugin) + ": unknown class " + HexID(def.cls));
            return nullptr;
        }
        auto* d = new Dialog(*this, def, type);
        // This is the reference kept holds; Reap releases it once the dialog is no longer open.
        d->AddRef();
        kept.push_back(d);
        return d;
    }
    session.GetTranscript().Add("dialog", "no VIEW " + std::to_string(spec.GetRsrcID()) + " in the resources of " +
                                              HexID(spec.GetPluginID()));
    return nullptr;
}

Dialog* DialogHost::CreateHostDialog(ClassID cls) {
    // Unlike Create, this does not check ended and always uses type 1.
    auto* d = new Dialog(*this, HostDialogDef(cls), 1);
    d->AddRef();
    kept.push_back(d);
    return d;
}

void DialogHost::Reap() {
    if (busy > 0) return;
    std::vector<Dialog*> keep;
    for (Dialog* d : kept) {
        // A dialog made but never opened also has isOpen false, so a Reap that runs before its
        // Open releases it.
        if (d->isOpen) {
            keep.push_back(d);
        } else {
            d->Release();  // goes when its last user lets go
        }
    }
    kept = keep;
}

void DialogHost::NotifyOpened(Dialog* d) {
    InterfacePtr<ISubject> subject(session.GetIApplication(), kSubjectIID);
    // Observers of the application's subject receive the dialog's control view as the changedBy
    // argument.
    if (subject) subject->Change(ClassID(kDialogOpenedMessage), kDialogOpenedProtocol, d->ControlView());
}

namespace {

// Pictures of a dialog's widgets come from the resources of the dialog's plug-in.
void SetResourcePlugin(Widget* w, uint32 plugin) {
    // Only descendants are set; the widget passed in keeps its own rsrcPlugin.
    for (Widget* c : w->Children()) {
        c->rsrcPlugin = plugin;
        SetResourcePlugin(c, plugin);
    }
}

class DialogFacet : public Facet<IDialog> {
public:
    explicit DialogFacet(Dialog* d) : Facet<IDialog>(d), fD(d) {}
    // The window and flag are ignored; the dialog simply opens.
    void Open(IWindow*, bool) override { fD->Open(); }
    // Waiting means running the scripted user's modal loop until the dialog closes.
    void WaitForDialog(bool) override { fD->RunModal(); }
    bool IsOpen() const override { return fD->isOpen; }
    // closedBy is what Press recorded, so a close through IDialog names the button that was
    // pressed last.
    void Close(bool cancelled) override { fD->Close(cancelled, fD->closedBy); }
    CloseReason GetCloseReason() const override { return fD->closeReason; }
    IControlView* GetDialogPanel() const override { return fD->ControlView(); }
    void SetHandlesKeys(bool handles) override { fD->handlesKeys = handles; }
    int32 GetRsrcID() const override { return fD->Def().rsrcID; }
    ClassID GetDialogClass() const override { return fD->Def().cls; }

private:
    Dialog* fD;
};

class WindowFacet : public Facet<IWindow> {
public:
    explicit WindowFacet(Dialog* d) : Facet<IWindow>(d), fD(d) {}
    int32 GetState() const override { return fD->windowState; }
    void SetState(int32 state, int32) override {
        // State 0 means hidden and any other value means shown.
        const bool wasShown = fD->windowState != 0;
        fD->windowState = state;
        // Only a hidden/shown change on an open dialog is logged and announced; going from 0 to 2
        // logs "show", while going from 2 to 3 does nothing.
        if (wasShown != (state != 0) && fD->isOpen) {
            fD->Host().session.GetTranscript().Add(
                "dialog", std::string(state != 0 ? "show" : "hide") + " VIEW " + std::to_string(fD->Def().rsrcID));
            if (state != 0) fD->TellWindowShown();
        }
    }
    void SetTitle(const PMString& title) override {
        fD->title = ShownText(title);
    }
    PMString GetTitle() const override { return fD->title; }

private:
    Dialog* fD;
};

}  // namespace

Dialog::Dialog(DialogHost& host, const DialogDef& def, int32 type)
    : Widget(WidgetKind::kPanel, WidgetID(static_cast<uint32>(def.rsrcID))), dialogType(type), fHost(host), fDef(def) {
    fDialog = std::make_unique<DialogFacet>(this);
    fWindow = std::make_unique<WindowFacet>(this);
    title = ShownText(PMString(def.title));
    for (const auto& w : def.widgets) AddChild(BuildWidget(w));
    SetResourcePlugin(this, def.plugin);
}

Dialog::~Dialog() { DropImplementations(); }

namespace {
void DropWidgetObjects(Widget* w) {
    // Children are dropped before their parent. Only a parent-less panel, which is the dialog
    // itself, keeps its own plug-in objects.
    for (Widget* c : w->Children()) DropWidgetObjects(c);
    if (w->Kind() != WidgetKind::kPanel || w->Parent()) w->DropPlugInObjects();
}
void CollectStates(const Widget* w, std::vector<std::pair<uint32, std::string>>& out) {
    // Lines come in depth-first order; a tree view gives its own line, but its children are not
    // listed.
    for (const Widget* c : w->Children()) {
        out.emplace_back(c->ID().Get(), c->StateLine());
        if (c->Kind() != WidgetKind::kTreeView) CollectStates(c, out);
    }
}
}  // namespace

std::vector<std::pair<uint32, std::string>> Dialog::StateLines() const {
    std::vector<std::pair<uint32, std::string>> out;
    CollectStates(this, out);
    return out;
}

void Dialog::ReportChanges() {
    if (!isOpen) return;
    auto now = StateLines();
    Transcript& t = fHost.session.GetTranscript();
    for (size_t i = 0; i < now.size(); ++i)
        if (!stateReported || i >= lastState.size() || lastState[i] != now[i]) t.Add("view", now[i].second);
    lastState = std::move(now);
    stateReported = true;
}

void Dialog::DropImplementations() {
    DropWidgetObjects(this);
    // Implementations are destroyed newest first; entries without a destroy function are just
    // forgotten.
    while (!fImpls.empty()) {
        Impl impl = fImpls.back();
        fImpls.pop_back();
        if (impl.destroy) impl.destroy(impl.obj);
    }
}

IPMUnknown* Dialog::QueryInterface(PMIID iid) const {
    // Each successful lookup adds a reference to the dialog itself, not to the returned object, so
    // releasing the interface releases the dialog.
    if (iid == kDialogIID || iid == kWindowIID) {
        IPMUnknown* p = iid == kDialogIID ? static_cast<IPMUnknown*>(fDialog.get()) : fWindow.get();
        AddRef();
        return p;
    }
    if (IPMUnknown* p = Widget::QueryInterface(iid)) return p;
    // Interfaces the widget lacks come from the dialog's class in the object model.
    const ImplementationID implID = fHost.session.Objects().FindImplementation(fDef.cls, iid);
    if (implID == ImplementationID()) return nullptr;
    // Each implementation is made at most once per dialog, with the control view as its boss, and
    // reused after that.
    for (const auto& impl : fImpls) {
        if (impl.id == implID) {
            AddRef();
            return impl.obj;
        }
    }
    InterfaceFactoryRecord rec;
    if (!fHost.session.Objects().GetFactory(implID, rec) || !rec.create) return nullptr;
    IPMUnknown* obj = rec.create(ControlView());
    if (!obj) return nullptr;
    fImpls.push_back({implID, obj, rec.destroy});
    AddRef();
    return obj;
}

void Dialog::Open() {
    // Opening twice is a no-op; the reference taken here is the one Close releases.
    if (isOpen) return;
    isOpen = true;
    everOpened = true;
    fHost.open.push_back(this);
    AddRef();
    Transcript& t = fHost.session.GetTranscript();
    t.Add("dialog", "open VIEW " + std::to_string(fDef.rsrcID) + " of " + HexID(fDef.plugin) +
                        (fDef.name.empty() ? "" : " (" + fDef.name + ")"));
    // Fields are initialised and the observer attached before the window notice and before the
    // application hears of the dialog, so observers never see uninitialised fields.
    InterfacePtr<IDialogController> controller(ControlView(), kDialogControllerIID);
    if (controller) controller->InitializeDialogFields(&gContext);
    InterfacePtr<IObserver> observer(ControlView(), kObserverIID);
    if (observer) observer->AutoAttach();
    if (windowState != 0) TellWindowShown();
    for (uint32 id : fDef.shown)
        if (Widget* w = Find(id, 9999)) t.Add("dialog", "VIEW " + std::to_string(fDef.rsrcID) + " shows " + Quote(w->text));
    // For title "Save?", message "Keep changes?" and buttons Yes and No this logs "Save?" Keep
    // changes? [Yes] [No]; hidden buttons and a hidden don't-show box are left out.
    if (fDef.isAlert) {
        std::string line = Quote(title);
        if (Widget* m = Find(fDef.alertMessage, 9999)) line += " " + m->text.GetUTF8String();
        for (uint32 b : fDef.alertButtons)
            if (Widget* w = Find(b, 9999); w && w->visible) line += " [" + w->text.GetUTF8String() + "]";
        if (Widget* box = Find(fDef.alertDontShow, 9999); box && box->visible) line += " [ ] " + box->text.GetUTF8String();
        t.Add("alert", line);
    }
    fHost.NotifyOpened(this);
}

void Dialog::TellWindowShown() {
    if (!isOpen) return;
    // The extra reference keeps the dialog alive if an observer closes it during the notice.
    AddRef();
    // The dialog's own observer hears of its window; so does any observer attached to the
    // dialog for the window's protocol.
    InterfacePtr<IObserver> own(ControlView(), kObserverIID);
    InterfacePtr<ISubject> subject(ControlView(), kSubjectIID);
    IWindow* window = fWindow.get();
    // The dialog's own observer is called directly only when it is not already attached for the
    // window protocol, so it never hears the notice twice.
    const bool attached = own && subject && subject->IsAttached(own.get(), kWindowIID, kObserverIID);
    if (own && !attached) own->Update(ClassID(kWindowShownMessage), subject.get(), kWindowIID, window);
    // The own observer's Update may have closed the dialog, so isOpen is checked again here.
    if (isOpen) Notify(kWindowShownMessage, kWindowIID, window);
    Release();
}

std::string Dialog::AlertText() {
    // This is the text the scripted user matches an answer-alert step against.
    std::string text = title.GetUTF8String();
    if (Widget* m = Find(fDef.alertMessage, 9999)) text += "\n" + m->text.GetUTF8String();
    return text;
}

void Dialog::Close(bool cancelled, WidgetID by) {
    if (!isOpen) return;
    // Keeps the dialog alive while controller and observer callbacks run.
    AddRef();
    InterfacePtr<IDialogController> controller(ControlView(), kDialogControllerIID);
    // UserCancelled is called only on cancel, and then ClosingDialog runs in every case.
    if (cancelled && controller) controller->UserCancelled();
    if (controller) controller->ClosingDialog();
    InterfacePtr<IObserver> observer(ControlView(), kObserverIID);
    if (observer) observer->AutoDetach();
    DropWidgetObjects(this);  // a tree's adapter lives as long as the open dialog
    isOpen = false;
    closeReason = cancelled ? IDialog::kCancelled : IDialog::kClosedByWidget;
    closedBy = by;
    std::erase(fHost.open, this);
    Transcript& t = fHost.session.GetTranscript();
    if (fDef.isAlert) {
        // A cancelled alert, or one closed by no widget in it, is logged as closed without a
        // button.
        Widget* w = cancelled ? nullptr : Find(by, 9999);
        t.Add("alert", w ? "answer [" + w->text.GetUTF8String() + "]" : std::string("closed without a button"));
    }
    t.Add("dialog", "close VIEW " + std::to_string(fDef.rsrcID) +
                        (cancelled ? std::string(" (cancelled)") : " (" + WidgetName(by) + ")"));
    Release();  // the reference Open took
    // Balances the reference taken on entry to Close.
    Release();
}

namespace {

bool IsNumber(const std::string& s) {
    // Only plain decimal digits count, so "" and "-1" are not numbers.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

uint32 ParseWidget(const std::string& s) {
    // The text is wrapped as a JSON string so ReadID reads it the same way as resource ids;
    // anything unreadable gives 0.
    uint32 id = 0;
    JsonPtr v(json_string(s.c_str()));
    return ReadID(v.get(), id) ? id : 0;
}

// Whether the dialog takes this step (else the step is left for whoever comes after it).
bool Takes(Dialog& d, const UserStep& step) {
    // Cancel, show-dialog and quit are taken by any front dialog. host-dialog and unknown kinds
    // are never taken. Widget steps need the widget to be inside this dialog.
    const std::string& k = step.kind;
    if (k == "cancel-dialog") return true;
    if (k == "answer-alert") return d.Def().isAlert && d.Host().session.User().NamesAlert(step, d.AlertText(), d.Host().session.Translator());
    if (k == "show-dialog" || k == "quit") return true;
    if (k == "press" || k == "set-text" || k == "choose" || k == "tick" || k == "select-row")
        return d.Find(ParseWidget(step.Arg("widget")), 9999) != nullptr;
    return false;
}

// The dialog as the transcript names it: "VIEW 4600 (About)".
std::string DialogName(Dialog& d) {
    return "VIEW " + std::to_string(d.Def().rsrcID) + (d.Def().name.empty() ? "" : " (" + d.Def().name + ")");
}

// For a widget step the dialog does not take: which widget it lacks.
std::string Lacks(Dialog& d, const UserStep& step) {
    // Steps without a widget argument add nothing to the message.
    if (!step.args.count("widget")) return "";
    return ": " + DialogName(d) + " has no widget " + step.Arg("widget");
}

void Refuse(Dialog& d, const UserStep& step, Widget* w, const std::string& why) {
    // A widget that was found is named by WidgetName; otherwise the step's own argument is used,
    // the button for alerts and the widget for everything else.
    const std::string what = w ? WidgetName(w->ID()) : step.Arg(step.kind == "answer-alert" ? "button" : "widget");
    d.Host().session.GetTranscript().Add("user", step.kind + (what.empty() ? "" : " " + what) + " refused: " + why);
    d.Host().session.User().NoteRefused(step);
}

// Whether the user can reach the widget (it and every panel above it visible and enabled).
std::string Unreachable(Widget* w) {
    // The walk stops at the first panel, the dialog itself included. Visibility is checked before
    // enablement, so a hidden and disabled widget reports "hidden".
    for (Widget* p = w; p && p->Kind() != WidgetKind::kPanel; p = p->Parent()) {
        if (!p->visible) return "hidden";
        if (!p->enabled) return "disabled";
    }
    return "";
}

void Press(Dialog& d, Widget* w, Transcript& t, const UserStep& step) {
    if (std::string why = Unreachable(w); !why.empty()) return Refuse(d, step, w, why);
    t.Add("user", "press " + WidgetName(w->ID()) + " " + Quote(w->text));
    // closedBy is set before Select, so a close that the button's observer triggers records this
    // button.
    d.closedBy = w->ID();
    InterfacePtr<IBooleanControlData> data(w->ControlView(), kBooleanControlDataIID);
    // Selecting with notification is what lets CDialogObserver::Update close the dialog for OK or
    // Cancel.
    if (data) data->Select(true, true);
}

void Apply(Dialog& d, const UserStep& step) {
    Transcript& t = d.Host().session.GetTranscript();
    const std::string& k = step.kind;
    if (k == "cancel-dialog") {
        t.Add("user", "cancel VIEW " + std::to_string(d.Def().rsrcID));
        d.Close(true);
        return;
    }
    if (k == "quit") {
        t.Add("user", "quit");
        EndSession(d.Host().session);
        return;
    }
    if (k == "show-dialog") {
        t.Add("view", "VIEW " + std::to_string(d.Def().rsrcID) + " \"" + d.title.GetUTF8String() + "\"" +
                          (d.windowState == 0 ? " hidden" : ""));
        for (const auto& [id, line] : d.StateLines()) t.Add("view", line);
        return;
    }
    if (k == "answer-alert") {
        // The don't-show box is ticked before any button is pressed. A refused box still lets the
        // button press go ahead.
        if (step.Arg("dont-show") == "true") {
            Widget* box = d.Find(d.Def().alertDontShow, 9999);
            if (!box || !Unreachable(box).empty()) {
                Refuse(d, step, box, "no don't-show box");
            } else {
                t.Add("user", "tick " + WidgetName(box->ID()) + " on");
                InterfacePtr<ITriStateControlData> tri(box->ControlView(), kTriStateControlDataIID);
                if (tri) tri->SetState(ITriStateControlData::kSelected, true, true);
            }
        }
        std::vector<Widget*> visible;
        // Buttons are numbered from 1 among the reachable ones only. With A, a hidden B and C, "2"
        // picks C, and the default "1" picks A.
        for (uint32 b : d.Def().alertButtons)
            if (Widget* w = d.Find(b, 9999); w && Unreachable(w).empty()) visible.push_back(w);
        const std::string button = step.Arg("button", "1");
        Widget* chosen = nullptr;
        if (IsNumber(button)) {
            const size_t n = std::strtoul(button.c_str(), nullptr, 10);
            if (n >= 1 && n <= visible.size()) chosen = visible[n - 1];
        } else {
            std::vector<std::string> shown;
            for (Widget* w : visible) shown.push_back(w->text.GetUTF8String());
            // A negative result means no shown button matched the name.
            const int i = ScriptedUser::FindNamed(shown, button, d.Host().session.Translator());
            if (i >= 0) chosen = visible[static_cast<size_t>(i)];
        }
        if (!chosen) return Refuse(d, step, nullptr, "no visible button " + button);
        Press(d, chosen, t, step);
        return;
    }
    Widget* w = d.Find(ParseWidget(step.Arg("widget")), 9999);
    if (!w) return Refuse(d, step, nullptr, DialogName(d) + " has no widget " + step.Arg("widget"));
    if (k == "press") {
        // Kind is checked here, and Press checks reachability itself.
        if (w->Kind() != WidgetKind::kButton && w->Kind() != WidgetKind::kRollOverButton)
            return Refuse(d, step, w, "not a button");
        return Press(d, w, t, step);
    }
    if (std::string why = Unreachable(w); !why.empty()) return Refuse(d, step, w, why);
    if (k == "set-text") {
        if (w->Kind() != WidgetKind::kTextBox) return Refuse(d, step, w, "not a text box");
        PMString text(step.Arg("text"));
        text.SetTranslatable(false);  // what the user types is data
        t.Add("user", "set-text " + WidgetName(w->ID()) + " " + Quote(text));
        PMString message;
        // A refused text logs the widget's message as an alert line rather than refusing the step.
        if (!w->TypeText(text, message)) t.Add("alert", "text refused: " + ShownText(message).GetUTF8String());
    } else if (k == "choose") {
        if (w->Kind() != WidgetKind::kDropDown) return Refuse(d, step, w, "not a drop-down");
        const std::string item = step.Arg("item");
        int32 index = -1;
        // Numeric items are 0-based indexes, unlike alert buttons; a disabled item is refused.
        if (IsNumber(item)) {
            index = static_cast<int32>(std::strtol(item.c_str(), nullptr, 10));
        } else {
            std::vector<std::string> shown;
            for (const PMString& entry : w->items) shown.push_back(entry.GetUTF8String());
            index = ScriptedUser::FindNamed(shown, item, d.Host().session.Translator());
        }
        if (index < 0 || static_cast<size_t>(index) >= w->items.size()) return Refuse(d, step, w, "no item " + item);
        if (!w->itemEnabled[static_cast<size_t>(index)]) return Refuse(d, step, w, "item " + item + " unavailable");
        t.Add("user", "choose " + WidgetName(w->ID()) + " " + std::to_string(index) + " " +
                          Quote(w->items[static_cast<size_t>(index)]));
        InterfacePtr<IDropDownListController> dd(w->ControlView(), kDropDownListControllerIID);
        if (dd) dd->Select(index, true, true);
    } else if (k == "select-row") {
        if (w->Kind() != WidgetKind::kTreeView) return Refuse(d, step, w, "not a tree view");
        auto* tree = static_cast<TreeWidget*>(w);
        const std::string row = step.Arg("row");
        const auto& rows = tree->Rows();
        int32 index = -1;
        // An index argument wins over row text, and a non-numeric index leaves -1, so the step is
        // refused. Row text must match exactly, and the first match is used.
        if (!step.Arg("index").empty()) {
            const std::string n = step.Arg("index");
            if (IsNumber(n)) index = static_cast<int32>(std::strtol(n.c_str(), nullptr, 10));
        } else {
            for (size_t i = 0; i < rows.size() && index < 0; ++i)
                if (rows[i].text == row) index = static_cast<int32>(i);
        }
        if (index < 0 || static_cast<size_t>(index) >= rows.size())
            return Refuse(d, step, w, "no row " + (row.empty() ? step.Arg("index") : Quote(PMString(row))));
        t.Add("user", "select-row " + WidgetName(w->ID()) + " " + std::to_string(index) + " " +
                          Quote(PMString(rows[static_cast<size_t>(index)].text)));
        tree->SelectRow(index);
    } else if (k == "tick") {
        if (w->Kind() != WidgetKind::kCheckBox) return Refuse(d, step, w, "not a check box");
        // Anything other than "off" or "mixed", such as "yes", ticks the box on.
        const std::string state = step.Arg("state", "on");
        const auto s = state == "off"     ? ITriStateControlData::kUnselected
                       : state == "mixed" ? ITriStateControlData::kUnknown
                                          : ITriStateControlData::kSelected;
        t.Add("user", "tick " + WidgetName(w->ID()) + " " + state);
        InterfacePtr<ITriStateControlData> tri(w->ControlView(), kTriStateControlDataIID);
        if (tri) tri->SetState(s, true, true);
    }
}

}  // namespace

void Dialog::RunModal() {
    // The reference and busy keep this dialog and any dialog closed during the loop alive until
    // the loop ends.
    AddRef();
    ++fHost.busy;
    if (fDef.showChanges && !stateReported) ReportChanges();
    ScriptedUser& user = fHost.session.User();
    while (isOpen) {
        std::optional<UserStep> step = user.PeekNext();
        // A dialog that is not in front waits for the one in front of it.
        if (fHost.Front() != this) {
            fHost.Front()->RunModal();
            continue;
        }
        // With no step left, or a step this dialog does not take, the host cancels the dialog, and
        // the step is left for whatever runs next.
        if (!step || !Takes(*this, *step)) {
            fHost.session.GetTranscript().Add(
                "dialog", "the host cancels VIEW " + std::to_string(fDef.rsrcID) +
                              (step ? ": the next step (step " + std::to_string(step->number) + ", " + step->kind +
                                          ") is not for it" + Lacks(*this, *step)
                                    : ": no step left for it"));
            Close(true);
            break;
        }
        user.TakeNext();
        Apply(*this, *step);
        // Changes are reported after each step except show-dialog, which already lists the state,
        // and quit.
        if (fDef.showChanges && step->kind != "show-dialog" && step->kind != "quit") ReportChanges();
    }
    --fHost.busy;
    // Only the outermost loop actually reaps, because nested loops still see busy above zero.
    fHost.Reap();
    Release();
}

// --- The scripted user and the session runner ------------------------------------------------------

bool IsDialogStep(const std::string& kind) {
    // host-dialog is listed here although Takes never accepts it; RunDialogStep handles it on its
    // own.
    static const char* kKinds[] = {"press",         "set-text",    "choose",     "tick",       "answer-alert",
                                   "cancel-dialog", "host-dialog", "select-row", "show-dialog", "quit"};
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return kind == k; });
}

bool RunDialogStep(Session& session, const UserStep& step, std::string& err) {
    DialogHost* h = HostOf(session);
    if (!h || !IsDialogStep(step.kind)) {
        err = "not a dialog step: " + step.kind;
        return false;
    }
    // Only the PDF export class is accepted. An absent class argument takes the default text,
    // which ReadID must read as kPrintDialogBoss.
    if (step.kind == "host-dialog") {
        uint32 cls = 0;
        JsonPtr v(json_string(step.Arg("class", "1585").c_str()));
        if (!ReadID(v.get(), cls) || cls != kPrintDialogBoss.Get()) {
            err = "no host dialog of class " + step.Arg("class");
            return false;
        }
        Dialog* d = h->CreateHostDialog(cls);
        d->Open();
        d->RunModal();
        return true;
    }
    Dialog* front = h->Front();
    if (!front || !Takes(*front, step)) {
        err = "no open dialog takes step " + step.kind;
        return false;
    }
    // Applies a single step to the front dialog outside any modal loop; busy defers the reap until
    // the step is done.
    ++h->busy;
    Apply(*front, step);
    if (front->isOpen && front->Def().showChanges && step.kind != "show-dialog") front->ReportChanges();
    --h->busy;
    h->Reap();
    return true;
}

void EndSession(Session& session) {
    DialogHost* h = HostOf(session);
    // Ending happens once, and later calls return at once.
    if (!h || h->ended) return;
    h->ended = true;
    ObjectModel& om = session.Objects();
    // The announcer's class is defined on first use only.
    if (!om.HasClass(kSessionEndBoss)) om.DefineClass(kSessionEndBoss, "kSessionEndBoss");
    InterfacePtr<IBossClass> announcer(static_cast<IBossClass*>(om.CreateBoss(kSessionEndBoss, kBossClassIID)));
    InterfacePtr<ISubject> subject(session.GetISession(), kSubjectIID);
    ++h->busy;
    // The session's observers hear of the end while the dialogs are still open; they are closed
    // afterwards, and busy defers reaping until both are done.
    if (subject) subject->Change(ClassID(kSessionEndMessage), kSessionProtocol, announcer.get());
    while (Dialog* d = h->Front()) d->Close(true);
    --h->busy;
    h->Reap();
}

bool SessionEnded(Session& session) {
    DialogHost* h = HostOf(session);
    return h && h->ended;
}

void RunOpenDialogs(Session& session) {
    // Each RunModal returns only once its dialog has closed, so the loop ends when no dialog is
    // left open.
    DialogHost* h = HostOf(session);
    if (!h) return;
    while (Dialog* d = h->Front()) d->RunModal();
    h->Reap();
}

int32 OpenDialogCount(Session& session) {
    DialogHost* h = HostOf(session);
    return h ? static_cast<int32>(h->open.size()) : 0;
}

IControlView* FindOpenWidget(Session& session, WidgetID id) {
    DialogHost* h = HostOf(session);
    Dialog* d = h ? h->Front() : nullptr;
    // Only the front dialog is searched.
    Widget* w = d ? d->Find(id, 9999) : nullptr;
    return w ? w->ControlView() : nullptr;
}

IDialog* FrontDialog(Session& session) {
    DialogHost* h = HostOf(session);
    Dialog* d = h ? h->Front() : nullptr;
    if (!d) return nullptr;
    IDialog* dlg = static_cast<IDialog*>(d->QueryInterface(kDialogIID));
    // The returned pointer is borrowed; the host keeps the dialog's reference.
    dlg->Release();
    return dlg;
}

namespace steps {
namespace {
UserStep Make(const std::string& kind, std::map<std::string, std::string> args) {
    // The step number is left at its default.
    UserStep s;
    s.kind = kind;
    s.args = std::move(args);
    return s;
}
}  // namespace
// Widget ids are written as HexID text, which ParseWidget reads back.
UserStep Press(uint32 widget) { return Make("press", {{"widget", HexID(widget)}}); }
UserStep SetText(uint32 widget, const std::string& text) {
    return Make("set-text", {{"widget", HexID(widget)}, {"text", text}});
}
UserStep Choose(uint32 widget, const std::string& item) {
    return Make("choose", {{"widget", HexID(widget)}, {"item", item}});
}
UserStep Tick(uint32 widget, const std::string& state) {
    return Make("tick", {{"widget", HexID(widget)}, {"state", state}});
}
UserStep AnswerAlert(const std::string& button, bool dontShow) {
    std::map<std::string, std::string> args{{"button", button}};
    if (dontShow) args["dont-show"] = "true";
    return Make("answer-alert", std::move(args));
}
UserStep CancelDialog() { return Make("cancel-dialog", {}); }
UserStep SelectRow(uint32 widget, const std::string& row) {
    return Make("select-row", {{"widget", HexID(widget)}, {"row", row}});
}
UserStep SelectRowAt(uint32 widget, int32 index) {
    return Make("select-row", {{"widget", HexID(widget)}, {"index", std::to_string(index)}});
}
UserStep ShowDialog() { return Make("show-dialog", {}); }
UserStep Quit() { return Make("quit", {}); }
// The class is written as decimal text and read back through ReadID in RunDialogStep.
UserStep HostDialog(uint32 cls) { return Make("host-dialog", {{"class", std::to_string(cls)}}); }
}  // namespace steps

}  // namespace host
