// Panelcraft's projects tree: rows keyed by the project's "KVRNID", the adapter that owns the
// dialog's ProjectManager, and the row widget manager (rows show the project's title).
#pragma once

#include "shared/dialogs/PGXProjectsTreeView.h"
#include "wallart/products/ProjectManager.h"

// The node hooks of the wall-art list.
const pgx::PGXTreeNodeHooks& PGXBooksTreeHooks();

class PGXBooksNodeID : public pgx::PGXProjectsNodeID {
public:
    explicit PGXBooksNodeID(const PMString& key) : PGXProjectsNodeID(PGXBooksTreeHooks(), key) {}
    static NodeID Create(const PMString& key) { return NodeID(new PGXBooksNodeID(key)); }
};

class PGXBooksTreeViewAdapter : public pgx::PGXProjectsTreeViewAdapter {
public:
    // Loads "Projects.xml" of the support folder (made empty when it is missing).
    explicit PGXBooksTreeViewAdapter(IPMUnknown* boss);
    ProjectManager* GetProjectManager() { return &fProjectManager; }

protected:
    int32 ProjectCount() const override { return fProjectManager.GetBookItemCount(); }
    PMString ProjectKey(int32 n) const override { return fProjectManager.GetNthKVRNID(n); }

private:
    ProjectManager fProjectManager;
};

class PGXBooksTVWidgetMgr : public pgx::PGXProjectsTVWidgetMgr {
public:
    explicit PGXBooksTVWidgetMgr(IPMUnknown* boss);
};

// The projects of the open project dialog (through its tree widget), or nullptr.
ProjectManager* PGXOpenDialogProjects();
