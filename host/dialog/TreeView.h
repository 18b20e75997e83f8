// The host's tree-view widget (see host/TreeViews.h).
#pragma once

#include <string>
#include <vector>

#include "WidgetObjects.h"
#include "host/TreeViews.h"

namespace host {

class TreeWidget : public Widget {
public:
    TreeWidget(WidgetID id, uint32 adapterImpl, uint32 widgetMgrImpl);
    ~TreeWidget() override;

    IPMUnknown* QueryInterface(PMIID iid) const override;
    std::string StateLine() const override;
    void DropPlugInObjects() override;

    struct Row {
        NodeID node;
        std::string text;  // the texts of the row's widgets, as shown
    };
    // The rows as shown now (rebuilt when the manager was told of a change).
    const std::vector<Row>& Rows() const;
    // -1 when nothing is selected or the selection is no row.
    int32 SelectedRow() const;
    // The user clicks a row: it becomes the selection, and the observers are told.
    bool SelectRow(int32 index);

    NodeIDList selection;
    NodeID scrolledTo;
    mutable bool dirty = true;
    mutable std::vector<Row> rows;

private:
    struct PlugInObject {
        IPMUnknown* obj = nullptr;
        InterfaceFactoryRecord::DestroyFn destroy = nullptr;
    };
    IPMUnknown* Make(uint32 impl, PlugInObject& slot) const;
    ITreeViewHierarchyAdapter* Adapter() const;
    void Rebuild() const;

    uint32 fAdapterImpl;
    uint32 fWidgetMgrImpl;
    mutable PlugInObject fAdapter;
    mutable PlugInObject fWidgetMgr;
    mutable bool fStylesRegistered = false;
    mutable bool fBuilt = false;
    bool fDropped = false;
    std::unique_ptr<Facet<ITreeViewController>> fController;
    std::unique_ptr<Facet<ITreeViewMgr>> fMgr;
};

}  // namespace host
