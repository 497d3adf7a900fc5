/*
 * Runs module loaders through a simulated engine and checks the order in which modules bind and
 * unbind, what the registry hands out, and how failures are contained. Test modules append to a
 * shared event list when they load and unload, and the tests compare that list with the expected
 * sequence. A typical test builds a loader tree, loads it inside an async operation, inspects the
 * log and registry, then unloads the tree. Loading needs frames to advance, which the harness
 * supplies.
 */
#include "core/ModuleLoader.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;

namespace
{

// Shared by the test modules and emptied in SetUp. Tests also clear it between loading and
// unloading to look at one phase alone.
std::vector<std::string> g_events;

// Modules are classes of their own; a small template makes several distinct ones.
template <int N> class TestModule final : public Module<TestModule<N>>, public IModule
{
public:
    // The switches are set before loading. With failLoad the exception comes after the event is
    // recorded, so a failed load still shows in g_events.
    bool failLoad = false;
    bool failUnload = false;
    int loadFrames = 0;

private:
    Task<> LoadAsync(AsyncContext ctx) override
    {
        g_events.push_back("load " + this->Name());
        // Each yield suspends the load until the loader is resumed on a later frame. With
        // loadFrames at 3, a test can act while this module is still loading.
        for (int i = 0; i < loadFrames; ++i)
            co_await ctx.Yield();
        if (failLoad)
            throw InvalidOperationException("load failed");
    }
    void Unload() override
    {
        g_events.push_back("unload " + this->Name());
        if (failUnload)
            throw InvalidOperationException("unload failed");
    }
};

// Each N gives a distinct class with its own static Instance and IsLoaded, so a test needs
// different numbers for modules that live side by side.
template <int N> std::shared_ptr<TestModule<N>> Make(const std::string& name)
{
    auto m = std::make_shared<TestModule<N>>();
    m->SetName(name);
    return m;
}

class IFirst
{
public:
    virtual ~IFirst() = default;
    virtual int First() = 0;
};
class ISecond
{
public:
    virtual ~ISecond() = default;
    virtual int Second() = 0;
};

// No module here registers this interface, so injecting it exercises the lookup that finds
// nothing.
class IThird
{
public:
    virtual ~IThird() = default;
};

class TwoFaced final : public Module<TwoFaced>, public IModule, public IFirst, public ISecond
{
public:
    static const ClassInfo& StaticClassInfo()
    {
        // Listing interfaces changes the registry keys: the module is found as IFirst and ISecond,
        // and no longer as TwoFaced.
        static const ClassInfo info =
            ClassInfo::Make<TwoFaced>(&GenericClassInfo()).ModuleInterface<IFirst>().ModuleInterface<ISecond>();
        return info;
    }
    int First() override { return 1; }
    int Second() override { return 2; }

private:
    Task<> LoadAsync(AsyncContext) override { co_return; }
    void Unload() override {}
};

class Consumer final : public Module<Consumer>, public IModule
{
public:
    static const ClassInfo& StaticClassInfo()
    {
        // Names the fields the loader fills. The text given with each pointer is what appears in
        // the log when no module matches, as in 'Consumer._missing'.
        static const ClassInfo info = ClassInfo::Make<Consumer>(&GenericClassInfo())
                                          .Inject(&Consumer::_first, "_first")
                                          .Inject(&Consumer::_missing, "_missing");
        return info;
    }
    IFirst* First() const { return _first; }
    IThird* Missing() const { return _missing; }

private:
    Task<> LoadAsync(AsyncContext) override { co_return; }
    void Unload() override {}
    IFirst* _first = nullptr;
    IThird* _missing = nullptr;
};

class ModuleSystem : public ::testing::Test
{
protected:
    void SetUp() override { g_events.clear(); }

    // Loads the loader inside an operation and runs frames until it is done.
    void Load(ModuleLoader& loader, AsyncContext* out = nullptr)
    {
        auto ctx = Async::Run([&loader](const AsyncContext& c) { return loader.LoadModulesAsync(c); });
        if (out)
            *out = ctx;
        // A failed ASSERT in a helper returns from the helper, not from the test that called it,
        // so the test goes on after a load that did not finish.
        ASSERT_TRUE(harness.RunUntilComplete(ctx));
    }

    EngineHarness harness;
};

} // namespace

