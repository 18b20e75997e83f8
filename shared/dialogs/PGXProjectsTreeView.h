// The projects tree of a project dialog: node identities, the flat-list adapter and the row
// widget manager. Both plug-ins use them; what differs is in the edition and in the node
// hooks: how a row's key is compared and what text the row shows. The book list keys its
// rows by the stored title (visible title, TAB, unique suffix); the wall-art list by its own key.
#pragma once

#include <functional>
#include <string>

#include "host/TreeViews.h"
#include "shared/Edition.h"

namespace pgx {

struct PGXTreeNodeHooks {
    uint32 nodeType = 0;  // the edition's prefix + 0x0B
    // The text a row shows for a key.
    std::function<PMString(const PMString& key)> rowText;
    // Three-way comparison of two keys; 0 means the same row.
    std::function<int32(const PMString& a, const PMString& b)> compare;
};

// Keys made of a shown part, a TAB and a unique part: rows show the part before the first TAB
// (the translation of the edition's "NewBookTemplateName" when that part is empty and a TAB
// follows) and compare byte-wise by the part after it (the whole key when there is no TAB).
PGXTreeNodeHooks TabKeyedHooks(const Edition& edition);
// The part before the first TAB, and the part after it (the whole text without a TAB).
std::string KeyShownPart(const std::string& key);
std::string KeyComparisonPart(const std::string& key);

class PGXProjectsNodeID : public NodeIDClass {
public:
    PGXProjectsNodeID(const PGXTreeNodeHooks& hooks, const PMString& key) : fHooks(&hooks), fKey(key) {}
    uint32 GetNodeType() const override { return fHooks->nodeType; }
    int32 Compare(const NodeIDClass* other) const override;
    NodeIDClass* Clone() const override { return new PGXProjectsNodeID(*fHooks, fKey); }
    void Read(NodeStream* stream) override;
    void Write(NodeStream* stream) const override;

    const PMString& GetKey() const { return fKey; }
    PMString GetRowText() const { return fHooks->rowText ? fHooks->rowText(fKey) : fKey; }
    // The key of a node of this kind; empty for any other node.
    static PMString KeyOf(const NodeID& node);

private:
    const PGXTreeNodeHooks* fHooks;
    PMString fKey;
};

// The list adapter: the root and one node per project, in list order.
class PGXProjectsTreeViewAdapter : public ListTreeViewAdapter {
public:
    PGXProjectsTreeViewAdapter(IPMUnknown* boss, const PGXTreeNodeHooks& hooks)
        : ListTreeViewAdapter(boss), fHooks(hooks) {}
    NodeID GetRootNode() const override;
    int32 GetListItemCount() const override { return ProjectCount(); }
    NodeID GetNthListItem(const int32& nth) const override;
    // A node of this list for a key.
    NodeID MakeNode(const PMString& key) const { return NodeID(new PGXProjectsNodeID(fHooks, key)); }

protected:
    virtual int32 ProjectCount() const = 0;
    virtual PMString ProjectKey(int32 n) const = 0;

private:
    const PGXTreeNodeHooks& fHooks;
};

// Makes each row from the row resource 42000 (style 2) of the edition's plug-in and writes the
// node's row text into its second text (+0x36); the first (+0x35) stays empty.
class PGXProjectsTVWidgetMgr : public CTreeViewWidgetMgr {
public:
    PGXProjectsTVWidgetMgr(IPMUnknown* boss, const Edition& edition) : CTreeViewWidgetMgr(boss, 0), fEdition(edition) {}
    void RegisterRowStyles() override;
    bool ApplyDataToWidget(const NodeID& node, IPanelControlData* rowPanel, int32 message) override;

    static constexpr int32 kRowStyle = 2;
    static constexpr int32 kRowRsrcID = 42000;

private:
    const Edition& fEdition;
};

}  // namespace pgx
