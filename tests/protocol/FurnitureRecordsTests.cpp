// The furniture records: how descriptors, placed pieces and owned furniture are read, and how the
// room designer writes a piece.

#include "protocol/Schema.h"
#include "ServiceSchemaTesting.h"

#include "protocol/NestedBuffers.h"
#include "protocol/room/FurnitureRules.h"

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::furniture;
using fbs::room::iso::RenderLayer;

// Id and name are fixed, since the walkable rule is tested on type, layer and flag alone.
Buffer Descriptor(FurnitureType type, RenderLayer layer, bool walkable)
{
    return Build<FurnitureDescriptor>(
        [=](Builder& b)
        { return CreateFurnitureDescriptorDirect(b, "piece", "Piece", layer, type, walkable); });
}

TEST(FurnitureRules, FloorPiecesAreWalkableWhateverTheirFlag)
{
    // Either the type or the layer is enough to make a floor piece: here the type is Floor on the
    // Furniture layer, and in the next check a Misc piece lies on the Floor layer. Both have the
    // flag off.
    EXPECT_TRUE(FurnitureRules::IsWalkable(
        Descriptor(FurnitureType::Floor, RenderLayer::Furniture, false).Root<FurnitureDescriptor>()));
    EXPECT_TRUE(FurnitureRules::IsWalkable(
        Descriptor(FurnitureType::Misc, RenderLayer::Floor, false).Root<FurnitureDescriptor>()));
    // A table is neither, so the flag decides: false here, true in the check after it.
    EXPECT_FALSE(FurnitureRules::IsWalkable(
        Descriptor(FurnitureType::Table, RenderLayer::Furniture, false).Root<FurnitureDescriptor>()));
    EXPECT_TRUE(FurnitureRules::IsWalkable(
        Descriptor(FurnitureType::Table, RenderLayer::Furniture, true).Root<FurnitureDescriptor>()));
    // The flag is on and the answer is still false. Type and layer both say wall here, so this
    // check does not tell which of the two overrides the flag.
    EXPECT_FALSE(FurnitureRules::IsWalkable(
        Descriptor(FurnitureType::Wall, RenderLayer::WallDecor, true).Root<FurnitureDescriptor>()));
}

TEST(FurnitureRules, OnlyTheUserGrabTagHasAModifier)
{
    // Tag and modifier table are passed to the descriptor separately and have to agree, because a
    // reader picks the table's type from the tag.
    auto withModifier = [](AnyFurnitureDescriptorModifier tag, bool withColor)
    {
        return Build<FurnitureDescriptor>(
            [=](Builder& b)
            {
                // The modifier is finished before the descriptor is started, since flatbuffers
                // cannot build one table inside another.
                flatbuffers::Offset<void> modifier;
                switch (tag)
                {
                case AnyFurnitureDescriptorModifier::FurnitureDescriptorModifierUserGrab:
                    // A zero offset leaves the colour out of the table, and BackgroundColor then
                    // reads as null.
                    modifier = CreateFurnitureDescriptorModifierUserGrab(
                                   b, withColor ? fbs::misc::CreateColor(b, 255, 128, 0, 255) : 0)
                                   .Union();
                    break;
                case AnyFurnitureDescriptorModifier::FurnitureDescriptorModifierNone:
                    modifier = CreateFurnitureDescriptorModifierNone(b).Union();
                    break;
                default:
                    modifier = CreateFurnitureDescriptorModifierTipJar(b).Union();
                    break;
                }
                return CreateFurnitureDescriptorDirect(b, "grab", "Grab", RenderLayer::Furniture,
                                                       FurnitureType::UserGrab, false, nullptr, 0, 0,
                                                       MovePattern::NONE, nullptr, tag, modifier);
            });
    };
    // A modifier table is present in this record and in the tip jar one, so the null result comes
    // from the tag and not from a missing table.
    EXPECT_EQ(FurnitureRules::UserGrabModifierOf(
                  withModifier(AnyFurnitureDescriptorModifier::FurnitureDescriptorModifierNone, false)
                      .Root<FurnitureDescriptor>()),
              nullptr);
    EXPECT_EQ(FurnitureRules::UserGrabModifierOf(
                  withModifier(AnyFurnitureDescriptorModifier::FurnitureDescriptorModifierTipJar, false)
                      .Root<FurnitureDescriptor>()),
              nullptr);
    // Kept in a variable because modifier points into this buffer and is read in the statements
    // below.
    auto noColor = withModifier(AnyFurnitureDescriptorModifier::FurnitureDescriptorModifierUserGrab, false);
    const auto* modifier = FurnitureRules::UserGrabModifierOf(noColor.Root<FurnitureDescriptor>());
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(modifier->BackgroundColor(), nullptr);
    auto colored = withModifier(AnyFurnitureDescriptorModifier::FurnitureDescriptorModifierUserGrab, true);
    // The green part of the colour built above from 255, 128, 0, 255.
    EXPECT_EQ(FurnitureRules::UserGrabModifierOf(colored.Root<FurnitureDescriptor>())->BackgroundColor()->G(),
              128);
}

