// Arbitrary bytes as a received server frame: verified, then read the way the
// client reads a frame of the services whose schema lives here.

#include "protocol/Envelope.h"
#include "protocol/Schema.h"

#include <cstddef>
#include <cstdint>

namespace
{

using namespace fbs;
namespace Envelope = Zenvar::Protocol::Envelope;
using Zenvar::Protocol::VerifiedBuffer;

// Field reads are added in here because a volatile write is a side effect the compiler must keep;
// without it the reads could be optimised away and prove nothing. The total has no meaning and may
// wrap, which is defined for size_t.
volatile size_t g_sink;

// An absent string field reads as null and adds nothing. Otherwise the length and the first byte
// are added, so "ab" adds 2 + 97 = 99.
void Touch(const flatbuffers::String* text)
{
    // The size test keeps an empty string from offering its terminator as content. The cast keeps
    // bytes from 0x80 up positive where char is signed.
    if (text)
        g_sink = g_sink + text->size() + (text->size() ? static_cast<uint8_t>(text->c_str()[0]) : 0);
}

// Callers hand over an optional field without testing it, so a missing outfit and an outfit
// without entities both end here.
void ReadOutfit(const clothing::ClothingEntityList* outfit)
{
    if (!outfit || !outfit->Entities())
        return;
    // Elements need no null test: FlatBuffers resolves each vector entry through an offset,
    // whereas an absent table field reads as null.
    for (const auto* entity : *outfit->Entities())
    {
        Touch(entity->DescriptorId());
        g_sink = g_sink + entity->ActivePalette() + entity->AccountBound();
        if (entity->Metadata() && entity->Metadata()->NfiMetadata())
            Touch(entity->Metadata()->NfiMetadata()->StackId());
    }
}

void ReadPet(const pet::PetEntity* petEntity)
{
    if (!petEntity)
        return;
    Touch(petEntity->DescriptorId());
    if (petEntity->PetInfo())
    {
        Touch(petEntity->PetInfo()->Name());
        ReadOutfit(petEntity->PetInfo()->Outfit());
    }
}

// Walks the user together with its outfit and pet; those readers take null themselves, so the
// pointers pass on untested.
void ReadUser(const user::User* u)
{
    if (!u)
        return;
    Touch(u->Id());
    Touch(u->Username());
    ReadOutfit(u->Outfit());
    ReadPet(u->Pet());
    g_sink = g_sink + static_cast<int>(u->Privilege()) + u->LastActiveIn();
}

void ReadStatus(const user::UserStatus* status)
{
    if (!status)
        return;
    // The user goes on untested because ReadUser returns on null, but the room is dereferenced
    // here and needs its own check.
    ReadUser(status->User());
    if (status->ActiveRoom())
        Touch(status->ActiveRoom()->Id());
}

void ReadItem(const item::GameItem* gameItem)
{
    if (!gameItem)
        return;
    Touch(gameItem->Id());
    Touch(gameItem->Text());
    g_sink = g_sink + gameItem->Amount();
    if (gameItem->PetInfo())
        ReadOutfit(gameItem->PetInfo()->Outfit());
}

// The union tag decides which member table is read, and nested users, outfits and items go to the
// shared readers above.
void ReadUserContent(const networking::socket::user::ServerContent& content)
{
    using Tag = networking::socket::user::AnyServerContent;
    // A tag whose value is absent gives no member table: every case checks it.
    switch (content.Content_type())
    {
    case Tag::GetUserProfileResponse:
        if (const auto* response = content.Content_as_GetUserProfileResponse();
            response && response->Profile())
        {
            const auto* profile = response->Profile();
            ReadStatus(profile->UserStatus());
            Touch(profile->Bio());
            if (profile->Crew())
                Touch(profile->Crew()->Name());
        }
        break;
    case Tag::GetActivitiesResponseV2:
    {
        const auto* response = content.Content_as_GetActivitiesResponseV2();
        if (!response)
            break;
        // A break inside this case leaves the switch, so a missing response skips both lists,
        // while a missing list skips only itself.
        if (const auto* activities = response->Activities())
            for (const auto* activity : *activities)
            {
                ReadUser(activity->User());
                if (activity->Post())
                {
                    ReadStatus(activity->Post()->Author());
                    if (activity->Post()->Room())
                        Touch(activity->Post()->Room()->Name());
                }
                if (activity->ExpiredListingsMetadata())
                    ReadItem(activity->ExpiredListingsMetadata()->LastItem());
            }
        // Each entry carries a union of its own. The typed accessor gives null for another kind,
        // so only claimable entries are read further.
        if (const auto* pinned = response->PinnedActivities())
            for (const auto* entry : *pinned)
                if (const auto* claimable = entry->Data_as_PinnedActivityMarketplaceClaimable())
                    ReadItem(claimable->LastItem());
        break;
    }
    case Tag::GetBatchUsersResponse:
        if (const auto* response = content.Content_as_GetBatchUsersResponse(); response && response->Users())
            for (const auto* u : *response->Users())
                ReadUser(u);
        break;
    case Tag::GetSavedOutfitsResponse:
        if (const auto* response = content.Content_as_GetSavedOutfitsResponse();
            response && response->SavedOutfits())
            for (const auto* outfit : *response->SavedOutfits())
                ReadOutfit(outfit->Outfit());
        break;
    case Tag::GetUserCreationsResponse:
        if (const auto* response = content.Content_as_GetUserCreationsResponse();
            response && response->RoomsContent())
            if (const auto* rooms = response->RoomsContent(); rooms->Rooms())
                for (const auto* room : *rooms->Rooms())
                    ReadUser(room->Owner());
        break;
    case Tag::CampaignUpdatedEvent:
        if (const auto* event = content.Content_as_CampaignUpdatedEvent(); event && event->Campaign())
            if (const auto* campaign = event->Campaign(); campaign->Quests())
                for (const auto* quest : *campaign->Quests())
                    Touch(quest->Text());
        break;
    // Tags without a case add 0 or 1, depending on whether a value is present.
    default:
        g_sink = g_sink + (content.Content() != nullptr);
        break;
    }
}

void ReadSystemContent(const networking::socket::system::ServerContent& content)
{
    // One member is of interest, so no switch is needed: the accessor returns null for a different
    // tag.
    const auto* event = content.Content_as_SessionMetadataEvent();
    if (!event)
        return;
    // The metadata is a FlatBuffer stored as bytes inside the event, with its own root. The result
    // stays in a local because the tables read below are reached through it.
    const auto metadata = VerifiedBuffer<user::UserSessionMetadata>::ReadNested(event->UserSessionMetadata());
    ReadUser(metadata->LocalUser());
    if (metadata->Wallet())
        g_sink = g_sink + metadata->Wallet()->Gold();
    if (metadata->PrivacySettings())
        for (const auto* setting : *metadata->PrivacySettings())
            Touch(setting->Value());
    if (event->Inventory() && event->Inventory()->Clothing())
        for (const auto* clothing : *event->Inventory()->Clothing())
            Touch(clothing->DescriptorId());
}

} // namespace

