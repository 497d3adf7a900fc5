#pragma once

#include <vector>

namespace Zenvar
{

// Hands out small integer slots and takes them back; the most recently released
// slot is handed out first. No check is made that a released index was handed out.
class IndexPool
{
public:
    explicit IndexPool(int capacity) { _indices.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 0); }

    int Get()
    {
        if (!_indices.empty())
        {
            int index = _indices.back();
            _indices.pop_back();
            return index;
        }
        return _nextIndex++;
    }

    void Release(int index) { _indices.push_back(index); }

    // The free list's current capacity.
    int Capacity() const { return static_cast<int>(_indices.capacity()); }

private:
    std::vector<int> _indices;
    int _nextIndex = 0;
};

} // namespace Zenvar
