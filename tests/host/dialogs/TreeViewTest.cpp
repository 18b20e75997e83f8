// Tree views: rows made by the plug-in's adapter and widget manager, selection by the scripted
// user reaching the observer, rows rebuilt only when the tree's manager is told, node identities
// and the state lines of the transcript.
#include <gtest/gtest.h>

#include "host/DialogHost.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "host/TreeViews.h"
#include "support/TempHome.h"

namespace {

// Widget IDs shared with the JSON resources below: kTree is the tree-view of dialog 310, kRowText
// the static text inside each row built from dialog 311, and kLabel the static text whose disabled
// state the transcript test looks for.
constexpr uint32 kTree = 0x7520, kRowText = 0x7521, kLabel = 0x7522;

// Node identity carrying one string key; the tree compares, clones and streams nodes through these
// overrides, so two separately built TextNodes with the same key stand for the same row.
class TextNode : public NodeIDClass {
public:
    explicit TextNode(std::string k) : key(std::move(k)) {}
    uint32 GetNodeType() const override { return 0x7530; }
    // Collapses std::string::compare to -1, 0 or 1: "alpha" against "beta" gives -1, equal keys
    // give 0, and the bool c > 0 turns any positive result into 1.
    int32 Compare(const NodeIDClass* o) const override {
        const int c = key.compare(static_cast<const TextNode*>(o)->key);
        return c < 0 ? -1 : c > 0;
    }
    NodeIDClass* Clone() const override { return new TextNode(key); }
    // The key is replaced only when ReadString succeeds, so a stream that is cut short leaves the
    // node's key as it was.
    void Read(NodeStream* s) override {
        PMString k;
        if (s->ReadString(k)) key = k.GetUTF8String();
    }
    void Write(NodeStream* s) const override { s->WriteString(PMString(key)); }
    std::string key;
};

// Globals outlive each test, so SetUp resets both: gItems is the list the adapter serves, and
// tests edit it to show the tree does not follow until told.
std::vector<std::string> gItems;
// One entry per tree-controller notification, written as the change ID in decimal, a space, then
// the first selected key or "-" when nothing is selected.
std::vector<std::string> gUpdates;

// Flat-list adapter: the root is a "root" node and its children are gItems in order. Every call
// builds a fresh TextNode, so matching rows relies on TextNode::Compare rather than on pointers.
class TestAdapter : public ListTreeViewAdapter {
public:
    explicit TestAdapter(IPMUnknown* boss) : ListTreeViewAdapter(boss) {}
    NodeID GetRootNode() const override { return NodeID(new TextNode("root")); }
    int32 GetListItemCount() const override { return static_cast<int32>(gItems.size()); }
    NodeID GetNthListItem(const int32& n) const override { return NodeID(new TextNode(gItems[static_cast<size_t>(n)])); }
};

class TestRows : public CTreeViewWidgetMgr {
public:
    explicit TestRows(IPMUnknown* boss) : CTreeViewWidgetMgr(boss) {}
    // Registers resource 311 of plug-in 0x7500 (the "row" dialog holding kRowText) as the widget
    // each row is built from.
    void RegisterRowStyles() override { RegisterStyleWidget(2, 311, PluginID(0x7500)); }
    // Writes the node's key into the row's kRowText text; a row without that widget is left blank,
    // and the call still reports success.
    bool ApplyDataToWidget(const NodeID& node, IPanelControlData* row, int32) override {
        InterfacePtr<ITextControlData> t(row->FindWidget(WidgetID(kRowText)), host::kTextControlDataIID);
        if (t) t->SetString(PMString(static_cast<const TextNode*>(node.Get())->key), true, false);
        return true;
    }
};

class TreeObserver : public CDialogObserver {
public:
    explicit TreeObserver(IPMUnknown* boss) : CDialogObserver(boss) {}
    // Beyond the base attachments, listens to the tree's controller so selection changes reach
    // Update; AutoDetach mirrors this so no notification arrives after the dialog goes.
    void AutoAttach() override {
        CDialogObserver::AutoAttach();
        AttachToWidget(WidgetID(kTree), host::kTreeViewControllerIID);
    }
    void AutoDetach() override {
        CDialogObserver::AutoDetach();
        DetachFromWidget(WidgetID(kTree), host::kTreeViewControllerIID);
    }
    // Tree-controller notifications are recorded into gUpdates and stop here; every other protocol
    // falls through to the base observer.
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void* by) override {
        if (protocol == host::kTreeViewControllerIID) {
            InterfacePtr<ITreeViewController> ctl(subject, host::kTreeViewControllerIID);
            NodeIDList sel;
            ctl->GetSelectedItems(sel);
            gUpdates.push_back(std::to_string(change.Get()) + " " +
                               (sel.empty() ? "-" : static_cast<const TextNode*>(sel[0].Get())->key));
            return;
        }
        CDialogObserver::Update(change, subject, protocol, by);
    }
};

