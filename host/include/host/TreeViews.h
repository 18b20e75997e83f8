// Tree views: node identities, the hierarchy adapter a plug-in supplies (a flat list through
// ListTreeViewAdapter), the widget manager that fills each row's widgets, and the tree's
// controller (selection) and manager (rebuild, scroll, nodes added and removed).
//
// A tree-view widget names its adapter and widget manager by implementation ID in the dialog
// resource ("adapter", "widget-mgr"); the host makes them on first use and drops them when the
// dialog closes. Each row is a panel made from the row resource that the widget manager
// registers for its style (a 'VIEW' resource of the plug-in); ApplyDataToWidget fills it.
// Selection changes made with notification tell the tree's observers 0x76B under 0x66A.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ObjectModel.h"
#include "host/PMString.h"
#include "host/Widgets.h"

namespace host {
inline constexpr PMIID kTreeViewMgrIID = 0x66B;               // ITreeViewMgr
inline constexpr PMIID kTreeViewWidgetMgrIID = 0x66C;         // ITreeViewWidgetMgr (the plug-in's)
inline constexpr PMIID kTreeViewHierarchyAdapterIID = 0x673;  // ITreeViewHierarchyAdapter
inline constexpr uint32 kListSelectionChangedByUserMessage = 0x76C;
}  // namespace host

// A small byte stream for persisting node identities.
class NodeStream {
public:
    void WriteString(const PMString& s);
    // False when the stream holds no further whole string.
    bool ReadString(PMString& s);
    const std::string& Bytes() const { return fBytes; }
    void SetBytes(std::string bytes) {
        fBytes = std::move(bytes);
        fPos = 0;
    }

private:
    std::string fBytes;
    size_t fPos = 0;
};

// The identity of one tree node.
class NodeIDClass {
public:
    virtual ~NodeIDClass() = default;
    virtual uint32 GetNodeType() const = 0;
    // Negative, 0 or positive; 0 means the same node.
    virtual int32 Compare(const NodeIDClass* other) const = 0;
    virtual NodeIDClass* Clone() const = 0;
    virtual void Read(NodeStream* stream) = 0;
    virtual void Write(NodeStream* stream) const = 0;
    virtual std::string GetDescription() const { return std::string(); }
};

// A node identity held by value (cloned on copy). Empty means no node.
class NodeID {
public:
    NodeID() = default;
    // Takes the node.
    NodeID(NodeIDClass* node) : fNode(node) {}  // NOLINT: implicit as the host's
    NodeID(const NodeID& o) : fNode(o.fNode ? o.fNode->Clone() : nullptr) {}
    NodeID& operator=(const NodeID& o) {
        if (this != &o) fNode.reset(o.fNode ? o.fNode->Clone() : nullptr);
        return *this;
    }
    NodeID(NodeID&&) = default;
    NodeID& operator=(NodeID&&) = default;
    bool IsValid() const { return fNode != nullptr; }
    const NodeIDClass* Get() const { return fNode.get(); }
    // Same type and Compare 0.
    bool operator==(const NodeID& o) const;
    bool operator!=(const NodeID& o) const { return !(*this == o); }

private:
    std::unique_ptr<NodeIDClass> fNode;
};

using NodeIDList = std::vector<NodeID>;

// What a tree shows: the root and its children (interface 0x673).
class ITreeViewHierarchyAdapter : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTreeViewHierarchyAdapterIID;
    virtual NodeID GetRootNode() const = 0;
    virtual NodeID GetParentNode(const NodeID& node) const = 0;
    virtual int32 GetNumChildren(const NodeID& node) const = 0;
    virtual NodeID GetNthChild(const NodeID& node, const int32& nth) const = 0;
    // The position of child among parent's children; -1 when it is none of them.
    virtual int32 GetChildIndex(const NodeID& parent, const NodeID& child) const = 0;
    virtual bool ShouldAddNthChild(const NodeID& node, const int32& nth) const = 0;
};

// Base of flat-list adapters: the root's children are the list's items.
class ListTreeViewAdapter : public CPMUnknown<ITreeViewHierarchyAdapter> {
public:
    explicit ListTreeViewAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}
    virtual int32 GetListItemCount() const = 0;
    virtual NodeID GetNthListItem(const int32& nth) const = 0;

    NodeID GetParentNode(const NodeID& node) const override;
    int32 GetNumChildren(const NodeID& node) const override;
    NodeID GetNthChild(const NodeID& node, const int32& nth) const override;
    int32 GetChildIndex(const NodeID& parent, const NodeID& child) const override;
    bool ShouldAddNthChild(const NodeID&, const int32&) const override { return true; }
};

// Makes and fills the row widgets (the plug-in's, interface 0x66C).
class ITreeViewWidgetMgr : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTreeViewWidgetMgrIID;
    virtual void RegisterRowStyles() = 0;
    // The row resource of a style; false when the style is not registered.
    virtual bool GetRowStyle(int32 style, int32& rsrcID, PluginID& plugin) const = 0;
    virtual int32 GetNodeStyle(const NodeID& node) const = 0;
    virtual bool ApplyDataToWidget(const NodeID& node, IPanelControlData* rowPanel, int32 message) = 0;
};

// Base of widget managers: keeps the registered row styles.
class CTreeViewWidgetMgr : public CPMUnknown<ITreeViewWidgetMgr> {
public:
    CTreeViewWidgetMgr(IPMUnknown* boss, int32 options = 0)
        : CPMUnknown<ITreeViewWidgetMgr>(boss), fOptions(options) {}
    bool GetRowStyle(int32 style, int32& rsrcID, PluginID& plugin) const override;
    int32 GetNodeStyle(const NodeID&) const override { return fDefaultStyle; }
    // The option value the manager was made with.
    int32 GetOptions() const { return fOptions; }

protected:
    void RegisterStyleWidget(int32 style, int32 rsrcID, PluginID plugin);

private:
    struct Style {
        int32 style;
        int32 rsrcID;
        PluginID plugin;
    };
    std::vector<Style> fStyles;
    int32 fDefaultStyle = 0;
    int32 fOptions;
};

// The tree's selection (interface 0x66A).
class ITreeViewController : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTreeViewControllerIID;
    virtual void GetSelectedItems(NodeIDList& out) const = 0;
    virtual void Select(const NodeID& node, bool invalidate = true, bool notifyOfChange = true) = 0;
    virtual void DeselectAll(bool invalidate = true, bool notifyOfChange = false) = 0;
};

// Rebuilding and scrolling (interface 0x66B).
class ITreeViewMgr : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = host::kTreeViewMgrIID;
    // Rebuilds every row from the root.
    virtual void ChangeRoot(bool refresh = true) = 0;
    virtual void NodeAdded(const NodeID& node) = 0;
    // The nodes are about to go: they leave the selection and the rows.
    virtual void BeforeNodesDeleted(const NodeIDList& nodes) = 0;
    virtual void ScrollToNode(const NodeID& node) = 0;
    // The node scrolled into view last (empty when none).
    virtual NodeID GetScrolledNode() const = 0;
};
