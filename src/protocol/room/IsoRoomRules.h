#pragma once

#include "protocol/generated/fbs.networking.socket.room.iso_generated.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Zenvar::Protocol
{

// How the client reads the iso-room service's answers and pushes and the iso room records, and
// what it writes into the requests whose content follows a rule.
class IsoRoomRules
{
public:
    // What a furniture entry of a room change does to the room.
    enum class FurnitureChange
    {
        Create,
        Move,
        Remove,
    };

    // What an avatar does after the optional walk of a furniture use.
    enum class FurnitureUseAction
    {
        None,
        RollDice,
        ChangeAppearance,
        Teleport,
    };

    struct FurnitureUsePlan
    {
        bool Walk = true;
        FurnitureUseAction Action = FurnitureUseAction::None;
        // The avatar animation played before the action, empty for none.
        std::string_view Animation;
        uint8_t Roll = 0;
        std::string_view State;
        const fbs::networking::socket::room::iso::FurnitureUseTeleport* Teleport = nullptr;
    };

    // The tappable signs the client knows by their icon name.
    enum class ActionIndicatorType
    {
        Gacha,
        Sell,
        Shop,
        Exclamation,
        Claim,
        Npc,
        DesignContest,
        StyleChallenge,
    };

    // What each render layer allows.
    struct LayerTraits
    {
        // For `Furniture` the descriptor decides; the other layers fix it.
        bool WalkableByDescriptor;
        bool AlwaysWalkable;
        bool Rotates;
        bool OnRoomGrid;
        bool CastsShadow;
        bool IsWallLayer;
    };

    struct MoveAxes
    {
        bool X;
        bool Y;
        bool Z;
    };

    // The answer to the local avatar's anchor tap is accepted only when it names the anchor asked for.
    static bool AcceptsAnchorHit(const fbs::networking::socket::room::iso::AnchorHitResponse& response,
                                 std::string_view requestedEntityId, uint8_t requestedAnchorIx);

    // An entry of `RoomChangedEventV2.ChangedFurniture`, given whether the room holds its id.
    static FurnitureChange ChangeOf(const fbs::furniture::FurnitureEntity& entry, bool roomHoldsId);

    static FurnitureUsePlan PlanOf(const fbs::networking::socket::room::iso::FurnitureUseEventV2& use);

    // The action a furniture use request carries: the one asked for, else the first of the
    // descriptor's actions; none means that nothing is sent.
    static std::optional<fbs::furniture::FurnitureVWAction>
    UseActionOf(std::optional<fbs::furniture::FurnitureVWAction> asked,
                const fbs::furniture::FurnitureDescriptor* descriptor);

    // Server z is the layout's depth minus client z; the same formula converts back.
    static float FlipZ(float z, float layoutDepth) { return layoutDepth - z; }

    // The rooms the search view lists: the recent rooms while its text is empty, the matches otherwise.
    static const flatbuffers::Vector<flatbuffers::Offset<fbs::room::RoomInfo>>*
    ListedRooms(const fbs::networking::socket::room::iso::SearchRoomsResponseV2& response,
                std::string_view searchText);

    // The directory filter is written only when a category or a feature was picked; the half that
    // was not picked stays at its default and is left out.
    static flatbuffers::Offset<fbs::room::directory::DirectoryRoomFilter>
    BuildDirectoryFilter(flatbuffers::FlatBufferBuilder& builder,
                         std::optional<fbs::room::directory::DirectoryRoomCategory> category,
                         std::optional<fbs::room::directory::DirectoryRoomFeature> feature);

    // A banner's title; an absent title is the empty text.
    static std::string_view BannerTitle(const fbs::room::directory::DirectoryRoomBanner& banner);

    // The room a banner leads to and whose user count it shows: the first of its rooms.
    static const fbs::room::RoomInfo* BannerRoom(const fbs::room::directory::DirectoryRoomBanner& banner);

    // The status an indicator event gives an avatar: that of a `UserStatusIndicator`, else none.
    static fbs::room::indicator::UserStatusType StatusOf(const fbs::room::indicator::Indicator* indicator);

    // Avatars show only the typing status.
    static bool ShowsTyping(const fbs::room::indicator::Indicator* indicator)
    {
        return StatusOf(indicator) == fbs::room::indicator::UserStatusType::Typing;
    }

    // The indicator the local user sends for its status; none (offset 0) for `Unknown`, which clears it.
    static flatbuffers::Offset<fbs::room::indicator::Indicator>
    BuildStatusIndicator(flatbuffers::FlatBufferBuilder& builder,
                         fbs::room::indicator::UserStatusType status);

    // Throws an argument error "Cannot match <icon> with ActionIndicatorType!" for an unknown icon.
    static ActionIndicatorType ActionIndicatorTypeOf(const fbs::room::indicator::ActionIndicator& indicator);

    static LayerTraits TraitsOf(fbs::room::iso::RenderLayer layer);

    // The axes along which the designer may move a piece of the layer, facing `direction`.
    static MoveAxes MoveAxesOf(fbs::room::iso::RenderLayer layer, fbs::geometry::IsoDirection direction);
};

} // namespace Zenvar::Protocol