TEST_F(ModuleSystem, ChildLoadersBindFirstAndUnbindLast)
{
    auto a = ModuleLoader::CreateInstance({}, {Make<1>("a1"), Make<2>("a2")});
    auto b = ModuleLoader::CreateInstance({}, {Make<3>("b1")});
    // The null entry must be skipped without disturbing m1 and m2 on either side of it.
    auto root = ModuleLoader::CreateInstance({a, b}, {Make<4>("m1"), nullptr, Make<5>("m2")});
    auto destroyed = Make<6>("gone");
    destroyed->Destroy();
    // Places an already destroyed module between two live ones. It must neither load nor stop a2
    // from loading after it.
    a->SetModules({a->Modules()[0], destroyed, a->Modules()[1]});

    Load(*root);
    // Child loaders go first in list order, then the root's own modules; unloading is the exact
    // mirror of this.
    EXPECT_EQ(g_events, (std::vector<std::string>{"load a1", "load a2", "load b1", "load m1", "load m2"}));
    EXPECT_TRUE(TestModule<1>::IsLoaded());
    EXPECT_FALSE(TestModule<6>::IsLoaded());
    EXPECT_EQ(&Module<>::Get<TestModule<3>>(), TestModule<3>::Instance());

    g_events.clear();
    root->UnloadModules();
    EXPECT_EQ(g_events, (std::vector<std::string>{"unload m2", "unload m1", "unload b1", "unload a2", "unload a1"}));
    EXPECT_FALSE(root->IsLoaded());
    EXPECT_FALSE(TestModule<1>::IsLoaded());
}

TEST_F(ModuleSystem, AFailingModuleIsLoggedAndTheNextOneStillLoads)
{
    auto failing = Make<1>("failing");
    failing->failLoad = true;
    auto root = ModuleLoader::CreateInstance({}, {failing, Make<2>("next")});
    Load(*root);
    EXPECT_TRUE(root->IsLoaded());
    EXPECT_TRUE(TestModule<1>::IsLoaded());
    EXPECT_TRUE(TestModule<2>::IsLoaded());
    EXPECT_TRUE(harness.Log().Contains("load failed"));
    // IsLoaded is true even for the module whose load threw, but Get refuses it. A loaded flag
    // therefore does not prove that a module can be looked up.
    EXPECT_THROW(Module<>::Get<TestModule<1>>(), InvalidOperationException);
    EXPECT_NO_THROW(Module<>::Get<TestModule<2>>());

    g_events.clear();
    root->UnloadModules();
    EXPECT_EQ(g_events, (std::vector<std::string>{"unload next", "unload failing"}));
}

TEST_F(ModuleSystem, AModuleThatThrowsWhileUnbindingDoesNotStopTheOthers)
{
    auto first = Make<1>("first");
    auto second = Make<2>("second");
    second->failUnload = true;
    auto root = ModuleLoader::CreateInstance({}, {first, second});
    Load(*root);
    g_events.clear();
    root->UnloadModules();
    // The second module unloads first and throws; the first must still get its turn, with the
    // exception going to the log.
    EXPECT_EQ(g_events, (std::vector<std::string>{"unload second", "unload first"}));
    EXPECT_TRUE(harness.Log().Contains("unload failed"));
}

TEST_F(ModuleSystem, CancellingStopsAfterTheModuleInProgress)
{
    auto m3 = Make<3>("m3");
    m3->loadFrames = 3;
    auto root = ModuleLoader::CreateInstance({}, {Make<1>("m1"), Make<2>("m2"), m3, Make<4>("m4"), Make<5>("m5")});
    auto ctx = Async::Run([&root](const AsyncContext& c) { return root->LoadModulesAsync(c); });
    // The third event is written before m3 starts yielding, so at this point m3 is suspended in
    // the middle of its load.
    ASSERT_TRUE(harness.StepUntil([] { return g_events.size() == 3; }));
    // The task is taken before cancelling so the outcome can be followed afterwards through its
    // own handle.
    Task<> task = ctx.GetTask();
    ctx.Cancel();
    ASSERT_TRUE(harness.StepUntil([&] { return task.IsCompleted(); }));
    // Cancelling ends the load early but not as a failure: m3 finishes, m4 and m5 are never
    // started, and the loader still counts as loaded and can be unloaded.
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_TRUE(root->IsLoaded());
    EXPECT_EQ(g_events, (std::vector<std::string>{"load m1", "load m2", "load m3"}));
    EXPECT_FALSE(TestModule<4>::IsLoaded());
    EXPECT_FALSE(TestModule<5>::IsLoaded());
    root->UnloadModules();
}