// Refuses texts that begin with "bad" and keeps the last value.
class NoBadTexts : public CTextDataValidation {
public:
    explicit NoBadTexts(IPMUnknown* boss) : CTextDataValidation(boss) {}
    // Asking to restore the last value makes a refused text revert to the previously accepted one,
    // which is why "good" survives "bad one" in the validation test.
    bool PrepareValidation() override {
        SetRestoreLastValueOnError(true);
        return true;
    }
    // rfind("bad", 0) == 0 is a starts-with test: "bad one" is refused, while "not bad" passes; an
    // empty PMString means the text is accepted.
    PMString Validate() override {
        InterfacePtr<ITextControlData> t(this, host::kTextControlDataIID);
        return t->GetString().GetUTF8String().rfind("bad", 0) == 0 ? PMString("no bad texts") : PMString();
    }
};

// Registers the implementations under the IDs the resources name: 0x7602 as the dialog class's
// interface, 0x7603 as the tree's adapter, 0x7604 as its widget manager and 0x7605 as the text
// box's validation.
InterfaceFactory<TreeObserver> gObserver(0x7602);
InterfaceFactory<NoBadTexts> gNoBad(0x7605);
InterfaceFactory<TestAdapter> gAdapter(0x7603);
InterfaceFactory<TestRows> gRows(0x7604);

// Dialog 310 holds the tree, the label, a validated text box (0x7523) and a button; dialog 311 is
// only the row template that TestRows registers.
constexpr const char* kResources = R"({
  "plugin": {"id": "0x7500", "name": "Test"},
  "classes": [{"id": "0x7700", "name": "kTestDialogBoss", "parent": "0x00F10010",
               "interfaces": [{"iid": "0x608", "impl": "0x7602"}]}],
  "dialogs": [{"plugin": "0x7500", "id": 310, "name": "tree", "class": "0x7700", "show-changes": true,
    "widgets": [
      {"id": "0x7520", "kind": "tree-view", "adapter": "0x7603", "widget-mgr": "0x7604"},
      {"id": "0x7522", "kind": "static-text", "text": "label"},
      {"id": "0x7523", "kind": "text-box", "validation": "0x7605"},
      {"id": 1539, "kind": "button", "text": "Cancel"}]},
    {"plugin": "0x7500", "id": 311, "name": "row", "class": "0x00F10010",
     "widgets": [{"id": "0x7521", "kind": "static-text"}]}]
})";

// Each test gets a fresh session with the resources and plug-in loaded and dialog 310 created and
// open. The members are destroyed in reverse order, so the session goes before the plug-in and the
// temporary home.
class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two rows, "alpha" and "beta", which every test's expected state lines assume.
        gItems = {"alpha", "beta"};
        gUpdates.clear();
        host::InstallDialogs(session);
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "t.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x7500, "Test", "/x"));
        InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
        const int32 type = 1;
        // RsrcSpec names plug-in 0x7500's view resource 310, the "tree" dialog in kResources.
        dialog = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), 0x7500, kViewRsrcType, 310), type);
        ASSERT_NE(dialog, nullptr);
        dialog->Open();
    }
    void TearDown() override { host::CloseAllDialogs(session); }
    // Runs one scripted user action and fails the test with the host's error text. A refused
    // action such as selecting a missing row still succeeds here and only shows up as a "refused"
    // line in the "user" transcript.
    void Do(const host::UserStep& s) {
        std::string err;
        ASSERT_TRUE(host::RunDialogStep(session, s, err)) << err;
    }
    std::vector<std::string> View() { return session.GetTranscript().Texts("view"); }
    // The tree's last state line.
    std::string TreeLine() {
        // Scans every "view" line and keeps the last one that starts with the tree's ID, so the
        // result is the tree's most recent state; it is empty if the tree never printed.
        std::string line;
        for (const auto& l : View())
            if (l.rfind("0x7520 ", 0) == 0) line = l;
        return line;
    }
    // Returns the open tree widget; tests query its other interfaces (manager, controller,
    // adapter) from this pointer.
    IControlView* Tree() { return host::FindOpenWidget(session, WidgetID(kTree)); }

    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
    IDialog* dialog = nullptr;
};

TEST_F(TreeViewTest, TheUserSelectsRowsByTextOrIndexAndTheObserverIsTold) {
    Do(host::steps::SelectRow(kTree, "beta"));
    Do(host::steps::SelectRowAt(kTree, 0));
    // Both refused steps below ("gamma" is no row, index 2 is past the two rows) leave gUpdates
    // untouched, so only two notifications arrive.
    Do(host::steps::SelectRow(kTree, "gamma"));
    Do(host::steps::SelectRowAt(kTree, 2));
    EXPECT_EQ(gUpdates, (std::vector<std::string>{"1900 beta", "1900 alpha"}));  // 0x76C
    const auto user = session.GetTranscript().Texts("user");
    EXPECT_EQ(user, (std::vector<std::string>{"select-row 0x7520 1 \"beta\"", "select-row 0x7520 0 \"alpha\"",
                                              "select-row 0x7520 refused: no row \"gamma\"",
                                              "select-row 0x7520 refused: no row 2"}));
    // Each step prints what changed: here only the tree's selection.
    EXPECT_EQ(View().back(), "0x7520 tree-view rows [\"alpha\", \"beta\"] selected 0");
    // The tree's line being the last view line shows that the selection step printed nothing after
    // it.
    EXPECT_EQ(TreeLine(), View().back());
}

