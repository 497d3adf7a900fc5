/*
 * Checks that a FrameEvent can be raised on one thread while four others add and remove listeners
 * of their own. The main thread raises it 20000 times, sets the stop flag and joins the workers,
 * and then checks the counts. One listener stays registered throughout and must be called on every
 * raise.
 */
#include "tween/FrameEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using Kiv::Tweening::FrameEvent;

// Listeners come and go on other threads while the main thread raises the event.
TEST(ConcurrencyFrameEventTest, ListenersAddedAndRemovedOnOtherThreadsWhileRaising)
{
    FrameEvent frame;
    std::atomic<int> calls{0};
    FrameEvent::Listener steady([&](int) { calls.fetch_add(1); });
    frame.AddListener(steady);

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                FrameEvent::Listener mine([](int) {});
                while (!stop.load())
                {
                    frame.AddListener(mine);
                    // Each pass removes what it added before the flag is read again, so a worker
                    // leaves no listener behind when it exits.
                    frame.RemoveListener(mine);
                }
            });
    }
    for (int i = 0; i < 20000; ++i)
        frame.Raise(i);
    stop = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(calls.load(), 20000) << "the steady listener saw every raise";
    frame.RemoveListener(steady);
    EXPECT_FALSE(frame.HasListeners()) << "every temporary listener was removed again";
}

} // namespace
