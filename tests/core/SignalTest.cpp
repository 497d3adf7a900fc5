/*
 * Exercises the signal channels, where Signal<T> keeps one process-wide list of listeners per
 * payload type and Signal<> picks the channel from its argument. Tests add delegates, dispatch a
 * payload and compare what the listeners recorded. Because the channels outlive a test while the
 * delegates refer to its locals, the tests that add listeners also remove them before returning.
 */
#include "core/Signal.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zenvar;

namespace
{

// Each test uses payload types of its own, since channels are process-wide.
struct Ping : ISignal
{
    int value = 0;
};
struct Never : ISignal
{
};
struct Order : ISignal
{
};
struct Twice : ISignal
{
};
struct Removal : ISignal
{
};
struct Closures : ISignal
{
};
struct Unbalanced : ISignal
{
};

// Listener target whose methods are bound by object and member pointer. It borrows the log, which
// must outlive the registration.
struct Recorder
{
    std::vector<std::string>* log;
    std::string name;
    void OnOrder(const Order&) { log->push_back(name); }
    void Throw(const Order&) { throw InvalidOperationException(name); }
    void OnTwice(const Twice&) { log->push_back(name); }
};

} // namespace

TEST(Signal, DispatchWithoutListenersDoesNothing)
{
    EXPECT_FALSE(Signal<Never>::HasListeners());
    EXPECT_NO_THROW(Signal<>::Dispatch(Never{}));
}

TEST(Signal, ListenersRunInOrderAndAThrowingOneStopsTheRest)
{
    std::vector<std::string> log;
    Recorder a{&log, "A"}, b{&log, "B"}, c{&log, "C"};
    SignalDelegate<Order> la(&a, &Recorder::OnOrder), lb(&b, &Recorder::OnOrder), lc(&c, &Recorder::OnOrder);
    Signal<Order>::AddListener(la);
    Signal<Order>::AddListener(lb);
    Signal<Order>::AddListener(lc);
    Signal<Order>::Dispatch({});
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));

    // Removing B and C and then adding the throwing delegate before C gives the order A, throwing,
    // C.
    Signal<Order>::RemoveListener(lb);
    SignalDelegate<Order> throwing(&b, &Recorder::Throw);
    Signal<Order>::RemoveListener(lc);
    Signal<Order>::AddListener(throwing);
    Signal<Order>::AddListener(lc);
    log.clear();
    // The exception leaves Dispatch itself. A has already logged by then and C is not reached, so
    // the log holds just A.
    EXPECT_THROW(Signal<Order>::Dispatch({}), InvalidOperationException);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    Signal<Order>::RemoveListener(la);
    Signal<Order>::RemoveListener(throwing);
    Signal<Order>::RemoveListener(lc);
    EXPECT_EQ(Signal<Order>::ListenerCount(), 0);
}

TEST(Signal, AListenerAddedTwiceIsCalledTwiceUntilRemovedTwice)
{
    std::vector<std::string> log;
    Recorder a{&log, "A"};
    Signal<Twice>::AddListener({&a, &Recorder::OnTwice});
    Signal<Twice>::AddListener({&a, &Recorder::OnTwice});
    struct Case
    {
        int removalsBefore;
        size_t calls;
    };
    // The removals add up over the cases: two registrations give 2 calls, one removal leaves 1,
    // and a second leaves 0.
    for (auto c : {Case{0, 2}, Case{1, 1}, Case{1, 0}})
    {
        for (int i = 0; i < c.removalsBefore; ++i)
            Signal<Twice>::RemoveListener({&a, &Recorder::OnTwice}); // an equal delegate: same target and method
        log.clear();
        Signal<Twice>::Dispatch({});
        EXPECT_EQ(log.size(), c.calls);
    }
    EXPECT_FALSE(Signal<Twice>::HasListeners());
}

TEST(Signal, AListenerRemovedDuringADispatchStillRunsInThatDispatch)
{
    int bCalls = 0;
    SignalDelegate<Removal> b([&](const Removal&) { ++bCalls; });
    // Captures b by reference, so b must be declared first. Since a is registered ahead of b, the
    // removal happens before b's turn in the same dispatch.
    SignalDelegate<Removal> a([&](const Removal&) { Signal<Removal>::RemoveListener(b); });
    Signal<Removal>::AddListener(a);
    Signal<Removal>::AddListener(b);
    Signal<Removal>::Dispatch({});
    EXPECT_EQ(bCalls, 1);
    Signal<Removal>::Dispatch({});
    // The count stays at 1: b ran in the first dispatch although already removed, and was not
    // called in the second.
    EXPECT_EQ(bCalls, 1);
    Signal<Removal>::RemoveListener(a);
}

TEST(Signal, RemovingAnAbsentListenerOnlyLowersTheCount)
{
    int calls = 0;
    SignalDelegate<Unbalanced> present([&](const Unbalanced&) { ++calls; });
    SignalDelegate<Unbalanced> absent([](const Unbalanced&) {});
    Signal<Unbalanced>::AddListener(present);
    Signal<Unbalanced>::RemoveListener(absent);
    // The count went from 1 to 0 although present is still registered, so HasListeners reports
    // false while a dispatch still reaches it.
    EXPECT_EQ(Signal<Unbalanced>::ListenerCount(), 0);
    EXPECT_FALSE(Signal<Unbalanced>::HasListeners());
    Signal<Unbalanced>::Dispatch({});
    EXPECT_EQ(calls, 1);
    Signal<Unbalanced>::RemoveListener(present);
}

TEST(Signal, ClosuresWithTheSameCodeAreDifferentListeners)
{
    std::vector<int> seen;
    // Both delegates come from one lambda expression and so share a closure type; they differ just
    // in the captured tag.
    auto make = [&](int tag) { return SignalDelegate<Closures>([&seen, tag](const Closures&) { seen.push_back(tag); }); };
    auto one = make(1);
    auto two = make(2);
    auto oneCopy = one;
    Signal<Closures>::AddListener(one);
    Signal<Closures>::AddListener(two);
    // A copied delegate equals its source, so this removes one and leaves two, which records the
    // 2.
    Signal<Closures>::RemoveListener(oneCopy);
    Signal<Closures>::Dispatch({});
    EXPECT_EQ(seen, std::vector<int>{2});
    Signal<Closures>::RemoveListener(two);
}

TEST(Signal, PayloadReachesTheListener)
{
    int got = 0;
    SignalDelegate<Ping> listener([&](const Ping& p) { got = p.value; });
    // The channel is deduced from the delegate's payload type, here Ping.
    Signal<>::AddListener(listener);
    Ping ping;
    ping.value = 42;
    Signal<>::Dispatch(ping);
    EXPECT_EQ(got, 42);
    Signal<>::RemoveListener(listener);
}
