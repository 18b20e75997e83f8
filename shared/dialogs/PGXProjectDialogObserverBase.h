// What the observers of both project dialogs do the same way: while the dialog is open they
// listen to their widgets and to the session's close message, tell that message from the host's
// session object apart from any other change, and hand every widget change to one row of their
// route table. They find the project list's tree and its projects, show the log-in status and
// run the log-in button's loop over the session's log-in record.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "host/Dialogs.h"
#include "host/TreeViews.h"
#include "shared/Edition.h"
#include "shared/IPGXSessionData.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/dialogs/PGXDialogRoutes.h"

namespace pgx {

// The project list's tree widget with its controller, view manager and adapter, and the projects
// the adapter shows.
template <class Adapter, class Manager>
struct ProjectTree {
    IControlView* view = nullptr;
    InterfacePtr<ITreeViewController> ctl;
    InterfacePtr<ITreeViewMgr> mgr;
    InterfacePtr<ITreeViewHierarchyAdapter> adapter;
    Manager* projects = nullptr;

    // False when the tree, its controller, its view manager, the adapter or its projects are missing.
    bool Open(IControlView* tree) {
        view = tree;
        if (!view) return false;
        ctl = InterfacePtr<ITreeViewController>(view, host::kTreeViewControllerIID);
        mgr = InterfacePtr<ITreeViewMgr>(view, host::kTreeViewMgrIID);
        adapter = InterfacePtr<ITreeViewHierarchyAdapter>(view, host::kTreeViewHierarchyAdapterIID);
        if (!ctl || !mgr || !adapter) return false;
        projects = static_cast<Adapter*>(adapter.get())->GetProjectManager();
        return projects != nullptr;
    }
    bool HasSelection() const {
        NodeIDList selected;
        ctl->GetSelectedItems(selected);
        return !selected.empty();
    }
    // The selected project's index; -1 when none (nothing or the root selected, or a stale row
    // whose project is gone).
    int32 SelectedIndex() const {
        NodeIDList selected;
        ctl->GetSelectedItems(selected);
        if (selected.empty()) return -1;
        const NodeID root = adapter->GetRootNode();
        if (!root.IsValid() || selected.front() == root) return -1;
        const int32 index = adapter->GetChildIndex(root, selected.front());
        return index >= 0 && index < projects->GetBookItemCount() ? index : -1;
    }
    // The selected project inside the list (not a copy); nullptr when none.
    auto* SelectedItem(int32* indexOut = nullptr) const {
        const int32 index = SelectedIndex();
        auto* item = index >= 0 ? projects->GetNthBookItem(index) : nullptr;
        if (item && indexOut) *indexOut = index;
        return item;
    }
};

class ProjectDialogObserverBase : public CDialogObserver {
public:
    using Attachment = std::pair<PMIID, uint32>;  // protocol, widget id
    // attachments: the (interface, widget) pairs the observer listens to while the dialog is open.
    template <size_t N>
    ProjectDialogObserverBase(IPMUnknown* boss, const Edition& edition, uint32 treeWidget,
                              const Attachment (&attachments)[N])
        : CDialogObserver(boss),
          fEdition(edition),
          fTreeWidget(treeWidget),
          fAttachments(attachments),
          fAttachmentCount(N) {}

    // Listens to the widgets and the session's close, and marks the project dialog open.
    void AutoAttach() override;
    void AutoDetach() override;

    // Tests watch the dispatch: each route taken and each handler run.
    using TraceFn = void (*)(const std::string& what);
    static void SetTraceForTesting(TraceFn fn);

protected:
    static constexpr uint32 kSessionProtocol = 0x1012;
    static constexpr uint32 kSessionCloseChange = 0x1005;
    static constexpr uint32 kSessionChangerClass = 0x133;
    static constexpr uint32 kSessionInterest = 0x11A;
    static constexpr uint32 kWindowChange = 0x119;

    // The session is closing: its close message, sent by the host's session object.
    static bool IsSessionClose(const ClassID& change, const PMIID& protocol, void* changedBy);

