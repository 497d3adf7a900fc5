/*
 * Interprets furniture tables from the wire and writes a placed piece back to it. The reading
 * functions are stateless and replace absent tables or strings with a default, a null pointer or
 * an empty optional. Timing takes two calls: DurationMultiplierOf turns a piece's speed into a
 * factor, which the caller passes to StateHoldSeconds together with a state. Returned views and
 * pointers mostly borrow from the buffer being read, so it must outlive them.
 */
#include "protocol/room/FurnitureRules.h"

namespace Zenvar::Protocol
{

namespace
{
using fbs::furniture::FurnitureType;
using fbs::room::iso::RenderLayer;

constexpr std::string_view DefaultState = "default";
// Higher speed means a smaller multiplier: speed 1 gives 10, speed 5 gives 6. The default of 10
// therefore equals speed 1, not speed 0, which gives 11.
constexpr int64_t SpeedBase = 11;
constexpr int64_t DefaultDurationMultiplier = 10;

std::string_view View(const flatbuffers::String* text)
{
    return text == nullptr ? std::string_view{} : text->string_view();
}

flatbuffers::Offset<flatbuffers::String> OptionalString(flatbuffers::FlatBufferBuilder& builder,
                                                        const std::optional<std::string>& text)
{
    // A null offset leaves the field out of the table, so a reader sees it as absent; an empty
    // string would be seen as present.
    return text ? builder.CreateString(*text) : flatbuffers::Offset<flatbuffers::String>{};
}
} // namespace

bool FurnitureRules::IsWalkable(const fbs::furniture::FurnitureDescriptor& descriptor)
{
    // This test must come before the layer switch, or a Floor piece drawn on a wall layer would be
    // refused.
    if (descriptor.Type() == FurnitureType::Floor)
    {
        return true;
    }
    switch (descriptor.RenderLayer())
    {
    case RenderLayer::Floor:
        return true;
    case RenderLayer::Wall:
    case RenderLayer::WallDecor:
        return false;
    case RenderLayer::Furniture:
    // Layers not listed above also follow the piece's own flag.
    default:
        return descriptor.Walkable();
    }
}

const fbs::furniture::FurnitureDescriptorModifierUserGrab*
FurnitureRules::UserGrabModifierOf(const fbs::furniture::FurnitureDescriptor& descriptor)
{
    // The generated accessor checks the union tag and returns null when another modifier is
    // stored.
    return descriptor.Modifier_as_FurnitureDescriptorModifierUserGrab();
}

std::optional<std::string_view>
FurnitureRules::ProjectileDescriptorIdOf(const fbs::furniture::FurnitureDescriptor& descriptor)
{
    if (descriptor.MovePattern() != fbs::furniture::MovePattern::FireProjectile ||
        descriptor.ChildDescriptorId() == nullptr)
    {
        return std::nullopt;
    }
    return descriptor.ChildDescriptorId()->string_view();
}

const fbs::furniture::FurnitureState*
FurnitureRules::FindState(const fbs::furniture::FurnitureDescriptor& descriptor, std::string_view key)
{
    if (descriptor.States() == nullptr)
    {
        return nullptr;
    }
    // Scans linearly, so it does not depend on the pairs being sorted by key. A matching pair
    // without a value returns null, which looks the same as a missing key.
    for (const auto* pair : *descriptor.States())
    {
        if (pair != nullptr && pair->Key() != nullptr && pair->Key()->string_view() == key)
        {
            return pair->Value();
        }
    }
    return nullptr;
}

int64_t FurnitureRules::DurationMultiplierOf(const fbs::furniture::FurnitureEntity& piece)
{
    if (piece.Modifiers() == nullptr)
    {
        return DefaultDurationMultiplier;
    }
    // Wider than the wire's int, so that any speed gives a defined multiplier.
    return SpeedBase - static_cast<int64_t>(piece.Modifiers()->Speed());
}

double FurnitureRules::StateHoldSeconds(const fbs::furniture::FurnitureState& state,
                                        int64_t durationMultiplier)
{
    // Converts milliseconds to seconds and then scales: a CycleDuration of 500 with multiplier 10
    // holds for 5 seconds. The 1000.0 keeps the division in floating point, so fractions survive.
    return state.CycleDuration() / 1000.0 * static_cast<double>(durationMultiplier);
}

std::optional<FurnitureRules::TeleportDestination>
FurnitureRules::TeleportDestinationOf(const fbs::furniture::FurnitureEntity& piece)
{
    const auto* modifiers = piece.Modifiers();
    if (modifiers == nullptr || modifiers->TeleportRoomId() == nullptr ||
        modifiers->TeleportEntityId() == nullptr)
    {
        return std::nullopt;
    }
    return TeleportDestination{modifiers->TeleportRoomId()->string_view(),
                               modifiers->TeleportEntityId()->string_view()};
}

FurnitureRules::RenderStateView FurnitureRules::RenderStateOf(const fbs::furniture::FurnitureEntity& piece)
{
    const auto* state = piece.RenderState();
    if (state == nullptr)
    {
        return RenderStateView{DefaultState, fbs::geometry::IsoDirection::FrontRight};
    }
    // A render state without a name takes the default name but keeps its own direction.
    return RenderStateView{state->State() == nullptr ? DefaultState : View(state->State()),
                           state->IsoDirection()};
}

FurnitureRules::OwnedAmounts FurnitureRules::OwnedAmountsOf(const fbs::furniture::FurnitureItem& item)
{
    // The two parts are never added up: 2 account-bound and 5 plain pieces are reported as 2,
    // account-bound.
    if (item.AccountBoundAmount() > 0)
    {
        return OwnedAmounts{true, item.AccountBoundAmount(), item.AccountBoundDeployedAmount(),
                            item.AccountBoundStarred()};
    }
    return OwnedAmounts{false, item.OwnedAmount(), item.DeployedAmount(), item.Starred()};
}

// Creates every child string and table before the entity, because FlatBuffers cannot nest them
// inside an open table.
flatbuffers::Offset<fbs::furniture::FurnitureEntity>
FurnitureRules::BuildPiece(flatbuffers::FlatBufferBuilder& builder, const PieceModel& piece)
{
    auto id = builder.CreateString(piece.Id);
    auto descriptorId = builder.CreateString(piece.DescriptorId);
    // Stays a null offset for a piece without a position, which leaves the field absent rather
    // than writing the origin.
    flatbuffers::Offset<fbs::geometry::Vec3> position;
    if (piece.Position)
    {
        position = fbs::geometry::CreateVec3(builder, (*piece.Position)[0], (*piece.Position)[1],
                                             (*piece.Position)[2]);
    }
    flatbuffers::Offset<fbs::entity::RenderState> renderState;
    if (piece.State)
    {
        renderState =
            fbs::entity::CreateRenderState(builder, builder.CreateString(*piece.State), piece.Direction);
    }
    // Unlike position and state, a missing owner is written as a present, empty string.
    auto ownerId = builder.CreateString(piece.OwnerId.value_or(std::string{}));
    auto ownerName = builder.CreateString("");
    // The modifiers table is written even when nothing in it is set, so a piece saved with speed 0
    // reads back with multiplier 11, not the default 10.
    auto modifiers = fbs::furniture::CreateFurnitureModifiers(
        builder, OptionalString(builder, piece.TeleportRoomId),
        OptionalString(builder, piece.TeleportEntityId), piece.Speed, piece.Cadence);
    return fbs::furniture::CreateFurnitureEntity(builder, id, descriptorId, 0, position, renderState, ownerId,
                                                 ownerName, piece.JustAdded, 0, modifiers, piece.AccountBound,
                                                 0);
}

} // namespace Zenvar::Protocol
