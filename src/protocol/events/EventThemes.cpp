/*
 * Finds the theme running at a given moment and reads boosts from themes. Windows arrive as
 * seconds relative to the message, so `receivedAt` has to be the arrival time of that same event;
 * a later value would shift each window. Returned theme pointers refer to the event's buffer.
 */
#include "protocol/events/EventThemes.h"

namespace Zenvar::Protocol
{

std::optional<size_t> EventThemes::CurrentThemeIndex(const fbs::events::Event& event, TimePoint receivedAt,
                                                     TimePoint now)
{
    const auto* themes = event.Themes();
    if (themes == nullptr)
    {
        return std::nullopt;
    }
    for (size_t i = 0; i < themes->size(); ++i)
    {
        const auto* theme = themes->Get(static_cast<flatbuffers::uoffset_t>(i));
        // A skipped entry still counts, so the returned index addresses the event's own list.
        if (theme == nullptr)
        {
            continue;
        }
        auto startsAt = receivedAt + std::chrono::seconds{theme->StartsIn()};
        auto endsAt = receivedAt + std::chrono::seconds{theme->EndsIn()};
        // Both bounds are exclusive: where one window ends at second 60 and the next starts at 60,
        // neither theme is current at exactly that instant.
        if (startsAt < now && now < endsAt)
        {
            return i;
        }
    }
    return std::nullopt;
}

const fbs::events::Theme* EventThemes::CurrentTheme(const fbs::events::Event& event, TimePoint receivedAt,
                                                    TimePoint now)
{
    auto index = CurrentThemeIndex(event, receivedAt, now);
    // An index exists only if the theme list does, so `Themes()` needs no null check here.
    return index ? event.Themes()->Get(static_cast<flatbuffers::uoffset_t>(*index)) : nullptr;
}

float EventThemes::ItemBoostOf(const fbs::events::Theme& theme, std::string_view itemId)
{
    if (const auto* boosts = theme.ItemBoosts())
    {
        for (const auto* boost : *boosts)
        {
            if (boost != nullptr && boost->ItemId() != nullptr && boost->ItemId()->string_view() == itemId)
            {
                return boost->Boost();
            }
        }
    }
    return 0.0f;
}

float EventThemes::CurrentBoostOf(const fbs::events::Event& event, TimePoint receivedAt, TimePoint now)
{
    const auto* theme = CurrentTheme(event, receivedAt, now);
    if (theme == nullptr || theme->Ltb() == nullptr)
    {
        return 1.0f;
    }
    return theme->Ltb()->Current();
}

} // namespace Zenvar::Protocol
