#pragma once

#include "protocol/generated/fbs.networking.socket.room.iso_generated.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zenvar::Protocol
{

// How the client reads furniture descriptors, placed pieces and owned furniture, and how it writes
// a placed piece when the room designer saves.
class FurnitureRules
{
public:
    struct TeleportDestination
    {
        std::string_view RoomId;
        std::string_view EntityId;
    };

    struct RenderStateView
    {
        std::string_view State;
        fbs::geometry::IsoDirection Direction;
    };

    // The amounts an inventory entry stands for: its account-bound part when it has one, else the plain part.
    struct OwnedAmounts
    {
        bool AccountBound;
        uint32_t Owned;
        uint32_t Deployed;
        bool Starred;
    };

    // A placed piece as the room world knows it, ready to be written.
    struct PieceModel
    {
        std::string Id;
        std::string DescriptorId;
        // Absent for a piece deleted in the designer.
        std::optional<std::array<float, 3>> Position;
        // Absent for a deleted piece or a piece without a state.
        std::optional<std::string> State;
        fbs::geometry::IsoDirection Direction = fbs::geometry::IsoDirection::FrontRight;
        std::optional<std::string> OwnerId;
        bool JustAdded = false;
        std::optional<std::string> TeleportRoomId;
        std::optional<std::string> TeleportEntityId;
        int32_t Speed = 0;
        int32_t Cadence = 0;
        bool AccountBound = false;
    };

    // A piece of type `Floor` is walkable whatever its flag says; otherwise the layer decides, and
    // pieces of the furniture layer follow their flag.
    static bool IsWalkable(const fbs::furniture::FurnitureDescriptor& descriptor);

    // The user-grab modifier, read only under its own tag; every other tag is no modifier.
    static const fbs::furniture::FurnitureDescriptorModifierUserGrab*
    UserGrabModifierOf(const fbs::furniture::FurnitureDescriptor& descriptor);

    // The projectile a piece fires; read only for the `FireProjectile` pattern.
    static std::optional<std::string_view>
    ProjectileDescriptorIdOf(const fbs::furniture::FurnitureDescriptor& descriptor);

    // The first state of the given name; a later pair with the same key is ignored.
    static const fbs::furniture::FurnitureState*
    FindState(const fbs::furniture::FurnitureDescriptor& descriptor, std::string_view key);

    // 11 minus the piece's speed; a piece read without modifiers keeps 10.
    static int64_t DurationMultiplierOf(const fbs::furniture::FurnitureEntity& piece);

    // How long a cycling piece holds a state, in seconds.
    static double StateHoldSeconds(const fbs::furniture::FurnitureState& state, int64_t durationMultiplier);

    // A destination counts only when both ids are present.
    static std::optional<TeleportDestination>
    TeleportDestinationOf(const fbs::furniture::FurnitureEntity& piece);

    // An absent render state means state "default" facing `FrontRight`.
    static RenderStateView RenderStateOf(const fbs::furniture::FurnitureEntity& piece);

    static OwnedAmounts OwnedAmountsOf(const fbs::furniture::FurnitureItem& item);

    // Writes the piece in slot order: version 0, owner name "", no indicator, modifiers with the
    // teleport destination, speed and cadence, no metadata.
    static flatbuffers::Offset<fbs::furniture::FurnitureEntity>
    BuildPiece(flatbuffers::FlatBufferBuilder& builder, const PieceModel& piece);
};

} // namespace Zenvar::Protocol
