#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

namespace Zenvar
{

// A binary min-heap of (priority, value) pairs in one block that lives until
// Dispose, so that searches allocate nothing once the block is large enough. The
// children of i are 2i+1 and 2i+2. ExtractMin and PeekPriority need Count > 0 and
// the capacity must be at least 1: the callers guarantee both, nothing checks them.
template <class T> class MinHeap
{
    static_assert(std::is_trivially_copyable_v<T>, "MinHeap holds plain values only");

public:
    struct Element
    {
        float Priority;
        T Value;
    };

    explicit MinHeap(int initialCapacity)
        : _heap(std::make_unique_for_overwrite<Element[]>(static_cast<size_t>(initialCapacity))),
          _heapPtr(_heap.get()), _capacity(initialCapacity)
    {
    }
    virtual ~MinHeap() = default;

    MinHeap(const MinHeap&) = delete;
    MinHeap& operator=(const MinHeap&) = delete;

    int Count() const { return _count; }
    int Capacity() const { return _capacity; }

    void Insert(float priority, T value)
    {
        if (_count == _capacity)
            Grow();
        int i = _count++;
        // Move a hole up instead of swapping: a new element stays below every
        // ancestor of equal priority.
        while (i > 0)
        {
            int p = (i - 1) / 2;
            if (priority >= _heapPtr[p].Priority)
                break;
            _heapPtr[i] = _heapPtr[p];
            i = p;
        }
        _heapPtr[i] = Element{priority, value};
    }

    T ExtractMin()
    {
        T result = _heapPtr[0].Value;
        --_count;
        _heapPtr[0] = _heapPtr[_count];
        int a = 0;
        for (;;)
        {
            int s = a;
            int l = 2 * a + 1;
            int r = 2 * a + 2;
            if (l < _count && _heapPtr[l].Priority < _heapPtr[a].Priority)
                s = l;
            if (r < _count && _heapPtr[r].Priority < _heapPtr[s].Priority)
                s = r;
            if (s == a)
                break;
            Element tmp = _heapPtr[a];
            _heapPtr[a] = _heapPtr[s];
            _heapPtr[s] = tmp;
            a = s;
        }
        return result;
    }

    float PeekPriority() const { return _heapPtr[0].Priority; }

    // Keeps the block and its capacity.
    void Clear() { _count = 0; }

    // Frees the block; a second call does nothing. The heap must not be used afterwards.
    virtual void Dispose()
    {
        _heap.reset();
        _heapPtr = nullptr;
    }

private:
    void Grow()
    {
        int capacity = _count * 2;
        auto block = std::make_unique_for_overwrite<Element[]>(static_cast<size_t>(capacity));
        std::memcpy(static_cast<void*>(block.get()), _heapPtr, sizeof(Element) * static_cast<size_t>(_count));
        _heap = std::move(block);
        _heapPtr = _heap.get();
        _capacity = capacity;
    }

    std::unique_ptr<Element[]> _heap;
    Element* _heapPtr = nullptr;
    int _count = 0;
    int _capacity = 0;
};

} // namespace Zenvar
