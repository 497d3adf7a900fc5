/*
 * Guards a deque with one mutex held for the length of each call, so items leave in the order they
 * entered and an empty queue answers at once instead of blocking.
 */
#pragma once

#include <deque>
#include <mutex>
#include <optional>

namespace Zenvar
{

// A queue that any thread may fill and drain.
template <class T> class ConcurrentQueue
{
public:
    void Enqueue(T item)
    {
        std::lock_guard lock(_mutex);
        _items.push_back(std::move(item));
    }

    std::optional<T> TryDequeue()
    {
        std::lock_guard lock(_mutex);
        if (_items.empty())
            return std::nullopt;
        T item = std::move(_items.front());
        _items.pop_front();
        return item;
    }

    // Copies the front item, so T must be copyable here; another thread may dequeue that item
    // before the caller acts on the copy.
    std::optional<T> TryPeek() const
    {
        std::lock_guard lock(_mutex);
        if (_items.empty())
            return std::nullopt;
        return _items.front();
    }

    size_t Count() const
    {
        std::lock_guard lock(_mutex);
        return _items.size();
    }

    bool IsEmpty() const { return Count() == 0; }

    void Clear()
    {
        std::lock_guard lock(_mutex);
        _items.clear();
    }

private:
    mutable std::mutex _mutex;
    std::deque<T> _items;
};

} // namespace Zenvar
