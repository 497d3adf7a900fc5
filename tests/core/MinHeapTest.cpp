/*
 * Exercises a min-heap keyed by float priority and a set of list search helpers. The heap tests
 * insert pairs in mixed order, drain them with ExtractMin and compare the result with a known
 * order or a sorted multiset. The helper tests cover indexes outside the list, empty lists,
 * throwing predicates and lazy evaluation.
 */
#include "core/MinHeap.h"
#include "core/ListExtensions.h"

#include <gtest/gtest.h>

#include <forward_list>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zenvar;

TEST(MinHeap, ExtractsInPriorityOrder)
{
    MinHeap<int> heap(8);
    const std::pair<float, int> items[] = {{5, 50}, {1, 10}, {3, 30}, {1, 11}};
    for (auto [p, v] : items)
        heap.Insert(p, v);
    EXPECT_EQ(heap.Count(), 4);
    EXPECT_EQ(heap.PeekPriority(), 1);
    std::vector<int> out;
    while (heap.Count() > 0)
        out.push_back(heap.ExtractMin());
    ASSERT_EQ(out.size(), 4u);
    // Both entries have priority 1, and the heap promises no order between equal priorities, so
    // either order passes.
    EXPECT_TRUE((out[0] == 10 && out[1] == 11) || (out[0] == 11 && out[1] == 10));
    EXPECT_EQ(out[2], 30);
    EXPECT_EQ(out[3], 50);
}

TEST(MinHeap, GrowsByDoublingAndKeepsEveryElement)
{
    MinHeap<int> heap(4);
    // Priorities run 10, 9, 8, 7, 6 for values 0 to 4, so draining gives the values in reverse.
    // The fifth insert exceeds the capacity of 4 and doubles it to 8.
    for (int i = 0; i < 5; ++i)
        heap.Insert(static_cast<float>(10 - i), i);
    EXPECT_EQ(heap.Capacity(), 8);
    std::vector<int> out;
    while (heap.Count() > 0)
        out.push_back(heap.ExtractMin());
    EXPECT_EQ(out, (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(MinHeap, MatchesASortAcrossManyOperations)
{
    MinHeap<int> heap(1);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> priority(0, 50);
    std::multiset<float> reference;
    for (int round = 0; round < 2000; ++round)
    {
        // About two draws in three insert, so the heap tends to grow. The empty check comes first,
        // which keeps the other branch from extracting out of an empty heap.
        if (reference.empty() || rng() % 3 != 0)
        {
            float p = static_cast<float>(priority(rng));
            // The value repeats the priority, so it does not matter which of several equal entries
            // comes out.
            heap.Insert(p, static_cast<int>(p));
            reference.insert(p);
        }
        else
        {
            ASSERT_EQ(heap.PeekPriority(), *reference.begin());
            int value = heap.ExtractMin();
            ASSERT_EQ(static_cast<float>(value), *reference.begin());
            // Erasing by iterator removes one copy; erasing by value would drop all equal
            // priorities and the counts would diverge.
            reference.erase(reference.begin());
        }
        ASSERT_EQ(heap.Count(), static_cast<int>(reference.size()));
    }
}

TEST(MinHeap, ClearKeepsTheBlockAndDisposeIsIdempotent)
{
    MinHeap<int> heap(2);
    for (int i = 0; i < 6; ++i)
        heap.Insert(static_cast<float>(i), i);
    int capacity = heap.Capacity();
    heap.Clear();
    EXPECT_EQ(heap.Count(), 0);
    EXPECT_EQ(heap.Capacity(), capacity);
    heap.Insert(2, 20);
    heap.Insert(1, 10);
    EXPECT_EQ(heap.ExtractMin(), 10);
    EXPECT_EQ(heap.Capacity(), capacity);
    heap.Dispose();
    heap.Dispose();
}

TEST(ListExtensions, GetOrNullGivesTheEmptyValueOutsideTheList)
{
    std::vector<int> numbers{1, 2, 3};
    std::vector<std::shared_ptr<std::string>> refs{std::make_shared<std::string>("a")};
    struct Case
    {
        int index;
        int expected;
    };
    for (auto c : {Case{0, 1}, Case{2, 3}, Case{-1, 0}, Case{3, 0}})
        EXPECT_EQ(ListExtensions::GetOrNull(numbers, c.index), c.expected) << c.index;
    EXPECT_EQ(ListExtensions::GetOrNull(refs, 1), nullptr);
    EXPECT_EQ(*ListExtensions::GetOrNull(refs, 0), "a");
}

TEST(ListExtensions, IndexOfFindsTheFirstMatch)
{
    std::vector<int> empty;
    // A forward_list has no random access, so the position has to be counted while walking. 7 sits
    // at positions 1 and 3, and the first is expected.
    std::forward_list<int> numbers{4, 7, 9, 7};
    auto isSeven = [](int v) { return v == 7; };
    EXPECT_EQ(ListExtensions::IndexOf(empty, isSeven), -1);
    EXPECT_EQ(ListExtensions::IndexOf(numbers, isSeven), 1);
    EXPECT_EQ(ListExtensions::IndexOf(numbers, [](int v) { return v > 100; }), -1);
    EXPECT_THROW(ListExtensions::IndexOf(numbers, [](int) -> bool { throw std::runtime_error("boom"); }),
                 std::runtime_error);
}

TEST(ListExtensions, IndexesOfIsLazyAndRestartable)
{
    std::vector<char> letters{'a', 'x', 'a', 'y', 'z', 'a'};
    int calls = 0;
    auto indexes = ListExtensions::IndexesOf(letters,
                                             [&](char c)
                                             {
                                                 ++calls;
                                                 return c == 'a';
                                             });
    EXPECT_EQ(calls, 0);
    auto it = indexes.begin();
    EXPECT_EQ(*it, 0);
    EXPECT_EQ(calls, 1);
    ++it;
    EXPECT_EQ(*it, 2);
    // Reaching index 2 tests 'x' and then 'a', two calls on top of the first; the remaining
    // letters are still untested.
    EXPECT_EQ(calls, 3);

    std::vector<int> all;
    for (int i : indexes)
        all.push_back(i);
    EXPECT_EQ(all, (std::vector<int>{0, 2, 5}));

    std::vector<char> none{'q'};
    auto empty = ListExtensions::IndexesOf(none, [](char c) { return c == 'a'; });
    EXPECT_TRUE(empty.begin() == empty.end());
}
