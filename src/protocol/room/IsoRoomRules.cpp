/*
 * Turns iso-room messages and records into small decisions and values, and builds two optional
 * pieces of outgoing requests. The functions keep no state and read their FlatBuffers arguments in
 * place, so string views and table pointers in the results stay valid only as long as the message
 * buffer. Absent fields are handled here, by a null check or through View, and mostly become empty
 * text, null, Unknown or None; an icon name that is not in the table throws instead. The builders
 * return offset 0 when there is nothing to write.
 */
#include "protocol/room/IsoRoomRules.h"

#include "platform/base/Exceptions.h"

#include <array>
#include <utility>

namespace Zenvar::Protocol
{

namespace
{
namespace iso = fbs::networking::socket::room::iso;
using fbs::room::indicator::UserStatusType;
using fbs::room::iso::RenderLayer;

constexpr std::string_view UseFurnitureAnimation = "use-furniture";

// Names are compared exactly, so the mix of hyphens and underscores is part of each key. The
// length must equal the number of entries: a larger one would add entries with an empty name and
// type Gacha, and an indicator without an icon would then match them instead of throwing.
constexpr std::array<std::pair<std::string_view, IsoRoomRules::ActionIndicatorType>, 8> s_actionIcons{{
    {"indicator-gacha", IsoRoomRules::ActionIndicatorType::Gacha},
    {"indicator-sell", IsoRoomRules::ActionIndicatorType::Sell},
    {"indicator-shop", IsoRoomRules::ActionIndicatorType::Shop},
    {"indicator_exclamation", IsoRoomRules::ActionIndicatorType::Exclamation},
    {"action_claim", IsoRoomRules::ActionIndicatorType::Claim},
    {"indicator-npc", IsoRoomRules::ActionIndicatorType::Npc},
    {"indicator-design-contest", IsoRoomRules::ActionIndicatorType::DesignContest},
    {"action_style_challenge", IsoRoomRules::ActionIndicatorType::StyleChallenge},
}};

// FlatBuffers gives null for a string that was not written; this makes it an empty view. The view
// points into the message buffer and owns nothing.
std::string_view View(const flatbuffers::String* text)
{
    return text == nullptr ? std::string_view{} : text->string_view();
}
} // namespace

bool IsoRoomRules::AcceptsAnchorHit(const iso::AnchorHitResponse& response,
                                    std::string_view requestedEntityId, uint8_t requestedAnchorIx)
{
    // The null check is separate from the comparison, so an answer without an entity id is refused
    // even if the requested id is empty.
    return response.EntityId() != nullptr && response.EntityId()->string_view() == requestedEntityId &&
           response.AnchorIx() == requestedAnchorIx;
}

IsoRoomRules::FurnitureChange IsoRoomRules::ChangeOf(const fbs::furniture::FurnitureEntity& entry,
                                                     bool roomHoldsId)
{
    // This test comes first, so an entry for an id the room does not hold is a Create whether or
    // not it has a position. The position decides only between Move and Remove.
    if (!roomHoldsId)
    {
        return FurnitureChange::Create;
    }
    return entry.Position() != nullptr ? FurnitureChange::Move : FurnitureChange::Remove;
}

// Starts from the plan's defaults and fills in the action only once the typed accessor has
// returned a table. A union without its table therefore still yields a usable plan: walk unless
// instant, then do nothing. State and Teleport borrow from the event's buffer, so the plan must
// not outlive it.
IsoRoomRules::FurnitureUsePlan IsoRoomRules::PlanOf(const iso::FurnitureUseEventV2& use)
{
    FurnitureUsePlan plan;
    plan.Walk = !use.Instant();
    switch (use.Content_type())
    {
    case iso::AnyFurnitureUseContent::FurnitureUseRollDice:
        if (const auto* dice = use.Content_as_FurnitureUseRollDice())
        {
            plan.Action = FurnitureUseAction::RollDice;
            plan.Animation = UseFurnitureAnimation;
            plan.Roll = dice->Roll();
        }
        break;
    case iso::AnyFurnitureUseContent::FurnitureUseChangeAppearance:
        if (const auto* appearance = use.Content_as_FurnitureUseChangeAppearance())
        {
            plan.Action = FurnitureUseAction::ChangeAppearance;
            plan.Animation = UseFurnitureAnimation;
            plan.State = View(appearance->State());
        }
        break;
    case iso::AnyFurnitureUseContent::FurnitureUseTeleport:
        if (const auto* teleport = use.Content_as_FurnitureUseTeleport())
        {
            plan.Action = FurnitureUseAction::Teleport;
            plan.Teleport = teleport;
        }
        break;
    // Content types not handled above, including none at all, keep Action at None, while Walk
    // still follows the event.
    default:
        break;
    }
    return plan;
}

std::optional<fbs::furniture::FurnitureVWAction>
IsoRoomRules::UseActionOf(std::optional<fbs::furniture::FurnitureVWAction> asked,
                          const fbs::furniture::FurnitureDescriptor* descriptor)
{
    if (asked)
    {
        return asked;
    }
    // The tests go from the outside in because each level may be absent, and the size test must
    // precede Get(0), which needs at least one element. For example, with nothing asked and a
    // descriptor listing two actions, the first is returned.
    if (descriptor != nullptr && descriptor->Action() != nullptr && descriptor->Action()->Vw() != nullptr &&
        descriptor->Action()->Vw()->size() > 0)
    {
        return descriptor->Action()->Vw()->Get(0);
    }
    return std::nullopt;
}

const flatbuffers::Vector<flatbuffers::Offset<fbs::room::RoomInfo>>*
IsoRoomRules::ListedRooms(const iso::SearchRoomsResponseV2& response, std::string_view searchText)
{
    // Either list may be absent from the response, so the result can be null and the caller has to
    // check it.
    return searchText.empty() ? response.Recent() : response.Result();
}

flatbuffers::Offset<fbs::room::directory::DirectoryRoomFilter>
IsoRoomRules::BuildDirectoryFilter(flatbuffers::FlatBufferBuilder& builder,
                                   std::optional<fbs::room::directory::DirectoryRoomCategory> category,
                                   std::optional<fbs::room::directory::DirectoryRoomFeature> feature)
{
    if (!category && !feature)
    {
        // An offset of 0 stands for no table; adding it to a parent leaves that field out.
        return 0;
    }
    // With just a feature picked, this passes Chat and that feature. As defaults are not written,
    // a reader cannot tell an unpicked category from a picked Chat.
    return fbs::room::directory::CreateDirectoryRoomFilter(
        builder, category.value_or(fbs::room::directory::DirectoryRoomCategory::Chat),
        feature.value_or(fbs::room::directory::DirectoryRoomFeature::NONE));
}

std::string_view IsoRoomRules::BannerTitle(const fbs::room::directory::DirectoryRoomBanner& banner)
{
    return View(banner.BannerTitle());
}

const fbs::room::RoomInfo* IsoRoomRules::BannerRoom(const fbs::room::directory::DirectoryRoomBanner& banner)
{
    // An absent list and an empty one both mean no room; Get(0) needs at least one element.
    if (banner.Rooms() == nullptr || banner.Rooms()->size() == 0)
    {
        return nullptr;
    }
    return banner.Rooms()->Get(0);
}

UserStatusType IsoRoomRules::StatusOf(const fbs::room::indicator::Indicator* indicator)
{
    if (indicator == nullptr)
    {
        return UserStatusType::Unknown;
    }
    // The accessor checks the union's type tag and returns null for other content, so those
    // indicators end up as Unknown too.
    const auto* status = indicator->Content_as_UserStatusIndicator();
    return status == nullptr ? UserStatusType::Unknown : status->Type();
}

flatbuffers::Offset<fbs::room::indicator::Indicator>
IsoRoomRules::BuildStatusIndicator(flatbuffers::FlatBufferBuilder& builder, UserStatusType status)
{
    if (status == UserStatusType::Unknown)
    {
        return 0;
    }
    // The inner table is finished before the indicator is begun, since FlatBuffers cannot nest
    // table construction. The type tag has to match the table whose offset is passed, because
    // readers pick the accessor by that tag.
    auto content = fbs::room::indicator::CreateUserStatusIndicator(builder, status);
    return fbs::room::indicator::CreateIndicator(
        builder, fbs::room::indicator::AnyIndicatorContent::UserStatusIndicator, content.Union());
}

IsoRoomRules::ActionIndicatorType
IsoRoomRules::ActionIndicatorTypeOf(const fbs::room::indicator::ActionIndicator& indicator)
{
    auto icon = View(indicator.Icon());
    for (const auto& [name, type] : s_actionIcons)
    {
        if (name == icon)
        {
            return type;
        }
    }
    // An absent icon also ends here, with an empty name in the message.
    throw ArgumentException("Cannot match " + std::string(icon) + " with ActionIndicatorType!");
}

IsoRoomRules::LayerTraits IsoRoomRules::TraitsOf(RenderLayer layer)
{
    // The braces fill LayerTraits by position, so reordering its fields changes these values
    // silently. Floor, for instance, is always walkable, rotates, lies on the room grid and casts
    // no shadow.
    switch (layer)
    {
    case RenderLayer::WallDecor:
    case RenderLayer::Wall:
        return LayerTraits{false, false, false, false, false, true};
    case RenderLayer::Floor:
        return LayerTraits{false, true, true, true, false, false};
    case RenderLayer::Furniture:
    // Layers without a case of their own are treated as furniture.
    default:
        return LayerTraits{true, false, true, true, true, false};
    }
}

IsoRoomRules::MoveAxes IsoRoomRules::MoveAxesOf(RenderLayer layer, fbs::geometry::IsoDirection direction)
{
    switch (layer)
    {
    case RenderLayer::WallDecor:
    case RenderLayer::Wall:
        // A wall piece can always move up and down, plus along one horizontal axis given by its
        // facing: BackLeft allows X and Y, FrontLeft allows Y and Z, and other directions leave Y
        // alone.
        return MoveAxes{direction == fbs::geometry::IsoDirection::BackLeft, true,
                        direction == fbs::geometry::IsoDirection::FrontLeft};
    case RenderLayer::Floor:
        return MoveAxes{true, false, true};
    case RenderLayer::Furniture:
    default:
        return MoveAxes{true, true, true};
    }
}

} // namespace Zenvar::Protocol