TEST(FurnitureRules, OnlyAProjectileLauncherNamesItsProjectile)
{
    // Both launchers store the id "ball" and differ in the pattern alone, so the second result is
    // empty although the record holds an id.
    auto launcher = [](MovePattern pattern)
    {
        return Build<FurnitureDescriptor>(
            [=](Builder& b)
            {
                return CreateFurnitureDescriptorDirect(b, "cannon", "Cannon", RenderLayer::Furniture,
                                                       FurnitureType::Misc, false, nullptr, 0, 0, pattern,
                                                       "ball");
            });
    };
    EXPECT_EQ(FurnitureRules::ProjectileDescriptorIdOf(
                  launcher(MovePattern::FireProjectile).Root<FurnitureDescriptor>()),
              "ball");
    EXPECT_EQ(FurnitureRules::ProjectileDescriptorIdOf(
                  launcher(MovePattern::CycleStates).Root<FurnitureDescriptor>()),
              std::nullopt);
}

TEST(FurnitureRules, AStateNamedTwiceKeepsItsFirstEntry)
{
    auto descriptor = Build<FurnitureDescriptor>(
        [](Builder& b)
        {
            // The durations 100, 200 and 300 tell the entries apart. A lookup that let a later
            // entry replace an earlier one would return 300 for "default" instead of 100.
            std::vector<flatbuffers::Offset<KeyFurnitureStatePair>> states{
                CreateKeyFurnitureStatePairDirect(b, "default", CreateFurnitureState(b, 0, 0, 0, 0, 100)),
                CreateKeyFurnitureStatePairDirect(b, "open", CreateFurnitureState(b, 0, 0, 0, 0, 200)),
                CreateKeyFurnitureStatePairDirect(b, "default", CreateFurnitureState(b, 0, 0, 0, 0, 300))};
            return CreateFurnitureDescriptorDirect(b, "door", "Door", RenderLayer::WallDecor,
                                                   FurnitureType::Door, false, &states);
        });
    const auto& door = descriptor.Root<FurnitureDescriptor>();
    ASSERT_NE(FurnitureRules::FindState(door, "default"), nullptr);
    EXPECT_EQ(FurnitureRules::FindState(door, "default")->CycleDuration(), 100);
    EXPECT_EQ(FurnitureRules::FindState(door, "open")->CycleDuration(), 200);
    // An unknown name gives null and does not fall back to the "default" state, so callers have to
    // check the result.
    EXPECT_EQ(FurnitureRules::FindState(door, "closed"), nullptr);
}

TEST(FurnitureRules, SpeedScalesHowLongAStateIsHeld)
{
    auto plain =
        Build<FurnitureEntity>([](Builder& b) { return CreateFurnitureEntityDirect(b, "p-1", "lamp"); });
    // A piece without modifiers gets 10, the value the results below would give for speed 1.
    EXPECT_EQ(FurnitureRules::DurationMultiplierOf(plain.Root<FurnitureEntity>()), 10);
    auto fast = Build<FurnitureEntity>(
        [](Builder& b)
        {
            auto modifiers = CreateFurnitureModifiers(b, 0, 0, 4);
            return CreateFurnitureEntityDirect(b, "p-1", "lamp", 0, 0, 0, nullptr, nullptr, false, 0,
                                               modifiers);
        });
    const auto multiplier = FurnitureRules::DurationMultiplierOf(fast.Root<FurnitureEntity>());
    // The multiplier is 11 less the speed: 11 - 4 = 7. A higher speed therefore means a shorter
    // hold.
    EXPECT_EQ(multiplier, 7);
    auto state = Build<FurnitureState>([](Builder& b) { return CreateFurnitureState(b, 0, 0, 0, 0, 500); });
    // The cycle duration is in milliseconds and is scaled before it becomes seconds: 500 * 7 /
    // 1000 = 3.5.
    EXPECT_DOUBLE_EQ(FurnitureRules::StateHoldSeconds(state.Root<FurnitureState>(), multiplier), 3.5);
    auto extreme = Build<FurnitureEntity>(
        [](Builder& b)
        {
            auto modifiers = CreateFurnitureModifiers(b, 0, 0, INT32_MIN);
            return CreateFurnitureEntityDirect(b, "p-1", "lamp", 0, 0, 0, nullptr, nullptr, false, 0,
                                               modifiers);
        });
    // 11 + 2147483648 = 2147483659 does not fit in 32 bits, so the subtraction has to be done in
    // 64 bits; in 32 bits it would overflow.
    EXPECT_EQ(FurnitureRules::DurationMultiplierOf(extreme.Root<FurnitureEntity>()), 11 - int64_t{INT32_MIN});
}

