/*
 * Supplies the fixed table that pairs each listed feed request type with the response type that
 * answers it. The pairs are built at compile time from the two content enums of the feed schema
 * and sit in file-local constant storage. All() is the way out of this file: it hands callers a
 * read-only span over that storage, so nothing is computed or copied at run time.
 */
#include "protocol/feed/FeedServiceReplies.h"

#include <array>

namespace Zenvar::Protocol
{

namespace
{
using C = fbs::networking::socket::feed::AnyClientContent;
using S = fbs::networking::socket::feed::AnyServerContent;

// Response types are not unique here: CreatePostRequest and CreatePostRequestV2 both map to
// CreatePostResponse, so a response type alone does not identify its request. Keep the array size
// equal to the number of rows; a larger size would silently append zero-initialised pairs.
constexpr std::array<ServiceReply<C, S>, 34> s_replies{{
    {C::GetTimelineRequest, S::GetTimelineResponse},
    {C::GetCommentsRequest, S::GetCommentsResponse},
    {C::GetPostsRequest, S::GetPostsResponse},
    {C::CreateCommentRequest, S::CreateCommentResponse},
    {C::CreatePostRequest, S::CreatePostResponse},
    {C::DeletePostRequest, S::DeletePostResponse},
    {C::DeleteCommentRequest, S::DeleteCommentResponse},
    {C::LikePostRequest, S::LikePostResponse},
    {C::LikeCommentRequest, S::LikeCommentResponse},
    {C::FollowUserRequest, S::FollowUserResponse},
    {C::GetFollowsRequest, S::GetFollowsResponse},
    {C::GetActiveRoomsRequest, S::GetActiveRoomsResponse},
    {C::GetBatchFollowRequest, S::GetBatchFollowResponse},
    {C::GetFriendsRequest, S::GetFriendsResponse},
    {C::GetPostRequest, S::GetPostResponse},
    {C::SearchRoomsRequest, S::SearchRoomsResponse},
    {C::SearchUsersRequest, S::SearchUsersResponse},
    {C::SearchTagsRequest, S::SearchTagsResponse},
    {C::UploadMediaRequest, S::UploadMediaResponse},
    {C::GetExplorePostsRequest, S::GetExplorePostsResponse},
    {C::CreateRepostRequest, S::CreateRepostResponse},
    {C::GetTaggedPostsRequest, S::GetTaggedPostsResponse},
    {C::ReportFeedContentRequest, S::ReportFeedContentResponse},
    {C::RespondToFollowRequestRequest, S::RespondToFollowRequestResponse},
    {C::GetFollowRequestsRequest, S::GetFollowRequestsResponse},
    {C::PromotePostRequest, S::PromotePostResponse},
    {C::GetLikesRequest, S::GetLikesResponse},
    {C::GetRepostsRequest, S::GetRepostsResponse},
    {C::CreateUploadLinksRequest, S::CreateUploadLinksResponse},
    {C::CreatePostRequestV2, S::CreatePostResponse},
    {C::UpdatePostRequest, S::UpdatePostResponse},
    {C::GetDesignContestRequest, S::GetDesignContestResponse},
    {C::GetContestSubmissionsRequest, S::GetContestSubmissionsResponse},
    {C::GetAnnouncementListRequest, S::GetAnnouncementListResponse},
}};
} // namespace

std::span<const ServiceReply<C, S>> FeedServiceReplies::All()
{
    // The span stays valid for the whole run, because the array has static storage.
    return s_replies;
}

} // namespace Zenvar::Protocol
