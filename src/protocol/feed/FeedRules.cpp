/*
 * Interprets feed messages for the client: it packs colours, classifies posts and notifications,
 * picks media, banners and search results, and turns relative seconds into time points. The
 * functions keep no state and work from their arguments alone. Views of message text and the table
 * pointers they return refer to the message's buffer, which has to stay alive while they are used;
 * text keys such as "see_all" are literals without that limit.
 */
#include "protocol/feed/FeedRules.h"

#include "protocol/services/PageCounter.h"

#include <algorithm>

namespace Zenvar::Protocol
{

namespace
{
using fbs::feed::announcements::AnnouncementType;
using fbs::networking::socket::feed::FeedNotificationType;

// Truncation makes 0.5 give 127 (from 127.5), and only a component of 1 or more reaches 255.
uint32_t Channel(float component)
{
    // Components outside 0 to 1 are held at the ends so that one channel never spills into the next.
    return static_cast<uint32_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

std::string_view View(const flatbuffers::String* text)
{
    return text == nullptr ? std::string_view{} : text->string_view();
}
} // namespace

int32_t FeedRules::PackBgColor(Rgba color)
{
    // Opaque red packs to 0xFFFF0000. The work is done unsigned because an alpha of 128 or more
    // reaches the top bit; such colours come out as negative numbers. Fully transparent black
    // packs to 0 and therefore reads as no background colour.
    uint32_t packed =
        Channel(color.A) << 24 | Channel(color.R) << 16 | Channel(color.G) << 8 | Channel(color.B);
    return static_cast<int32_t>(packed);
}

FeedRules::Rgba FeedRules::UnpackBgColor(int32_t packed)
{
    auto bits = static_cast<uint32_t>(packed);
    auto channel = [&](int shift) { return static_cast<float>((bits >> shift) & 0xFF) / 255.0f; };
    // Alpha sits in the top byte but is the last field of `Rgba`. The round trip is not exact: 0.5
    // was stored as 127 and comes back as about 0.498.
    return Rgba{channel(16), channel(8), channel(0), channel(24)};
}

std::optional<FeedRules::PostKind> FeedRules::KindOf(fbs::feed::PostType type)
{
    switch (type)
    {
    case fbs::feed::PostType::Text:
        return PostKind::Text;
    // Photos and videos share a kind; code that has to tell them apart looks at the post type, as
    // `ThumbnailOf` does.
    case fbs::feed::PostType::Photo:
    case fbs::feed::PostType::Video:
        return PostKind::Media;
    case fbs::feed::PostType::InApp:
        return PostKind::Room;
    case fbs::feed::PostType::MarketAd:
        return PostKind::Market;
    case fbs::feed::PostType::FollowRecommendation:
        return PostKind::Follow;
    default:
        return std::nullopt;
    }
}

std::vector<std::string_view> FeedRules::MediaOf(const fbs::feed::Post& post)
{
    std::vector<std::string_view> media;
    auto first = View(post.MediaUrl());
    if (first.empty())
    {
        return media;
    }
    media.push_back(first);
    if (const auto* carousel = post.CarouselMediaUrls())
    {
        for (const auto* url : *carousel)
        {
            // An absent entry is added as an empty view, not skipped, so carousel entry i is
            // always found at position i + 1. Callers have to expect empty elements after the
            // first.
            media.push_back(View(url));
        }
    }
    return media;
}

std::optional<std::string_view> FeedRules::ThumbnailOf(const fbs::feed::Post& post)
{
    // Tests presence only: a `ThumbnailUrl` that is present but empty is returned as an empty view
    // and the fallback is not tried.
    if (post.ThumbnailUrl() != nullptr)
    {
        return post.ThumbnailUrl()->string_view();
    }
    // A video can therefore have media and still no thumbnail.
    if (post.Type() == fbs::feed::PostType::Video)
    {
        return std::nullopt;
    }
    auto media = MediaOf(post);
    if (media.empty())
    {
        return std::nullopt;
    }
    return media.front();
}

const fbs::pet::PetEntity* FeedRules::OutfitPetOf(const fbs::feed::Post& post)
{
    if (post.Clothes() == nullptr || post.Clothes()->size() == 0)
    {
        return nullptr;
    }
    return post.Pet();
}

FeedRules::AnnouncementBarView FeedRules::BarOf(const fbs::feed::announcements::AnnouncementBar* bar)
{
    if (bar == nullptr)
    {
        return AnnouncementBarView{AnnouncementType::None, {}, 0, false, "see_all", 0};
    }
    int32_t unread = bar->UnreadCount();
    AnnouncementBarView view{bar->LatestType(), View(bar->LatestTitle()), unread, unread > 0, "see_all", 0};
    // The counter leaves out the latest announcement, whose title is already in the view: 5 unread
    // give "plus_num_more" with 4.
    if (unread > 1)
    {
        view.CounterKey = "plus_num_more";
        view.CounterNumber = unread - 1;
    }
    return view;
}

std::optional<std::string_view> FeedRules::LabelKeyOf(AnnouncementType type)
{
    switch (type)
    {
    case AnnouncementType::Post:
        return "post";
    case AnnouncementType::Event:
        return "event";
    case AnnouncementType::Contest:
        return "contest";
    default:
        return std::nullopt;
    }
}

FeedRules::AnnouncementTimes FeedRules::TimesOf(const fbs::feed::announcements::Announcement& announcement,
                                                TimePoint receivedAt)
{
    AnnouncementTimes times{receivedAt + std::chrono::seconds{announcement.StartsIn()}, std::nullopt};
    // An absent end leaves `EndsAt` unset, which differs from an end of 0 seconds: that one ends
    // at `receivedAt`.
    if (announcement.EndsIn() != nullptr)
    {
        times.EndsAt = receivedAt + std::chrono::seconds{announcement.EndsIn()->Value()};
    }
    return times;
}

bool FeedRules::IsTagBanned(const fbs::networking::socket::feed::GetTaggedPostsResponse& response)
{
    return !View(response.TagBannedReason()).empty();
}

bool FeedRules::ShowsBanner(FeedNotificationType type)
{
    switch (type)
    {
    case FeedNotificationType::PostLike:
    case FeedNotificationType::PostMention:
    case FeedNotificationType::Comment:
    case FeedNotificationType::CommentLike:
    case FeedNotificationType::Repost:
        return true;
    // A type missing from the cases above stays without a banner until it is added there.
    default:
        return false;
    }
}

bool FeedRules::IsVideo(std::string_view mediaType)
{
    // The comparison is case-sensitive and needs the slash: "video/mp4" matches, "Video/mp4" and
    // "video" do not.
    return mediaType.starts_with("video/");
}

std::optional<FeedRules::FollowBanner>
FeedRules::BannerOf(const fbs::networking::socket::feed::UserFollowedEvent& event)
{
    // The follower is checked here because its name is read below. The name itself may be absent,
    // which leaves `FollowerName` empty.
    if (!event.Toast() || event.Follower() == nullptr)
    {
        return std::nullopt;
    }
    return FollowBanner{"new_follower",
                        event.IsMutualFollow() ? "user_has_become_your_friend" : "user_followed_you",
                        View(event.Follower()->Username())};
}

const flatbuffers::Vector<flatbuffers::Offset<fbs::user::UserStatus>>*
FeedRules::ShownUsers(const fbs::networking::socket::feed::SearchUsersResponse& response)
{
    if (response.Result() != nullptr && response.Result()->size() > 0)
    {
        return response.Result();
    }
    // May itself be null or empty, so callers still have to check the list they get.
    return response.Recent();
}

const flatbuffers::Vector<flatbuffers::Offset<fbs::feed::SearchTagResult>>*
FeedRules::ShownTags(const fbs::networking::socket::feed::SearchTagsResponse& response)
{
    if (response.Result() != nullptr && response.Result()->size() > 0)
    {
        return response.Result();
    }
    return response.Recent();
}

std::optional<uint8_t> FeedRules::NextFriendsPage(uint8_t page)
{
    // Adding 1 to page 255 in a byte would wrap to 0 and start the list over, hence the optional
    // result.
    return PageCounter::NextBytePage(page);
}

FeedRules::TimePoint FeedRules::ListingExpiry(const fbs::feed::MarketAdListing& listing, TimePoint receivedAt)
{
    // `receivedAt` has to be the arrival time of the message that carried the listing; a later
    // time would postpone the expiry.
    return receivedAt + std::chrono::seconds{listing.SecondsRemaining()};
}

} // namespace Zenvar::Protocol