// Returns 0 for accepted and rejected input alike. InvalidMessageException is the expected answer
// to malformed bytes; another exception would leave the function and be reported by libFuzzer as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        // The input is copied because libFuzzer's bytes must be neither changed nor kept.
        const auto frame = Envelope::ReadServerMessage(std::vector<uint8_t>(data, data + size));
        Touch(frame->Id());
        using Type = networking::socket::ServerServiceType;
        switch (frame->Type())
        {
        case Type::Error:
        {
            // Held in a local since several statements read it. The one-statement cases below use
            // a temporary, which lives until the full expression, including the reader call, has
            // finished.
            const auto error = Envelope::ReadPayload<networking::ErrorResponse>(*frame);
            Touch(error->Message());
            if (error->SuspensionError())
                Touch(error->SuspensionError()->ReasonMessage());
            break;
        }
        case Type::KeepAlive:
            Touch(Envelope::ReadPayload<networking::socket::KeepAliveEvent>(*frame)->RoomId());
            break;
        case Type::User:
            ReadUserContent(*Envelope::ReadPayload<networking::socket::user::ServerContent>(*frame));
            break;
        case Type::System:
            ReadSystemContent(*Envelope::ReadPayload<networking::socket::system::ServerContent>(*frame));
            break;
        default:
            break;
        }
    }
    catch (const Zenvar::Protocol::InvalidMessageException&)
    {
    }
    return 0;
}