TEST_F(TreeViewTest, RowsFollowTheListOnlyWhenTheManagerIsTold) {
    Do(host::steps::ShowDialog());
    // The adapter now answers three items, but the rows printed below stay at two because the
    // manager has not been told.
    gItems.insert(gItems.begin(), "new");
    Do(host::steps::ShowDialog());
    EXPECT_EQ(TreeLine(), "0x7520 tree-view rows [\"alpha\", \"beta\"] no selection");
    InterfacePtr<ITreeViewMgr> mgr(Tree(), host::kTreeViewMgrIID);
    InterfacePtr<ITreeViewController> ctl(Tree(), host::kTreeViewControllerIID);
    const NodeID node(new TextNode("new"));
    // NodeAdded makes the tree ask the adapter again, which picks up "new" at index 0, ahead of
    // "alpha" and "beta".
    mgr->NodeAdded(node);
    // Selecting the newly added node notifies the observer once, giving the single "1899 new"
    // entry.
    ctl->Select(node, true, true);
    EXPECT_EQ(gUpdates, (std::vector<std::string>{"1899 new"}));  // 0x76B
    Do(host::steps::ShowDialog());
    EXPECT_EQ(TreeLine(), "0x7520 tree-view rows [\"new\", \"alpha\", \"beta\"] selected 0");
    // Nodes about to go leave the selection.
    mgr->BeforeNodesDeleted({node});
    NodeIDList sel;
    ctl->GetSelectedItems(sel);
    EXPECT_TRUE(sel.empty());
}

TEST_F(TreeViewTest, ShowDialogPrintsEveryWidgetAsAPersonSeesIt) {
    InterfacePtr<IControlView> label(host::FindOpenWidget(session, WidgetID(kLabel)), host::kControlViewIID);
    // The disabled state should appear in the label's printed line as the trailing word
    // "disabled".
    label->Disable(true);
    Do(host::steps::ShowDialog());
    const auto v = View();
    // The four widgets of dialog 310 each print at least one line.
    ASSERT_GE(v.size(), 4u);
    EXPECT_NE(std::find(v.begin(), v.end(), "0x7522 static-text \"label\" disabled"), v.end());
    EXPECT_NE(std::find(v.begin(), v.end(), "0x7520 tree-view rows [\"alpha\", \"beta\"] no selection"), v.end());
}

TEST_F(TreeViewTest, TheAdapterComesFromThePlugInAndAnswersAFlatList) {
    // The tree exposes the plug-in's list adapter through the hierarchy interface: the root's
    // children are gItems, and any other node has no children.
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(Tree(), host::kTreeViewHierarchyAdapterIID);
    ASSERT_TRUE(adapter);
    const NodeID root = adapter->GetRootNode();
    EXPECT_EQ(adapter->GetNumChildren(root), 2);
    // A freshly built "beta" node is found at index 1 because matching goes through Compare on
    // keys; an unknown key gives -1.
    EXPECT_EQ(adapter->GetChildIndex(root, NodeID(new TextNode("beta"))), 1);
    EXPECT_EQ(adapter->GetChildIndex(root, NodeID(new TextNode("zeta"))), -1);
    // Indices 2 and -1 fall outside the two rows and give an invalid node instead of an item.
    EXPECT_FALSE(adapter->GetNthChild(root, 2).IsValid());
    EXPECT_FALSE(adapter->GetNthChild(root, -1).IsValid());
    EXPECT_EQ(adapter->GetNumChildren(NodeID(new TextNode("alpha"))), 0);
}

TEST_F(TreeViewTest, ATextTheValidationRefusesIsNotTakenAndTheLastValueStays) {
    Do(host::steps::SetText(0x7523, "good"));
    Do(host::steps::SetText(0x7523, "bad one"));
    InterfacePtr<ITextControlData> t(host::FindOpenWidget(session, WidgetID(0x7523)), host::kTextControlDataIID);
    // The refused text was put back to the last accepted value, and the validation's message
    // reached the alert transcript.
    EXPECT_EQ(t->GetString().GetUTF8String(), "good");
    EXPECT_EQ(session.GetTranscript().Texts("alert").back(), "text refused: no bad texts");
}

TEST(NodeIDs, CopiesCompareEqualAndStreamsRoundTrip) {
    // A tab in the key checks that streaming keeps characters beyond plain letters.
    const NodeID a(new TextNode("key\twith tab"));
    NodeID b = a;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == NodeID(new TextNode("other")));
    // A default NodeID holds no node and is never equal to one that does.
    EXPECT_FALSE(a == NodeID());
    NodeStream s;
    a.Get()->Write(&s);
    TextNode back("");
    back.Read(&s);
    EXPECT_EQ(back.key, "key\twith tab");
    NodeStream cut;
    // Dropping the last byte makes ReadString fail, which is what lets TextNode::Read keep its old
    // key.
    cut.SetBytes(s.Bytes().substr(0, s.Bytes().size() - 1));
    PMString out;
    EXPECT_FALSE(cut.ReadString(out));
}

}  // namespace
