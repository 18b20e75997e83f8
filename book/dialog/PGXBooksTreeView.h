// Leafcraft's projects tree: rows keyed by the stored project title (visible title, TAB,
// unique suffix), the adapter that owns the dialog's ProjectManager, and the row widget manager.
#pragma once

#include "book/data/ProjectManager.h"
#include "shared/dialogs/PGXProjectsTreeView.h"

// The node hooks of the book list.
const pgx::PGXTreeNodeHooks& PGXBooksTreeHooks();

class PGXBooksNodeID : public pgx::PGXProjectsNodeID {
public:
    explicit PGXBooksNodeID(const PMString& key) : PGXProjectsNodeID(PGXBooksTreeHooks(), key) {}
    static NodeID Make(const PMString& key) { return NodeID(new PGXBooksNodeID(key)); }
};

class PGXBooksTreeViewAdapter : public pgx::PGXProjectsTreeViewAdapter {
public:
    // Loads "Projects.xml" of the support folder (made empty when it is missing).
    explicit PGXBooksTreeViewAdapter(IPMUnknown* boss);
    ProjectManager* GetProjectManager() { return &fProjects; }

protected:
    int32 ProjectCount() const override { return fProjects.GetBookItemCount(); }
    PMString ProjectKey(int32 n) const override;

private:
    mutable ProjectManager fProjects;
};

class PGXBooksTVWidgetMgr : public pgx::PGXProjectsTVWidgetMgr {
public:
    explicit PGXBooksTVWidgetMgr(IPMUnknown* boss);
};