TEST(FurnitureRules, ATeleportDestinationNeedsBothIds)
{
    // A null argument leaves that id out of the modifiers, which lets each half of the destination
    // be missing on its own.
    auto piece = [](const char* room, const char* entity)
    {
        return Build<FurnitureEntity>(
            [=](Builder& b)
            {
                auto modifiers = CreateFurnitureModifiersDirect(b, room, entity);
                return CreateFurnitureEntityDirect(b, "pad-1", "pad", 0, 0, 0, nullptr, nullptr, false, 0,
                                                   modifiers);
            });
    };
    EXPECT_EQ(FurnitureRules::TeleportDestinationOf(piece("room-2", nullptr).Root<FurnitureEntity>()),
              std::nullopt);
    EXPECT_EQ(FurnitureRules::TeleportDestinationOf(piece(nullptr, "pad-2").Root<FurnitureEntity>()),
              std::nullopt);
    // Held in a variable so that the record is still alive while the destination is read.
    const auto both = piece("room-2", "pad-2");
    const auto destination = FurnitureRules::TeleportDestinationOf(both.Root<FurnitureEntity>());
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->RoomId, "room-2");
    EXPECT_EQ(destination->EntityId, "pad-2");
    auto plain =
        Build<FurnitureEntity>([](Builder& b) { return CreateFurnitureEntityDirect(b, "p-1", "lamp"); });
    // Here the modifiers table itself is missing, which has to be handled before either id is
    // looked at.
    EXPECT_EQ(FurnitureRules::TeleportDestinationOf(plain.Root<FurnitureEntity>()), std::nullopt);
}

TEST(FurnitureRules, APieceWithoutRenderStateShowsTheDefaultState)
{
    auto plain =
        Build<FurnitureEntity>([](Builder& b) { return CreateFurnitureEntityDirect(b, "p-1", "lamp"); });
    // The record holds no render state at all, so both values come from the rule: state "default",
    // facing FrontRight.
    const auto state = FurnitureRules::RenderStateOf(plain.Root<FurnitureEntity>());
    EXPECT_EQ(state.State, "default");
    EXPECT_EQ(state.Direction, fbs::geometry::IsoDirection::FrontRight);
    auto lit = Build<FurnitureEntity>(
        [](Builder& b)
        {
            // Built ahead of the entity for the same reason as the modifiers: a table cannot be
            // started inside another.
            auto render =
                fbs::entity::CreateRenderStateDirect(b, "on", fbs::geometry::IsoDirection::BackLeft);
            return CreateFurnitureEntityDirect(b, "p-1", "lamp", 0, 0, render);
        });
    EXPECT_EQ(FurnitureRules::RenderStateOf(lit.Root<FurnitureEntity>()).State, "on");
    EXPECT_EQ(FurnitureRules::RenderStateOf(lit.Root<FurnitureEntity>()).Direction,
              fbs::geometry::IsoDirection::BackLeft);
}

TEST(FurnitureRules, AnEntryIsAccountBoundOnlyWithAnAccountBoundAmount)
{
    // The account-bound amount is 0 here while the account-bound deployed count is 2. The amount
    // alone decides, so the result uses the ordinary 3 owned and 1 deployed.
    auto plain = Build<fbs::furniture::FurnitureItem>(
        [](Builder& b)
        { return fbs::furniture::CreateFurnitureItemDirect(b, "chair", 3, 1, 0, true, 0, 2, true); });
    const auto amounts = FurnitureRules::OwnedAmountsOf(plain.Root<fbs::furniture::FurnitureItem>());
    EXPECT_FALSE(amounts.AccountBound);
    EXPECT_EQ(amounts.Owned, 3u);
    EXPECT_EQ(amounts.Deployed, 1u);
    EXPECT_TRUE(amounts.Starred);
    // With an account-bound amount of 4 the whole set of values switches: 4 owned and 2 deployed
    // in place of 3 and 1, and the star comes from the last argument, false, in place of the
    // ordinary one, true.
    auto bound = Build<fbs::furniture::FurnitureItem>(
        [](Builder& b)
        { return fbs::furniture::CreateFurnitureItemDirect(b, "chair", 3, 1, 0, true, 4, 2, false); });
    const auto boundAmounts = FurnitureRules::OwnedAmountsOf(bound.Root<fbs::furniture::FurnitureItem>());
    EXPECT_TRUE(boundAmounts.AccountBound);
    EXPECT_EQ(boundAmounts.Owned, 4u);
    EXPECT_EQ(boundAmounts.Deployed, 2u);
    EXPECT_FALSE(boundAmounts.Starred);
}

