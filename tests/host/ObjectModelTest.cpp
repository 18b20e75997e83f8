/*
 * Checks the object model through a host session. Implementation factories are registered from
 * resource text, and a boss builds each implementation the first time it is asked for. All
 * interfaces of one boss share one count, and child classes answer their parent's interfaces too.
 * A session add-in lives as long as the session, until UnloadPlugIns. Link hooks hand objects to a
 * library's copy of the code when it is attached, and ParseID's accepted forms are listed case by
 * case. gLog records the order in which implementations are built and destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostSession.h"
#include "host/ObjectModel.h"
#include "host/Session.h"

namespace {

std::vector<std::string> gLog;  // construction and destruction of the implementations below

class ICounter : public IPMUnknown {
public:
    // UseDefaultIID and CreateObject<T> look up the interface by this ID.
    static constexpr uint32 kDefaultIID = 0x7001;
    virtual int Next() = 0;
};
class IName : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = 0x7002;
    virtual std::string Name() const = 0;
};

class CounterImpl : public CPMUnknown<ICounter> {
public:
    explicit CounterImpl(IPMUnknown* boss) : CPMUnknown<ICounter>(boss) { gLog.push_back("+counter"); }
    ~CounterImpl() override { gLog.push_back("-counter"); }
    // Counts up from 1 for each instance. Getting 2 through a second pointer proves that both
    // pointers reach one instance.
    int Next() override { return ++fN; }

private:
    int fN = 0;
};

class NameImpl : public CPMUnknown<IName> {
public:
    explicit NameImpl(IPMUnknown* boss) : CPMUnknown<IName>(boss) { gLog.push_back("+name"); }
    ~NameImpl() override { gLog.push_back("-name"); }
    std::string Name() const override {
        // Another interface of the same boss is reachable from here.
        InterfacePtr<ICounter> c(this, UseDefaultIID());
        // The answer depends only on whether the boss carries an ICounter, here the one at 0x7001.
        return c ? "counted" : "alone";
    }
};

// These IDs are the "impl" values in kResources, and the implementations map names them.
InterfaceFactory<CounterImpl> gCounterFactory(0x7101);
InterfaceFactory<NameImpl> gNameFactory(0x7102);

// Class 0x7200 gives IName by the decimal IID 28674, which is 7 × 4096 + 2, or 0x7002. Child class
// 0x7201 adds a counter under 0x7003. The session add-in puts another counter under 0x7003.
constexpr const char* kResources = R"({
  "plugin": {"id": "0x7000", "name": "Test"},
  "implementations": {"0x7101": "CounterImpl", "0x7102": "NameImpl"},
  "classes": [
    {"id": "0x7200", "name": "kBothBoss", "interfaces": [
      {"iid": "0x7001", "impl": "0x7101"}, {"iid": 28674, "impl": "0x7102"}]},
    {"id": "0x7201", "name": "kChildBoss", "parent": "0x7200", "interfaces": [
      {"iid": "0x7003", "impl": "0x7101"}]}
  ],
  "add-ins": [{"class": "session", "interfaces": [{"iid": "0x7003", "impl": "0x7101"}]}]
})";

class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before loading, so each test sees only the objects it makes.
        gLog.clear();
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "test.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x7000, "Test", "/plugins/libTest.so"));
    }
    PlugIn plugIn;  // outlives the session, as a loaded library does
    host::Session session;
};

TEST_F(ObjectModelTest, RegistrationHandsRecordsHeadFirst) {
    // The list holds the records in reverse: the one made last is handed over first.
    const auto order = session.Objects().RegisteredOrder();
    std::vector<uint32> ours;
    for (auto id : order)
        if (id.Get() == 0x7101 || id.Get() == 0x7102) ours.push_back(id.Get());
    // Of the two factories, 0x7102 is defined last and is expected first.
    EXPECT_EQ(ours, (std::vector<uint32>{0x7102, 0x7101}));
    const auto registered = session.GetTranscript().Texts("register");
    ASSERT_GE(registered.size(), 2u);
    // The transcript's first register line is also the one made last.
    EXPECT_EQ(registered[0], "NameImpl 0x7102");
    EXPECT_EQ(plugIn.GetPluginID().Get(), 0x7000u);
}

TEST_F(ObjectModelTest, ARecordForATakenIDIsRefused) {
    // A copy of an already registered record, offered again under 0x7101, is refused, and the
    // existing registration remains.
    InterfaceFactoryRecord again = gCounterFactory.Record();
    InterfacePtr<IObjectModel> om(GetExecutionContextSession(), UseDefaultIID());
    ASSERT_TRUE(om);
    EXPECT_FALSE(om->RegisterImplementation(0x7000, 0x7101, again));
    EXPECT_TRUE(om->IsImplementationRegistered(0x7101));
}

TEST_F(ObjectModelTest, BossMakesImplementationsOnceAndSharesOneCount) {
    const int live = session.Objects().LiveBosses();
    {
        InterfacePtr<ICounter> counter(CreateObject<ICounter>(0x7200));
        ASSERT_TRUE(counter);
        // Creating the boss builds only the asked-for counter. NameImpl is built at 340, when
        // IName is first queried.
        EXPECT_EQ(gLog, (std::vector<std::string>{"+counter"}));
        EXPECT_EQ(counter->Next(), 1);
        InterfacePtr<IName> name(counter, UseDefaultIID());
        ASSERT_TRUE(name);
        EXPECT_EQ(name->Name(), "counted");
        InterfacePtr<ICounter> again(name, UseDefaultIID());
        // Querying back from IName returns the very same counter, not a new one.
        EXPECT_EQ(again.get(), counter.get());
        EXPECT_EQ(again->Next(), 2);
        counter.reset();
        again.reset();
        EXPECT_EQ(gLog.size(), 2u);  // the name interface still holds the boss
        // The boss still counts as live, one more than before the block.
        EXPECT_EQ(session.Objects().LiveBosses(), live + 1);
    }
    // Destroyed in the reverse of the order made.
    EXPECT_EQ(gLog, (std::vector<std::string>{"+counter", "+name", "-name", "-counter"}));
    EXPECT_EQ(session.Objects().LiveBosses(), live);
}

TEST_F(ObjectModelTest, ParentClassesAnswerTooAndUnknownsGiveNothing) {
    // The untyped CreateObject takes the class and the IID and returns a pointer that must be
    // cast.
    InterfacePtr<IName> name(static_cast<IName*>(CreateObject(0x7201, IName::kDefaultIID)));
    ASSERT_TRUE(name);
    // The child class answers IName from its parent and 0x7003 from its own list.
    InterfacePtr<IPMUnknown> own(name->QueryInterface(0x7003));
    EXPECT_TRUE(own);
    // The parent class lacks the child's 0x7003, so it gives nothing.
    EXPECT_FALSE(CreateObject(0x7200, 0x7003));  // not on the parent
    // An unknown class gives nothing, both with the untyped call and with the typed one.
    EXPECT_FALSE(CreateObject(0x7999, ICounter::kDefaultIID));
    EXPECT_FALSE(CreateObject<IName>(0x7999));
}

TEST_F(ObjectModelTest, SessionAddInLivesForTheSession) {
    ISession* s = GetExecutionContextSession();
    ASSERT_TRUE(s);
    int first = 0;
    {
        // Released at the end of the block. The next query still continues the same count, so the
        // add-in lives as long as the session and not just as long as the pointer.
        InterfacePtr<ICounter> c(static_cast<ICounter*>(s->QueryInterface(0x7003)));
        ASSERT_TRUE(c);
        first = c->Next();
    }
    InterfacePtr<ICounter> c(static_cast<ICounter*>(s->QueryInterface(0x7003)));
    EXPECT_EQ(c->Next(), first + 1);
    InterfacePtr<IPlugInList> list(s, UseDefaultIID());
    ASSERT_TRUE(list);
    IDFile file;
    // The path is the one given to AddPlugIn. 0x7001 is not a plug-in ID, so it has no path.
    EXPECT_TRUE(list->GetPathName(0x7000, file));
    EXPECT_EQ(file.GetString(), "/plugins/libTest.so");
    EXPECT_FALSE(list->GetPathName(0x7001, file));
}

TEST_F(ObjectModelTest, UnloadingEndsThePlugInsObjectsOnTheSession) {
    {
        InterfacePtr<ICounter> c(static_cast<ICounter*>(GetExecutionContextSession()->QueryInterface(0x7003)));
        ASSERT_TRUE(c);
    }
    // Unloading destroys the session's add-in counter, which is why "-counter" is the last log
    // entry.
    session.UnloadPlugIns();
    EXPECT_EQ(gLog.back(), "-counter");
    EXPECT_FALSE(GetExecutionContextSession()->QueryInterface(0x7003));  // factory is gone
    // Only the plug-in's objects go; the session still answers for the application.
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    EXPECT_TRUE(app);  // the host's own objects are still there
}

}  // namespace

namespace {

// The object that the hook's provider hands out.
int gSharedCounter = 0;
int* gCounterInUse = nullptr;  // what this copy of the code uses

TEST(LinkHookTest, AttachingHandsRegisteredObjectsOver) {
    // Static, so the hook is registered only the first time this test runs in the process.
    static const bool registered = host::RegisterLinkHook(
        "test-counter", []() -> void* { return &gSharedCounter; },
        [](void* p) { gCounterInUse = static_cast<int*>(p); });
    ASSERT_TRUE(registered);
    // A hook without callbacks is refused.
    EXPECT_FALSE(host::RegisterLinkHook("bad", nullptr, nullptr));
    host::Session session;
    PlugIn plugIn;
    // Attaching passes the provider's pointer to the hook's taker.
    plugIn.AttachHost(session.Link());
    EXPECT_EQ(gCounterInUse, &gSharedCounter);
    gCounterInUse = nullptr;
    host::TakeLinkSlots({{"other", nullptr}});  // a name without its hook is left alone
    EXPECT_EQ(gCounterInUse, nullptr);
}

}  // namespace

namespace {

// IDs in resources, session files and on the command line: hexadecimal of either case with
// "0x" or "0X", or decimal (a leading 0 stays decimal); nothing else, nothing above 32 bits.
TEST(ParseIDTest, HexadecimalOfEitherCaseAndDecimal) {
    // Worked examples: decimal 1503488 equals 0x16F100, and "010" reads as ten, not eight.
    // 4294967296 is 2^32, one past the largest value. Signs, spaces, a bare "0x", hex without a
    // prefix, and exponents all fail.
    const struct {
        const char* text;
        bool ok;
        uint32 id;
    } cases[] = {
        {"0x16F100", true, 0x16F100}, {"0x16f100", true, 0x16F100}, {"0X16F100", true, 0x16F100},
        {"1503488", true, 0x16F100},   {"010", true, 10},             {"0", true, 0},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu}, {"4294967295", true, 0xFFFFFFFFu},
        {"4294967296", false, 0},     {"0x100000000", false, 0},    {"", false, 0},
        {"0x", false, 0},             {"-1", false, 0},             {" 12", false, 0},
        {"12 ", false, 0},            {"+12", false, 0},            {"0x16G", false, 0},
        {"16F100", false, 0},         {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set to 7 beforehand. The value is checked only on success, so the test makes no claim
        // about what a failed parse leaves in it.
        uint32 id = 7;
        EXPECT_EQ(host::ParseID(c.text, id), c.ok);
        if (c.ok) {
            EXPECT_EQ(id, c.id);
        }
    }
}

}  // namespace
