/*
 * Maps event and prank helper kinds to fixed string keys, and checks the tagged content of an
 * event room before it is used. The mappings answer an unlisted value with none, whereas the room
 * check throws, so callers of `KindOf` have to be ready for exceptions.
 */
#include "protocol/events/EventKinds.h"

#include "platform/base/Exceptions.h"

#include <string>

namespace Zenvar::Protocol
{

std::optional<std::string_view> EventKinds::AnalyticsNameOf(fbs::events::AnyEvent kind)
{
    switch (kind)
    {
    case fbs::events::AnyEvent::donate_DonateEvent:
        return "donate";
    case fbs::events::AnyEvent::prank_PrankEvent:
        return "prank";
    case fbs::events::AnyEvent::style_StyleEvent:
        return "style";
    default:
        return std::nullopt;
    }
}

bool EventKinds::IsIndividual(fbs::events::AnyEvent kind)
{
    return kind == fbs::events::AnyEvent::donate_DonateEvent ||
           kind == fbs::events::AnyEvent::prank_PrankEvent;
}

std::optional<std::string_view>
EventKinds::HelperCollectibleIdOf(fbs::networking::socket::events::prank::PrankHelperType helper)
{
    using fbs::networking::socket::events::prank::PrankHelperType;
    switch (helper)
    {
    case PrankHelperType::SuccessHelper:
        return "stage_success_helper";
    case PrankHelperType::TicketHelper:
        return "stage_tickets_helper";
    default:
        return std::nullopt;
    }
}

fbs::events::AnyEventRoomInfo EventKinds::KindOf(const fbs::events::EventRoomInfo& roomInfo)
{
    auto kind = roomInfo.Content_type();
    // The tag comes out of the message as a plain byte and can lie past the last enumerator.
    // Checking the range first means the presence check below deals with known kinds alone.
    if (static_cast<uint8_t>(kind) > static_cast<uint8_t>(fbs::events::AnyEventRoomInfo::MAX))
    {
        throw ArgumentOutOfRangeException("Event room info kind " +
                                          std::to_string(static_cast<unsigned>(kind)) + " is not known.");
    }
    // `NONE` passes without content. After a return of any other kind, the caller can rely on
    // `Content()` not being null.
    if (kind != fbs::events::AnyEventRoomInfo::NONE && roomInfo.Content() == nullptr)
    {
        throw InvalidOperationException("Nullable object must have a value.");
    }
    return kind;
}

} // namespace Zenvar::Protocol