TEST(FurnitureRules, ADeletedPieceIsSavedWithoutPositionOrState)
{
    // Position is left unset, and that is how the model describes a deleted piece. The remaining
    // fields are filled in to show that they are still written.
    FurnitureRules::PieceModel model;
    model.Id = "0123456789abcdef01234567";
    model.DescriptorId = "sofa";
    model.OwnerId = "ann";
    model.TeleportRoomId = "room-2";
    model.TeleportEntityId = "pad-2";
    model.Speed = 4;
    model.Cadence = 2;
    model.AccountBound = true;
    auto deleted = Build<FurnitureEntity>([&](Builder& b) { return FurnitureRules::BuildPiece(b, model); });
    const auto& piece = deleted.Root<FurnitureEntity>();
    EXPECT_EQ(Str(piece.Id()), model.Id);
    EXPECT_EQ(Str(piece.DescriptorId()), "sofa");
    // HasSlot looks at whether the field was stored at all. Flatbuffers leaves out a scalar equal
    // to its default, so a version of 0 takes no slot and still reads as 0.
    EXPECT_FALSE(HasSlot(&piece, 2)) << "the descriptor version is written as 0";
    EXPECT_EQ(piece.Position(), nullptr);
    EXPECT_EQ(piece.RenderState(), nullptr);
    EXPECT_EQ(Str(piece.OwnerId()), "ann");
    EXPECT_EQ(Str(piece.OwnerName()), "");
    EXPECT_FALSE(HasSlot(&piece, 8));
    EXPECT_FALSE(HasSlot(&piece, 11));
    // The modifiers survive the deletion, including the teleport ids, speed and cadence.
    ASSERT_NE(piece.Modifiers(), nullptr);
    EXPECT_EQ(piece.Modifiers()->Speed(), 4);
    EXPECT_EQ(piece.Modifiers()->Cadence(), 2);
    EXPECT_EQ(Str(piece.Modifiers()->TeleportEntityId()), "pad-2");
    EXPECT_FALSE(HasSlot(piece.Modifiers(), 4)) << "the reboot delay is written as 0";
    EXPECT_TRUE(piece.AccountBound());

    // The same model with a position is now a placed piece, so position and render state are both
    // expected in the record.
    model.Position = std::array<float, 3>{1, 0, 2};
    model.State = "open";
    model.Direction = fbs::geometry::IsoDirection::FrontLeft;
    // Clearing the owner checks a second case in the same build: no owner is written as an empty
    // id.
    model.OwnerId.reset();
    model.JustAdded = true;
    auto placed = Build<FurnitureEntity>([&](Builder& b) { return FurnitureRules::BuildPiece(b, model); });
    const auto& kept = placed.Root<FurnitureEntity>();
    EXPECT_FLOAT_EQ(kept.Position()->Z(), 2);
    EXPECT_EQ(Str(kept.RenderState()->State()), "open");
    EXPECT_EQ(kept.RenderState()->IsoDirection(), fbs::geometry::IsoDirection::FrontLeft);
    EXPECT_EQ(Str(kept.OwnerId()), "") << "a piece without owner is written with the empty id";
    EXPECT_TRUE(kept.JustAdded());

    Builder builder;
    // The descriptor id is left out of this call. It is required, so the builder refuses to write
    // the record and does not leave a gap for a reader to find.
    EXPECT_THROW(CreateFurnitureEntityDirect(builder, "p-1"), Zenvar::InvalidOperationException);
}

TEST(FurnitureRecords, DescriptorsAreReadFromTheirFile)
{
    Builder file;
    std::vector<flatbuffers::Offset<fbs::misc::UBytes>> elements;
    for (const char* id : {"sofa", "lamp"})
    {
        // Each descriptor is a finished FlatBuffer of its own, stored in the file as plain bytes.
        // That is why it needs a separate builder, which may go away after the round because
        // CreateVector copies the bytes.
        Builder nested;
        nested.Finish(
            CreateFurnitureDescriptorDirect(nested, id, id, RenderLayer::Furniture, FurnitureType::Seating));
        auto bytes = file.CreateVector(nested.GetBufferPointer(), nested.GetSize());
        elements.push_back(fbs::misc::CreateUBytes(file, bytes));
    }
    const auto buffer = Finish(file, fbs::misc::CreateUBytesArrayDirect(file, &elements));
    // The entries are pointers to descriptors inside the file's bytes, so buffer has to stay in
    // scope while they are used.
    const auto descriptors = ReadDescriptorFile<FurnitureDescriptor>(buffer.Bytes);
    ASSERT_EQ(descriptors.size(), 2u);
    // The file's order is kept: "sofa" is entry 0 and "lamp" entry 1.
    EXPECT_EQ(Str(descriptors[1]->Id()), "lamp");
    EXPECT_EQ(descriptors[0]->Type(), FurnitureType::Seating);
}

} // namespace
