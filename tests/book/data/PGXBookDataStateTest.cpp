// The log-in record and the flags and references the dialogs share.
#include <gtest/gtest.h>

#include "book/data/PGXBookData.h"
#include "support/DataBoss.h"

namespace {

// Plain holder for the five values GetLogInInfo writes out, so a test can take the whole log-in
// state in one call and then check its fields one at a time.
struct LogIn {
    std::string user, password, session;
    bool pending = false, remember = false;
};

// Returns a copy, not a live view, so the tests call it again after every setter they want to
// observe.
LogIn Read(const PGXBookData& d) {
    LogIn l;
    d.GetLogInInfo(l.user, l.password, l.session, l.pending, l.remember);
    return l;
}

// Pins the state of a newly built object: empty log-in strings, every flag false, zero for both
// numbers, no project dialog, and a fixed test string compared as UTF-16.
TEST(PGXBookDataState, FreshObjectIsEmpty) {
    PGXBookData d;
    LogIn l = Read(d);
    EXPECT_EQ(l.user, "");
    EXPECT_EQ(l.password, "");
    EXPECT_EQ(l.session, "");
    EXPECT_FALSE(l.pending);
    EXPECT_FALSE(l.remember);
    EXPECT_FALSE(d.GetSuppressErrorAlerts());
    EXPECT_FALSE(d.GetIsBookDataValid());
    EXPECT_FALSE(d.GetIsProjectDialogOpen());
    EXPECT_FALSE(d.GetPDFProofAccepted());
    EXPECT_EQ(d.GetSpareValue(), 0u);
    EXPECT_EQ(d.GetServerTimeOffset(), 0);
    EXPECT_EQ(d.GetProjectDialog(), nullptr);
    EXPECT_EQ(d.GetTestString().u16(), u"Got it!");
}

// Walks the log-in states in order. Credentials set pending and remember. ClearLogInPending drops
// only the pending flag. SetLogInSession stores the session ID. A fresh SetLogInCredentials
// empties the session again.
TEST(PGXBookDataState, LogInMovesFromPendingToLoggedIn) {
    PGXBookData d;
    d.SetLogInCredentials("ann", "s3cret", true);
    LogIn l = Read(d);
    EXPECT_EQ(l.user, "ann");
    EXPECT_EQ(l.password, "s3cret");
    // Setting credentials alone gives no session; the session ID only comes from SetLogInSession.
    EXPECT_EQ(l.session, "");
    EXPECT_TRUE(l.pending);
    EXPECT_TRUE(l.remember);
    EXPECT_EQ(d.GetSessionID(), "");

    d.ClearLogInPending();
    l = Read(d);
    EXPECT_FALSE(l.pending);
    EXPECT_EQ(l.user, "ann");
    EXPECT_EQ(l.password, "s3cret");

    // Once a session is set, the test expects the stored password and both flags to be cleared.
    // The user name is not checked here.
    d.SetLogInSession("ann", "SID-1");
    l = Read(d);
    EXPECT_EQ(l.password, "");
    EXPECT_FALSE(l.pending);
    EXPECT_FALSE(l.remember);
    EXPECT_EQ(d.GetSessionID(), "SID-1");

    // A new log-in forgets the session at once.
    d.SetLogInCredentials("bob", "pw", false);
    EXPECT_EQ(d.GetSessionID(), "");
    EXPECT_TRUE(Read(d).pending);

    // ClearLogInInfo resets the user, the password and both flags; the session ID is not checked
    // after it.
    d.ClearLogInInfo();
    l = Read(d);
    EXPECT_EQ(l.user, "");
    EXPECT_EQ(l.password, "");
    EXPECT_FALSE(l.pending);
    EXPECT_FALSE(l.remember);
}

// After the message and the last user name are set, the password reads empty while pending stays
// true and the user name remains.
TEST(PGXBookDataState, RefusedLogInDropsPasswordButStaysPending) {
    PGXBookData d;
    d.SetLogInCredentials("ann", "wrong", true);
    d.SetLogInMessage("Invalid user name or password");
    d.SetLastLogInUserName("ann");
    LogIn l = Read(d);
    EXPECT_EQ(l.password, "");
    EXPECT_TRUE(l.pending);
    EXPECT_EQ(l.user, "ann");
    EXPECT_EQ(d.GetLogInMessage(), "Invalid user name or password");
    EXPECT_EQ(d.GetLastLogInUserName(), "ann");
    // The message and the last user name each have their own clear call, and the test empties
    // both.
    d.ClearLogInMessage();
    d.ClearLastLogInUserName();
    EXPECT_EQ(d.GetLogInMessage(), "");
    EXPECT_EQ(d.GetLastLogInUserName(), "");
}

// Each setter round-trips its value unchanged, including a negative time offset.
TEST(PGXBookDataState, PlainFlagsAndValues) {
    PGXBookData d;
    d.SetSuppressErrorAlerts(true);
    EXPECT_TRUE(d.GetSuppressErrorAlerts());
    d.SetIsProjectDialogOpen(true);
    EXPECT_TRUE(d.GetIsProjectDialogOpen());
    d.SetPDFProofAccepted(true);
    EXPECT_TRUE(d.GetPDFProofAccepted());
    // All 64 bits are set, to show the spare value is stored without being cut to a narrower type.
    d.SetSpareValue(0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(d.GetSpareValue(), 0xFFFFFFFFFFFFFFFFull);
    d.SetServerTimeOffset(-3600);
    EXPECT_EQ(d.GetServerTimeOffset(), -3600);
}

// A dialog that answers the active-state interface and counts the setter's calls.
class FakeDialog : public IPGXDialogActiveState {
public:
    // Answers only the active-state interface, and only while fAnswers is true. Each answer adds a
    // reference that the code under test must Release, and fRefs counts the balance.
    IPMUnknown* QueryInterface(PMIID iid) const override {
        if (!fAnswers || iid.Get() != IPGXDialogActiveState::kDefaultIID) return nullptr;
        AddRef();
        return const_cast<FakeDialog*>(this);
    }
    void AddRef() const override { ++fRefs; }
    void Release() const override { --fRefs; }
    int32 GetState() const override { return fState; }
    void SetState(int32 state, int32 flags) override {
        fState = state;
        fLastFlags = flags;
        ++fSets;
    }
    void SetTitle(const PMString&) override {}
    PMString GetTitle() const override { return {}; }
    // fAnswers lets a test make the dialog refuse the query. fSets counts SetState calls so a
    // skipped repeat shows. fLastFlags starts at -1 so a call with flag 0 would still be visible.
    // fRefs is mutable because AddRef and Release are const.
    bool fAnswers = true;
    int32 fState = 0, fLastFlags = -1, fSets = 0;
    mutable int32 fRefs = 0;
};

// With no dialog set, the state setter does nothing. With a dialog, true sends state 5 with flags
// 1 and false sends state 0. The getter reads the dialog's state back.
TEST(PGXBookDataState, ProjectDialogState) {
    PGXBookData d;
    EXPECT_FALSE(d.GetProjectDialogState());
    d.SetProjectDialogState(true);  // no dialog: nothing happens

    FakeDialog dlg;
    d.SetProjectDialog(&dlg);
    EXPECT_EQ(d.GetProjectDialog(), &dlg);
    d.SetProjectDialogState(true);
    // The second call asks for the state already set, and the test expects no second SetState, so
    // fSets stays at one.
    d.SetProjectDialogState(true);
    EXPECT_EQ(dlg.fSets, 1);
    EXPECT_EQ(dlg.fState, 5);
    EXPECT_EQ(dlg.fLastFlags, 1);
    EXPECT_TRUE(d.GetProjectDialogState());
    d.SetProjectDialogState(false);
    EXPECT_EQ(dlg.fState, 0);
    EXPECT_FALSE(d.GetProjectDialogState());
    EXPECT_EQ(dlg.fRefs, 0);  // every query was released

    // Count trace: the first true call and the false call make fSets 2. Once the dialog refuses
    // the query, the setter makes no call, so fSets stays 2, and the getter reports false.
    dlg.fAnswers = false;
    d.SetProjectDialogState(true);
    EXPECT_EQ(dlg.fSets, 2);
    EXPECT_FALSE(d.GetProjectDialogState());
    d.SetProjectDialog(nullptr);
    EXPECT_EQ(d.GetProjectDialog(), nullptr);
}

// A boss that carries the book data: queries and references go to it.
using FakeBoss = testsupport::DataBoss<IID_IPGXBOOKDATA>;

// Built with a boss, the data object routes its queries and references through that boss. The test
// links the boss back to the data object before querying. The boss's count rises to one while the
// InterfacePtr lives and falls back when it leaves scope. An unknown interface ID yields null. An
// object built without a boss answers nothing, not even its own ID.
TEST(PGXBookDataState, ReferencesAndQueriesAreTheBosss) {
    FakeBoss boss;
    PGXBookData d(&boss);
    boss.fData = &d;
    {
        InterfacePtr<IPGXBookData> again(&d, UseDefaultIID());
        ASSERT_TRUE(again);
        EXPECT_EQ(again.get(), static_cast<IPGXBookData*>(&d));
        EXPECT_EQ(boss.fRefs, 1);
    }
    EXPECT_EQ(boss.fRefs, 0);
    EXPECT_EQ(d.QueryInterface(PMIID(0x16F101)), nullptr);

    PGXBookData alone;
    EXPECT_EQ(alone.QueryInterface(IID_IPGXBOOKDATA), nullptr);
}

}  // namespace
