#pragma once

#include "core/Regex.h"

#include <string>
#include <string_view>

namespace Zenvar
{

struct RegexExtensions
{
    struct TryMatchResult
    {
        bool Success = false;
        // On a match the text of capture group 1 (empty when there is none); otherwise empty.
        std::string MatchStr;
        explicit operator bool() const { return Success; }
    };

    // Whether the expression matches anywhere in `str`, with group 1's text.
    static TryMatchResult TryMatch(const Regex& regex, std::string_view str)
    {
        RegexMatch m = regex.Match(str);
        if (!m.Success())
            return {};
        return {true, m.Group(1).Value};
    }
};

} // namespace Zenvar
