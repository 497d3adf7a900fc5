#pragma once

#include "protocol/generated/fbs.networking.socket.events_generated.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace Zenvar::Protocol
{

// Which theme of an event is current and what the current theme gives.
class EventThemes
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The first theme whose window holds `now`: started (now later than its start) and not ended
    // (now earlier than its end); none when no theme qualifies. Windows count from `receivedAt`.
    static std::optional<size_t> CurrentThemeIndex(const fbs::events::Event& event, TimePoint receivedAt,
                                                   TimePoint now);

    static const fbs::events::Theme* CurrentTheme(const fbs::events::Event& event, TimePoint receivedAt,
                                                  TimePoint now);

    // The boost of the first entry naming the item, or 0.
    static float ItemBoostOf(const fbs::events::Theme& theme, std::string_view itemId);

    // The current theme's lucky-token boost multiplier; 1 (no boost) without a current theme or boost.
    static float CurrentBoostOf(const fbs::events::Event& event, TimePoint receivedAt, TimePoint now);
};

} // namespace Zenvar::Protocol
