// The tree-view widget: its controller (selection), manager (rows, scrolling) and the
// plug-in's hierarchy adapter and widget manager, made from the implementation IDs that the
// dialog resource names. Rows are panels made from the row resource of the widget manager's
// style and filled by ApplyDataToWidget; they are rebuilt when the manager is told of a change.
#include "TreeView.h"

#include <algorithm>

#include "host/HostObjectModel.h"
#include "host/HostSession.h"

namespace host {

namespace {

// Select leaves at most one node selected and ignores its unnamed bool. Only the notify flag
// decides whether observers hear kListSelectionChangedMessage.
class TreeControllerFacet : public Facet<ITreeViewController> {
public:
    TreeControllerFacet(TreeWidget* t) : Facet<ITreeViewController>(t), fT(t) {}
    void GetSelectedItems(NodeIDList& out) const override { out = fT->selection; }
    void Select(const NodeID& node, bool, bool notify) override {
        // An invalid node leaves the current selection unchanged.
        if (!node.IsValid()) return;
        fT->selection = {node};
        if (notify) fT->Notify(kListSelectionChangedMessage, kTreeViewControllerIID);
    }
    void DeselectAll(bool, bool notify) override {
        const bool had = !fT->selection.empty();
        fT->selection.clear();
        // Clearing a selection that is already empty sends nothing.
        if (notify && had) fT->Notify(kListSelectionChangedMessage, kTreeViewControllerIID);
    }

private:
    TreeWidget* fT;
};

// Change reports only mark the rows dirty, and Rows rebuilds them on its next call.
class TreeMgrFacet : public Facet<ITreeViewMgr> {
public:
    TreeMgrFacet(TreeWidget* t) : Facet<ITreeViewMgr>(t), fT(t) {}
    void ChangeRoot(bool) override { fT->dirty = true; }
    void NodeAdded(const NodeID&) override { fT->dirty = true; }
    void BeforeNodesDeleted(const NodeIDList& nodes) override {
        // Deleted nodes leave the selection so SelectedRow cannot match them. For example,
        // selection {A} with deleted nodes {A, B} becomes empty, and no notification is sent.
        std::erase_if(fT->selection, [&](const NodeID& n) {
            return std::any_of(nodes.begin(), nodes.end(), [&](const NodeID& d) { return d == n; });
        });
        fT->dirty = true;
    }
    void ScrollToNode(const NodeID& node) override { fT->scrolledTo = node; }
    NodeID GetScrolledNode() const override { return fT->scrolledTo; }

private:
    TreeWidget* fT;
};

}  // namespace

TreeWidget::TreeWidget(WidgetID id, uint32 adapterImpl, uint32 widgetMgrImpl)
    : Widget(WidgetKind::kTreeView, id), fAdapterImpl(adapterImpl), fWidgetMgrImpl(widgetMgrImpl) {
    // The controller and the manager live as long as the widget, while the adapter and the widget
    // manager are made on their first query.
    fController = std::make_unique<TreeControllerFacet>(this);
    fMgr = std::make_unique<TreeMgrFacet>(this);
}

TreeWidget::~TreeWidget() { DropPlugInObjects(); }

IPMUnknown* TreeWidget::Make(uint32 impl, PlugInObject& slot) const {
    // Each slot is filled once. A zero implementation, a missing session or a missing factory
    // returns null without storing anything, so a later query tries again.
    if (slot.obj) return slot.obj;
    Session* s = Session::Current();
    InterfaceFactoryRecord rec;
    if (!impl || !s || !s->Objects().GetFactory(ImplementationID(impl), rec) || !rec.create) return nullptr;
    slot.obj = rec.create(ControlView());
    slot.destroy = rec.destroy;
    return slot.obj;
}

void TreeWidget::DropPlugInObjects() {
    Widget::DropPlugInObjects();
    rows.clear();
    selection.clear();
    scrolledTo = NodeID();
    // Rows and selection, which hold the adapter's nodes, are cleared first. Then the widget
    // manager is destroyed before the adapter.
    for (PlugInObject* slot : {&fWidgetMgr, &fAdapter}) {
        if (slot->obj && slot->destroy) slot->destroy(slot->obj);
        slot->obj = nullptr;
    }
    // From here on, QueryInterface returns null for both plug-in objects, and Rows skips its first
    // build.
    fDropped = true;
}

IPMUnknown* TreeWidget::QueryInterface(PMIID iid) const {
    IPMUnknown* p = nullptr;
    switch (iid.Get()) {
        case kTreeViewControllerIID: p = fController.get(); break;
        case kTreeViewMgrIID: p = fMgr.get(); break;
        case kTreeViewHierarchyAdapterIID: p = fDropped ? nullptr : Make(fAdapterImpl, fAdapter); break;
        case kTreeViewWidgetMgrIID: p = fDropped ? nullptr : Make(fWidgetMgrImpl, fWidgetMgr); break;
        default: return Widget::QueryInterface(iid);
    }
    // Each non-null result adds a reference to the widget itself, which the caller must release.
    if (p) AddRef();
    return p;
}

// Returns a borrowed pointer that stays valid until DropPlugInObjects destroys the adapter.
ITreeViewHierarchyAdapter* TreeWidget::Adapter() const {
    IPMUnknown* p = QueryInterface(kTreeViewHierarchyAdapterIID);
    if (p) Release();  // the widget keeps it
    return static_cast<ITreeViewHierarchyAdapter*>(p);
}

void TreeWidget::Rebuild() const {
    dirty = false;
    rows.clear();
    ITreeViewHierarchyAdapter* adapter = Adapter();
    IPMUnknown* m = QueryInterface(kTreeViewWidgetMgrIID);
    if (m) Release();
    auto* mgr = static_cast<ITreeViewWidgetMgr*>(m);
    // Without an adapter the rows stay empty. The manager is optional and only supplies row texts.
    if (!adapter) return;
    // Row styles are registered once per widget, on the first rebuild that has a manager.
    if (mgr && !fStylesRegistered) {
        mgr->RegisterRowStyles();
        fStylesRegistered = true;
    }
    const NodeID root = adapter->GetRootNode();
    // Only the root's direct children become rows, so deeper nodes are never listed.
    const int32 n = adapter->GetNumChildren(root);
    for (int32 i = 0; i < n; ++i) {
        Row row;
        row.node = adapter->GetNthChild(root, i);
        int32 rsrc = 0;
        PluginID plugin;
        DialogDef def;
        Widget* panel = nullptr;
        // A row gets text only when the manager maps the node's style to a row resource that
        // FindViewDef finds. Otherwise the row keeps its node with empty text.
        if (mgr && mgr->GetRowStyle(mgr->GetNodeStyle(row.node), rsrc, plugin) && FindViewDef(plugin.Get(), rsrc, def)) {
            WidgetDef pd;
            pd.kind = WidgetKind::kPanel;
            pd.id = static_cast<uint32>(rsrc);
            pd.children = def.widgets;
            panel = BuildWidget(pd);
            // The reference keeps the temporary panel alive while the manager fills it, and the
            // Release at the end gives it up.
            panel->AddRef();
            InterfacePtr<IPanelControlData> rowPanel(panel->ControlView(), kPanelControlDataIID);
            mgr->ApplyDataToWidget(row.node, rowPanel.get(), 0);
            std::string text;
            // Non-empty child texts are joined with single spaces: "Name", "" and "42" give "Name
            // 42".
            for (const Widget* c : panel->Children()) {
                const std::string t = c->text.GetUTF8String();
                if (t.empty()) continue;
                if (!text.empty()) text += " ";
                text += t;
            }
            row.text = text;
            panel->Release();
        }
        rows.push_back(std::move(row));
    }
}

const std::vector<TreeWidget::Row>& TreeWidget::Rows() const {
    // fBuilt is set before Rebuild, so the first build happens once even when it yields no rows.
    // After DropPlugInObjects, only a pending dirty flag triggers a rebuild, and with the adapter
    // gone that rebuild yields no rows.
    if (dirty || (!fBuilt && !fDropped)) {
        fBuilt = true;
        Rebuild();
    }
    return rows;
}

// Only the first selected node counts. A node that is not a top-level row gives -1, and the Rows
// call may rebuild first.
int32 TreeWidget::SelectedRow() const {
    if (selection.empty()) return -1;
    const auto& r = Rows();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].node == selection.front()) return static_cast<int32>(i);
    return -1;
}

std::string TreeWidget::StateLine() const {
    std::string line = Widget::StateLine() + " rows [";
    const auto& r = Rows();
    // Texts a and b give rows ["a", "b"], followed by " selected 1" or " no selection".
    for (size_t i = 0; i < r.size(); ++i) line += (i ? ", \"" : "\"") + r[i].text + "\"";
    line += "]";
    const int32 sel = SelectedRow();
    line += sel < 0 ? std::string(" no selection") : " selected " + std::to_string(sel);
    return line;
}

bool TreeWidget::SelectRow(int32 index) {
    const auto& r = Rows();
    if (index < 0 || static_cast<size_t>(index) >= r.size()) return false;
    const NodeID node = r[static_cast<size_t>(index)].node;
    selection = {node};
    // Unlike the controller's Select, this sends the by-user message, and it notifies even when
    // the row was already selected.
    Notify(kListSelectionChangedByUserMessage, kTreeViewControllerIID);
    return true;
}

}  // namespace host