TEST_F(ModuleSystem, ASecondLoadBindsNothing)
{
    auto root = ModuleLoader::CreateInstance({}, {Make<1>("only")});
    Load(*root);
    Load(*root);
    EXPECT_EQ(g_events, (std::vector<std::string>{"load only"}));
    root->UnloadModules();
    // Repeating the unload must add no second event, just as the repeated load above adds none.
    root->UnloadModules();
    EXPECT_EQ(g_events, (std::vector<std::string>{"load only", "unload only"}));
}

TEST_F(ModuleSystem, InterfacesReplaceTheOwnClassAsRegistryKeys)
{
    auto two = std::make_shared<TwoFaced>();
    auto root = ModuleLoader::CreateInstance({}, {two});
    Load(*root);
    EXPECT_EQ(Module<>::Get<IFirst>().First(), 1);
    EXPECT_EQ(Module<>::Get<ISecond>().Second(), 2);
    EXPECT_THROW(Module<>::Get<TwoFaced>(), InvalidOperationException);
    root->UnloadModules();
}

TEST_F(ModuleSystem, InjectionFillsRegisteredFieldsAndLogsMissingOnes)
{
    auto two = std::make_shared<TwoFaced>();
    auto consumer = std::make_shared<Consumer>();
    // The provider is listed before the consumer, so IFirst is registered by the time the
    // consumer's fields are filled.
    auto root = ModuleLoader::CreateInstance({}, {two, consumer});
    Load(*root);
    // TwoFaced has several bases, so its IFirst part may lie at a different address from the
    // object itself. The cast gives the adjusted pointer to compare with.
    EXPECT_EQ(consumer->First(), static_cast<IFirst*>(two.get()));
    EXPECT_EQ(consumer->Missing(), nullptr);
    EXPECT_TRUE(harness.Log().Contains("IThird' found to inject into field 'Consumer._missing'"));
    EXPECT_TRUE(harness.Log().Contains("No module of type '"));
    root->UnloadModules();
}

TEST_F(ModuleSystem, GetFailsBeforeRegistrationAndAgainAfterUnbinding)
{
    try
    {
        Module<>::Get<TestModule<7>>();
        FAIL();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Module of type '"), std::string::npos);
        // The message is checked in two pieces, leaving open how the type name is qualified
        // between them.
        EXPECT_NE(std::string(e.what()).find("TestModule<7>' was not found"), std::string::npos);
    }
    auto root = ModuleLoader::CreateInstance({}, {Make<7>("seven")});
    Load(*root);
    auto* instance = &Module<>::Get<TestModule<7>>();
    EXPECT_EQ(instance, TestModule<7>::Instance());
    root->UnloadModules();
    // The cached lookup is dropped with the module: a restart cannot reach a destroyed object.
    EXPECT_THROW(Module<>::Get<TestModule<7>>(), InvalidOperationException);
}

TEST_F(ModuleSystem, RegisteringASecondModuleUnderTheSameKeyFailsItsBind)
{
    auto first = std::make_shared<TwoFaced>();
    auto second = std::make_shared<TwoFaced>();
    auto root = ModuleLoader::CreateInstance({}, {first, second});
    Load(*root);
    EXPECT_TRUE(harness.Log().Contains("An item with the same key has already been added"));
    // The duplicate key fails the second module's bind, and the first registration stays in place
    // rather than being overwritten.
    EXPECT_EQ(&Module<>::Get<IFirst>(), static_cast<IFirst*>(first.get()));
    root->UnloadModules();
}

TEST_F(ModuleSystem, TheTreeIsReadFromConfiguration)
{
    ModuleFactory::Register<TestModule<8>>("Eight");
    ModuleFactory::Register<TestModule<9>>("Nine");
    // The unknown name is logged and left out while the rest of the tree is built. Nine belongs to
    // the child loader, so it loads before Eight.
    auto root = ModuleFactory::LoadTree(R"({"name":"Root","loaders":[{"name":"Child","modules":["Nine"]}],
                                           "modules":["Eight","Unknown"]})");
    EXPECT_TRUE(harness.Log().Contains("unknown module 'Unknown'"));
    Load(*root);
    EXPECT_EQ(g_events, (std::vector<std::string>{"load Nine", "load Eight"}));
    root->UnloadModules();
}