    // The observer's Update: the session's close goes to OnSessionClosing; the dialog window's
    // activation forgets the pending widget and gives the tree the focus; a widget's change runs
    // its row of Observer::Routes() (none: nothing happens).
    template <class Observer>
    void RouteChange(Observer& self, const ClassID& theChange, ISubject* theSubject, const PMIID& protocol,
                     void* changedBy) {
        const uint32 widget = ReadChange(theChange, theSubject, protocol, changedBy);
        if (widget == 0) return;
        const auto* route = FindDialogRoute(Observer::Routes(), widget, theChange.Get());
        if (!route) return;
        fChange = theChange;
        fSubject = theSubject;
        fProtocol = protocol;
        fChangedBy = changedBy;
        DialogRouteContext context(fPendingWidget, fTextChangeGuard);
        context.handBack = [this](uint32 id) { GiveWidgetTheFocus(id); };
        context.trace = &Trace;
        PrepareRoute(context);
        RunDialogRoute(self, *route, context);
    }
    // The session is closing: close the dialog.
    virtual void OnSessionClosing() = 0;
    // The session's data of the plug-in; nullptr when it has none.
    virtual IPGXSessionData* SessionData() = 0;
    // What a plug-in's routes add to the context: its own box, the commit, the refresh.
    virtual void PrepareRoute(DialogRouteContext&) {}
    // The default dialog observer's handling of the change being routed (Cancel closes).
    void PassChangeOn() { CDialogObserver::Update(fChange, fSubject, fProtocol, fChangedBy); }

    static void Trace(const std::string& what);
    // A widget of the dialog's panel; nullptr when none.
    IControlView* Find(uint32 id);
    void GiveWidgetTheFocus(uint32 id);
    // The focus goes to the project list's tree while it shows.
    void GiveTreeTheFocus();

    // Applies change to the tree's selected project and saves the projects file; when the save
    // fails the project is put back as it was, the log says why, and false is returned.
    template <class Tree, class Item>
    bool CommitSelectedRecord(Tree& tree, const char* what, void (*change)(Item&, const std::string&),
                              const std::string& value) {
        Item* item = tree.SelectedItem();
        if (!item) return false;
        return CommitRecordAndSave<Item>(
            *item, [&](Item& r) { change(r, value); }, [&] { return tree.projects->SaveProjectsFile(); },
            [&] { LogRecordNotSaved(what); });
    }

    // A help button: opens the page in the browser and tells the user when it cannot; a button
    // whose page may be missing does nothing without one (alertWhenNone false).
    void OpenHelpPage(const std::string& url, bool alertWhenNone);

    // The session's log-in session id; empty when nobody is logged in or there is no session data.
    std::string SessionID();
    // Shows "Logged in as ..." or "Not logged in" in the status widget and the matching button.
    void ShowSessionLogInStatus(uint32 statusWidget, uint32 logInButton, uint32 logOutButton);
    // The log-in button: shows the log-in dialog until the user is logged in, cancels (then
    // cancelled runs), no log-in can be made or the dialog has been shown often enough.
    void RunSessionLogInLoop(const std::function<void()>& cancelled,
                             const std::function<int32(std::string*)>& logIn);

    // A text box whose value was just refused; the next press hands it the selection back.
    uint32 fPendingWidget = 0;
    // Set while a text route runs, so that the change its own handler causes is not routed again.
    int16 fTextChangeGuard = 0;

    const Edition& fEdition;

private:
    void LogRecordNotSaved(const char* what);
    // The widget whose change is to be routed; 0 when none (the session's message, or a change
    // that comes from no widget).
    uint32 ReadChange(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy);

    const uint32 fTreeWidget;
    const Attachment* const fAttachments;
    const size_t fAttachmentCount;
    // The change being routed.
    ClassID fChange;
    ISubject* fSubject = nullptr;
    PMIID fProtocol;
    void* fChangedBy = nullptr;
};

}  // namespace pgx
