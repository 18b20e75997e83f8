/*
 * Tree rows whose node keys may hold a tab: the part before the tab is shown and the part after it
 * is compared. TabKeyedHooks installs that rule, the node class compares, reads and writes keys
 * through the hooks, the adapter makes nodes from project keys, and the widget manager fills each
 * row from the node's row text.
 */
#include "shared/dialogs/PGXProjectsTreeView.h"

#include <cstring>

#include "host/Widgets.h"

namespace pgx {

// A key without a tab is shown whole; "A\tB" shows "A".
std::string KeyShownPart(const std::string& key) {
    const size_t tab = key.find('\t');
    return tab == std::string::npos ? key : key.substr(0, tab);
}

// Without a tab, the whole key is compared; "A\tB" compares as "B".
std::string KeyComparisonPart(const std::string& key) {
    const size_t tab = key.find('\t');
    return tab == std::string::npos ? key : key.substr(tab + 1);
}

PGXTreeNodeHooks TabKeyedHooks(const Edition& edition) {
    PGXTreeNodeHooks h;
    h.nodeType = edition.prefix + 0x0B;
    const std::string newName = edition.StringKey("NewBookTemplateName");
    h.rowText = [newName](const PMString& key) {
        const std::string k = key.GetUTF8String();
        const std::string shown = KeyShownPart(k);
        // A key with a tab and nothing before it, such as "\tX", shows the translated new-template
        // name. An empty key with no tab shows empty.
        if (shown.empty() && k.find('\t') != std::string::npos) {
            PMString s(newName.c_str());
            s.Translate();
            return s;
        }
        return PMString(shown);
    };
    h.compare = [](const PMString& a, const PMString& b) {
        const std::string ka = KeyComparisonPart(a.GetUTF8String()), kb = KeyComparisonPart(b.GetUTF8String());
        const int c = ka.compare(kb);  // byte-wise; a shorter key with the same start is smaller
        return static_cast<int32>(c < 0 ? -1 : c > 0 ? 1 : 0);
    };
    return h;
}

int32 PGXProjectsNodeID::Compare(const NodeIDClass* other) const {
    // A null or foreign-type node sorts after this one. The hooks' compare is used when set,
    // otherwise PMString's own Compare.
    if (!other || other->GetNodeType() != GetNodeType()) return 1;
    const auto* o = static_cast<const PGXProjectsNodeID*>(other);
    return fHooks->compare ? fHooks->compare(fKey, o->fKey) : fKey.Compare(true, o->fKey);
}

void PGXProjectsNodeID::Read(NodeStream* stream) {
    PMString key;
    // A failed read keeps the old key.
    if (stream && stream->ReadString(key)) fKey = key;
}

void PGXProjectsNodeID::Write(NodeStream* stream) const {
    if (stream) stream->WriteString(fKey);
}

PMString PGXProjectsNodeID::KeyOf(const NodeID& node) {
    // Only nodes made by this class carry a key; their type is the edition's node type.
    const auto* n = dynamic_cast<const PGXProjectsNodeID*>(node.Get());
    return n ? n->fKey : PMString();
}

NodeID PGXProjectsTreeViewAdapter::GetRootNode() const { return MakeNode(PMString("Root\t42")); }

NodeID PGXProjectsTreeViewAdapter::GetNthListItem(const int32& nth) const {
    // Out-of-range positions give an empty NodeID rather than a node.
    if (nth < 0 || nth >= ProjectCount()) return NodeID();
    return MakeNode(ProjectKey(nth));
}

void PGXProjectsTVWidgetMgr::RegisterRowStyles() { RegisterStyleWidget(kRowStyle, kRowRsrcID, PluginID(fEdition.prefix)); }

bool PGXProjectsTVWidgetMgr::ApplyDataToWidget(const NodeID& node, IPanelControlData* rowPanel, int32) {
    if (!rowPanel) return true;
    const auto* n = dynamic_cast<const PGXProjectsNodeID*>(node.Get());
    auto set = [&](uint32 offset, const PMString& text) {
        IControlView* view = rowPanel->FindWidget(WidgetID(fEdition.prefix + offset));
        InterfacePtr<ITextControlData> data(view, host::kTextControlDataIID);
        if (data) data->SetString(text, true, false);
    };
    set(0x35, PMString());
    set(0x36, n ? n->GetRowText() : PMString());
    return true;
}

}  // namespace pgx
