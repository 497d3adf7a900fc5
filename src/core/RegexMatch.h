#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Zenvar
{

// One capture group of a match; Index and Length are byte offsets into the UTF-8 input.
struct RegexGroup
{
    bool Success = false;
    std::string Value;
    size_t Index = 0;
    size_t Length = 0;
};

// The result of one regular-expression match: group 0 is the whole match.
class RegexMatch
{
public:
    RegexMatch() = default;
    RegexMatch(std::vector<RegexGroup> groups, std::vector<std::pair<std::string, int>> names)
        : _groups(std::move(groups)), _names(std::move(names))
    {
    }

    bool Success() const { return !_groups.empty() && _groups[0].Success; }
    const std::string& Value() const { return Group(0).Value; }
    size_t Index() const { return Group(0).Index; }
    size_t Length() const { return Group(0).Length; }

    // A group that does not exist, or did not take part, is unsuccessful and empty.
    const RegexGroup& Group(int number) const
    {
        static const RegexGroup none;
        return number >= 0 && static_cast<size_t>(number) < _groups.size()
                   ? _groups[static_cast<size_t>(number)]
                   : none;
    }
    const RegexGroup& Group(std::string_view name) const
    {
        for (const auto& [n, number] : _names)
        {
            if (n == name)
                return Group(number);
        }
        return Group(-1);
    }
    int GroupCount() const { return static_cast<int>(_groups.size()); }

private:
    std::vector<RegexGroup> _groups;
    std::vector<std::pair<std::string, int>> _names;
};

} // namespace Zenvar
