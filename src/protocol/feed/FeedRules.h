#pragma once

#include "protocol/generated/fbs.networking.socket.feed_generated.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Zenvar::Protocol
{

// How the client reads posts, announcements, notifications and follow events of the feed service,
// and the packed colour it writes into posts.
class FeedRules
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The kinds of post the client knows, one per `PostType` value.
    enum class PostKind
    {
        Text,
        Media,
        Room,
        Market,
        Follow,
    };

    struct Rgba
    {
        float R;
        float G;
        float B;
        float A;
    };

    // The announcement summary above the first timeline page.
    struct AnnouncementBarView
    {
        fbs::feed::announcements::AnnouncementType LatestType;
        std::string_view LatestTitle;
        int32_t UnreadCount;
        bool HasUnseen;
        // "see_all" for 0 or 1 unread announcements, else "plus_num_more" with `CounterNumber`.
        std::string_view CounterKey;
        int32_t CounterNumber;
    };

    struct AnnouncementTimes
    {
        TimePoint StartsAt;
        std::optional<TimePoint> EndsAt;
    };

    // The banner of a follow: title key, line key and the follower's name as its parameter.
    struct FollowBanner
    {
        std::string_view TitleKey;
        std::string_view LineKey;
        std::string_view FollowerName;
    };

    // Alpha in bits 24 to 31, then red, green and blue; each channel is the component times 255,
    // truncated. 0 means no background colour.
    static int32_t PackBgColor(Rgba color);
    static Rgba UnpackBgColor(int32_t packed);
    static bool HasBgColor(int32_t packed) { return packed != 0; }

    // A `PostType` above 5 names no kind of this client.
    static std::optional<PostKind> KindOf(fbs::feed::PostType type);

    // A post's media: none when `MediaUrl` is absent or empty, else `MediaUrl` then the carousel.
    static std::vector<std::string_view> MediaOf(const fbs::feed::Post& post);

    // A video's thumbnail is `ThumbnailUrl` alone; other posts fall back to their first medium.
    static std::optional<std::string_view> ThumbnailOf(const fbs::feed::Post& post);

    // The pet of the pictured outfit, read only together with a non-empty outfit.
    static const fbs::pet::PetEntity* OutfitPetOf(const fbs::feed::Post& post);

    // An absent bar is no announcement at all: type `None`, no title, nothing unread.
    static AnnouncementBarView BarOf(const fbs::feed::announcements::AnnouncementBar* bar);

    // The text key of an announcement type's label ("post", "event", "contest"); none for `None`.
    static std::optional<std::string_view> LabelKeyOf(fbs::feed::announcements::AnnouncementType type);

    static AnnouncementTimes TimesOf(const fbs::feed::announcements::Announcement& announcement,
                                     TimePoint receivedAt);

    // A non-empty banned reason replaces every post of the tag.
    static bool IsTagBanned(const fbs::networking::socket::feed::GetTaggedPostsResponse& response);

    // A toast of these kinds shows a banner; `PostFeatured` and `CommentMention` do not.
    static bool ShowsBanner(fbs::networking::socket::feed::FeedNotificationType type);

    // A medium whose type begins with "video/" is a video.
    static bool IsVideo(std::string_view mediaType);

    // Shown for a toast with a follower; every event still counts as an unseen activity.
    static std::optional<FollowBanner>
    BannerOf(const fbs::networking::socket::feed::UserFollowedEvent& event);

    // The users a search shows: the matches, or the recent users when there are none.
    static const flatbuffers::Vector<flatbuffers::Offset<fbs::user::UserStatus>>*
    ShownUsers(const fbs::networking::socket::feed::SearchUsersResponse& response);
    static const flatbuffers::Vector<flatbuffers::Offset<fbs::feed::SearchTagResult>>*
    ShownTags(const fbs::networking::socket::feed::SearchTagsResponse& response);

    // The friend list pages by one byte and ends after page 255.
    static std::optional<uint8_t> NextFriendsPage(uint8_t page);

    static TimePoint ListingExpiry(const fbs::feed::MarketAdListing& listing, TimePoint receivedAt);
};

} // namespace Zenvar::Protocol
