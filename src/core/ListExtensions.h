#pragma once

#include <cstddef>
#include <iterator>
#include <ranges>
#include <utility>

namespace Zenvar
{

// Small sequence helpers.
struct ListExtensions
{
    // The element at `index`, or the type's empty value when the index is outside the list.
    template <class List> static auto GetOrNull(const List& list, int index)
    {
        using Value = std::ranges::range_value_t<List>;
        if (index < 0 || static_cast<size_t>(index) >= std::size(list))
            return Value{};
        return Value(list[static_cast<size_t>(index)]);
    }

    // The 0-based position of the first element that satisfies the predicate, or -1.
    // An exception from the predicate reaches the caller.
    template <std::ranges::input_range Range, class Predicate>
    static int IndexOf(Range&& sequence, Predicate&& predicate)
    {
        int index = 0;
        for (auto&& element : sequence)
        {
            if (predicate(element))
                return index;
            ++index;
        }
        return -1;
    }

    template <class View, class Predicate> class IndexesOfView;

    // A lazy sequence of every position whose element satisfies the predicate, in
    // increasing order. Nothing is read before the walk starts; each step reads the
    // underlying sequence up to the next match.
    template <std::ranges::viewable_range Range, class Predicate>
    static auto IndexesOf(Range&& sequence, Predicate predicate)
    {
        return IndexesOfView<std::views::all_t<Range>, Predicate>(
            std::views::all(std::forward<Range>(sequence)), std::move(predicate));
    }
};

template <class View, class Predicate> class ListExtensions::IndexesOfView
{
public:
    IndexesOfView(View view, Predicate predicate) : _view(std::move(view)), _predicate(std::move(predicate))
    {
    }

    class Iterator
    {
    public:
        using value_type = int;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(IndexesOfView* owner) : _owner(owner), _it(std::ranges::begin(owner->_view)) { Advance(); }

        int operator*() const { return _index; }
        Iterator& operator++()
        {
            ++_it;
            ++_index;
            Advance();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& it, std::default_sentinel_t) { return it._done; }

    private:
        void Advance()
        {
            auto end = std::ranges::end(_owner->_view);
            while (_it != end && !_owner->_predicate(*_it))
            {
                ++_it;
                ++_index;
            }
            _done = _it == end;
        }

        IndexesOfView* _owner = nullptr;
        std::ranges::iterator_t<View> _it{};
        int _index = 0;
        bool _done = true;
    };

    // Each call starts a fresh walk.
    Iterator begin() { return Iterator(this); }
    std::default_sentinel_t end() const { return {}; }

private:
    View _view;
    Predicate _predicate;
};

} // namespace Zenvar
