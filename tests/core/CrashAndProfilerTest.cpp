/*
 * Checks the diagnostics side of the core library: crash logging that fans out to handlers, the
 * profiler's text report, and counters that are published to the engine. CrashManager, Profiler,
 * Clock and GameStats are used through static members, so their state outlives a test; the tests
 * therefore pair Load with Unload and clear the profiler before and after use. Time comes from a
 * ManualClock, which makes the reported durations exact.
 */
#include "core/CrashManager.h"
#include "core/GameStats.h"
#include "core/Profiler.h"
#include "platform/engine/CrashReport.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace Zenvar;
using Zenvar::Testing::EngineHarness;
using Zenvar::Testing::LogCapture;

namespace
{
struct RecordingHandler : ICrashReportHandler
{
    // Borrowed from the test. Dispose also writes to it, so the vector must live until the manager
    // has been unloaded.
    std::vector<std::string>* calls;
    std::string name;
    bool throwOnLog = false;
    bool sawLoggingFlag = false;
    RecordingHandler(std::vector<std::string>* c, std::string n) : calls(c), name(std::move(n)) {}
    void Log(const std::string& m) override
    {
        // Sampled during the call, since the flag is down again by the time Log has returned or
        // thrown.
        sawLoggingFlag = CrashManager::IsLoggingMessage();
        calls->push_back(name + ":log:" + m);
        // Thrown after recording, so the list shows that this handler was reached.
        if (throwOnLog)
            throw InvalidOperationException("handler failed");
    }
    void LogWarning(const std::string& m) override { calls->push_back(name + ":warn:" + m); }
    void LogError(const std::string& m) override { calls->push_back(name + ":error:" + m); }
    void SetMetaData(const std::string& k, const std::string& v) override { calls->push_back(name + ":" + k + "=" + v); }
    void Dispose() override { calls->push_back(name + ":dispose"); }
};
} // namespace

TEST(CrashManager, LogReachesTheEngineLogOnceAndMetadataIsText)
{
    LogCapture log;
    CrashManager::Load();
    CrashManager::Log("hello crumbs");
    auto lines = log.Lines();
    // Exactly one line: a message that also came back through the log and was written again would
    // count as two.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.second == "hello crumbs"; }), 1);
    EXPECT_FALSE(CrashManager::IsLoggingMessage());
    EXPECT_EQ(Engine::CrashReport::LogBufferSize(), EngineCrashReportHandler::MaxLogSize);

    struct Case
    {
        std::string key;
        std::function<void()> set;
        std::string expected;
    };
    // A string literal converts to bool more readily than to std::string, so the "en" case also
    // shows that the text is not taken for a flag. Flags are stored capitalised, as "True" and
    // "False".
    std::vector<Case> cases{{"voice_muted", [] { CrashManager::SetMetaData("voice_muted", true); }, "True"},
                            {"voice_speaker", [] { CrashManager::SetMetaData("voice_speaker", false); }, "False"},
                            {"api_version", [] { CrashManager::SetMetaData("api_version", 100); }, "100"},
                            {"language", [] { CrashManager::SetMetaData("language", "en"); }, "en"}};
    for (auto& c : cases)
    {
        c.set();
        EXPECT_EQ(Engine::CrashReport::UserMetadata()[c.key], c.expected) << c.key;
    }
    CrashManager::Unload();
}

TEST(CrashManager, AThrowingHandlerStopsTheFanOutAndResetsTheFlag)
{
    LogCapture log;
    std::vector<std::string> calls;
    CrashManager::Load();
    auto first = std::make_shared<RecordingHandler>(&calls, "first");
    auto second = std::make_shared<RecordingHandler>(&calls, "second");
    first->throwOnLog = true;
    CrashManager::AddHandler(first);
    CrashManager::AddHandler(second);
    EXPECT_THROW(CrashManager::Log("crumb"), InvalidOperationException);
    EXPECT_FALSE(CrashManager::IsLoggingMessage());
    EXPECT_TRUE(first->sawLoggingFlag);
    // The second handler has no entry, so the exception left the loop before reaching it.
    EXPECT_EQ(calls, std::vector<std::string>{"first:log:crumb"});

    calls.clear();
    // Removing and adding again moves the first handler behind the second, and Unload disposes
    // them in that new order.
    CrashManager::RemoveHandler(first);
    CrashManager::AddHandler(first);
    CrashManager::Unload();
    EXPECT_EQ(calls, (std::vector<std::string>{"second:dispose", "first:dispose"}));
    EXPECT_THROW(CrashManager::Log("after unload"), NullReferenceException);
}

TEST(Profiler, CountsAndTimersAreReportedLargestMaximumFirst)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::Set(clock);
    Profiler::ClearAll();
    EXPECT_EQ(Profiler::Report("Timers"), "");

    Profiler::SetCount("Avatars", 3);
    Profiler::SetCount("Avatars", 5);
    {
        auto once = Profiler::Start("Room.Instantiate");
        clock->AdvanceMilliseconds(1500);
        once.Dispose();
        // Neither this second call nor the destructor at the end of the block adds a sample; the
        // report shows one of 1.5 s.
        once.Dispose(); // recorded once
    }
    for (int ms : {200, 400})
    {
        // No Dispose here: the timer records when it goes out of scope at the end of each pass,
        // after the clock has moved.
        auto t = Profiler::Start("Room.Furniture");
        clock->AdvanceMilliseconds(ms);
    }
    // Timers are ordered by maximum, 1.500 before 0.400, and counts come after them even though 5
    // is larger. An entry with one sample prints only its total. For the two counts, 3 + 5 = 8 and
    // 8 / 2 = 4.
    EXPECT_EQ(Profiler::Report("Timers"), "Timers\n"
                                          "Room.Instantiate: total=1.500s\n"
                                          "Room.Furniture: total=0.600s  avg=0.300  count=2  min=0.200  max=0.400\n"
                                          "Avatars: total=8  avg=4.000  min:3  max:5\n");
    Profiler::Clear("Room.Instantiate");
    EXPECT_EQ(Profiler::Report("").find("Room.Instantiate"), std::string::npos);
    Profiler::ClearAll();
    Clock::Reset();
}

TEST(GameStats, ResetZeroesTheGaugesAndPublishesThem)
{
    GameStats::ImageProviderCount.Add(3);
    // Compared with the gauge's own value and not with 3, because the gauge is shared and may
    // already hold something.
    EXPECT_EQ(Engine::ProfilerCounterValue::Read("Game", "Image Providers"), GameStats::ImageProviderCount.Value());
    GameStats::Reset();
    EXPECT_EQ(GameStats::ImageProviderCount.Value(), 0);
    EXPECT_EQ(Engine::ProfilerCounterValue::Read("Game", "Image Providers"), 0);
}

TEST(ConcurrencyProfilerCounter, TenThreadsIncrementingEndAtTenThousand)
{
    ProfilerCounter named(Engine::ProfilerCategory{"Test", 0}, "Threads");
    ProfilerCounter unnamed;
    std::vector<std::thread> threads;
    for (int t = 0; t < 10; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
            {
                named.Increment();
                unnamed.Increment();
            }
        });
    // Joined before any check: the threads use the counters by reference, and the total of 10 *
    // 1000 is final only once they have all ended.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(named.Value(), 10000);
    EXPECT_EQ(unnamed.Value(), 10000);
    EXPECT_EQ(Engine::ProfilerCounterValue::Read("Test", "Threads"), 10000);

    auto scope = named.IncrementAndAutoDecrement();
    EXPECT_EQ(named.Value(), 10001);
    scope.Dispose();
    EXPECT_EQ(named.Value(), 10000);
}
