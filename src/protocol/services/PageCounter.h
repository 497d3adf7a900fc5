#pragma once

#include <cstdint>
#include <optional>

namespace Zenvar::Protocol
{

// Page indexes that travel in one byte (banned users, friends, wish list and marketplace pages).
// A list that would need a page beyond 255 stops there instead of asking for page 0 again.
class PageCounter
{
public:
    // The page after `current`, or none when `current` is the last page a byte can name.
    static std::optional<uint8_t> NextBytePage(uint8_t current)
    {
        if (current == UINT8_MAX)
        {
            return std::nullopt;
        }
        return static_cast<uint8_t>(current + 1);
    }

    // A page index kept as an int, as the byte the request carries; none when it does not fit.
    static std::optional<uint8_t> BytePage(int index)
    {
        if (index < 0 || index > UINT8_MAX)
        {
            return std::nullopt;
        }
        return static_cast<uint8_t>(index);
    }
};

} // namespace Zenvar::Protocol
