// The SDK side of tree views: node identities held by value, the flat-list adapter base and the
// widget manager base. Like the other SDK bases this runs in every module that links it.
#include "host/TreeViews.h"

#include <cstring>

// Writes a 4-byte big-endian length before the UTF-8 bytes, so "ab" becomes 00 00 00 02 'a' 'b'.
void NodeStream::WriteString(const PMString& s) {
    const std::string utf8 = s.GetUTF8String();
    const uint32 n = static_cast<uint32>(utf8.size());
    char len[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                   static_cast<char>(n)};
    fBytes.append(len, 4);
    fBytes += utf8;
}

// Reads one string written by WriteString. When the header or the body is short, it returns false
// and leaves fPos and s unchanged.
bool NodeStream::ReadString(PMString& s) {
    if (fBytes.size() - fPos < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(fBytes.data() + fPos);
    const size_t n = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | size_t{p[3]};
    if (fBytes.size() - fPos - 4 < n) return false;
    s = PMString(fBytes.substr(fPos + 4, n));
    fPos += 4 + n;
    return true;
}

// Two empty IDs are equal, and an empty one never equals a set one. Otherwise the node types must
// match before Compare is asked.
bool NodeID::operator==(const NodeID& o) const {
    if (!fNode || !o.fNode) return !fNode && !o.fNode;
    return fNode->GetNodeType() == o.fNode->GetNodeType() && fNode->Compare(o.fNode.get()) == 0;
}

// The adapter presents a flat list: the root's children are the list items, items have no
// children, and each node other than the root has the root as its parent.
NodeID ListTreeViewAdapter::GetParentNode(const NodeID& node) const {
    return node == GetRootNode() ? NodeID() : GetRootNode();
}

int32 ListTreeViewAdapter::GetNumChildren(const NodeID& node) const {
    return node == GetRootNode() ? GetListItemCount() : 0;
}

// A non-root parent or an out-of-range nth gives an empty NodeID.
NodeID ListTreeViewAdapter::GetNthChild(const NodeID& node, const int32& nth) const {
    if (!(node == GetRootNode()) || nth < 0 || nth >= GetListItemCount()) return NodeID();
    return GetNthListItem(nth);
}

// Linear search that fetches each item again and compares by NodeID equality; -1 when the child is
// absent or the parent is not the root.
int32 ListTreeViewAdapter::GetChildIndex(const NodeID& parent, const NodeID& child) const {
    if (!(parent == GetRootNode()) || !child.IsValid()) return -1;
    const int32 n = GetListItemCount();
    for (int32 i = 0; i < n; ++i)
        if (GetNthListItem(i) == child) return i;
    return -1;
}

// Registering a style again replaces its resource and plug-in. The first style ever registered
// becomes the default.
void CTreeViewWidgetMgr::RegisterStyleWidget(int32 style, int32 rsrcID, PluginID plugin) {
    for (auto& s : fStyles) {
        if (s.style == style) {
            s.rsrcID = rsrcID;
            s.plugin = plugin;
            return;
        }
    }
    if (fStyles.empty()) fDefaultStyle = style;
    fStyles.push_back({style, rsrcID, plugin});
}

// For an unknown style, false is returned and both outputs are left untouched.
bool CTreeViewWidgetMgr::GetRowStyle(int32 style, int32& rsrcID, PluginID& plugin) const {
    for (const auto& s : fStyles) {
        if (s.style == style) {
            rsrcID = s.rsrcID;
            plugin = s.plugin;
            return true;
        }
    }
    return false;
}
