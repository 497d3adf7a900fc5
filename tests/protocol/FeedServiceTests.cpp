// The feed service's schema as the client uses it: union members and their tags, which reply answers
// which request, every request the client builds read back through the envelope, and the rules of
// posts, announcements, notifications, follows and searches.

#include "ServiceSchemaTesting.h"

#include "protocol/feed/FeedRules.h"
#include "protocol/generated/ServiceReplies.h"

#include <chrono>

namespace
{

using namespace Zenvar::Protocol;
using namespace Zenvar::Protocol::Testing;
using namespace fbs::networking::socket::feed;
using namespace std::chrono_literals;

using Tag = AnyClientContent;

// The tag number, not the name, travels in the envelope and tells the reader which table follows.
// A member inserted or removed in the middle renumbers all those after it, and two ends built from
// different schemas would then read each other's messages as the wrong table. A new member
// therefore belongs at the end of the list, with the next free number.
TEST(FeedServiceSchema, ClientMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyClientContent, {{1, "GetTimelineRequest"},
                                             {2, "GetCommentsRequest"},
                                             {3, "GetPostsRequest"},
                                             {4, "CreateCommentRequest"},
                                             {5, "CreatePostRequest"},
                                             {6, "DeletePostRequest"},
                                             {7, "DeleteCommentRequest"},
                                             {8, "LikePostRequest"},
                                             {9, "LikeCommentRequest"},
                                             {10, "FollowUserRequest"},
                                             {11, "GetFollowsRequest"},
                                             {12, "GetActiveRoomsRequest"},
                                             {13, "GetBatchFollowRequest"},
                                             {14, "GetFriendsRequest"},
                                             {15, "GetPostRequest"},
                                             {16, "SearchRoomsRequest"},
                                             {17, "SearchUsersRequest"},
                                             {18, "SearchTagsRequest"},
                                             {19, "UploadMediaRequest"},
                                             {20, "GetExplorePostsRequest"},
                                             {21, "CreateRepostRequest"},
                                             {22, "GetTaggedPostsRequest"},
                                             {23, "ReportFeedContentRequest"},
                                             {24, "RespondToFollowRequestRequest"},
                                             {25, "GetFollowRequestsRequest"},
                                             {26, "PromotePostRequest"},
                                             {27, "GetLikesRequest"},
                                             {28, "GetRepostsRequest"},
                                             {29, "CreateUploadLinksRequest"},
                                             {30, "CreatePostRequestV2"},
                                             {31, "UpdatePostRequest"},
                                             {32, "GetDesignContestRequest"},
                                             {33, "GetContestSubmissionsRequest"},
                                             {34, "GetAnnouncementListRequest"}});
}

// Server tags can't be worked out from client tags. The first fifteen line up, but
// UserFollowedEvent takes 16, so SearchRoomsRequest is 16 while its response is 17.
// UserRequestedFollowEvent and NewFeedNotificationEvent widen the gap: CreateUploadLinksRequest is
// 29 and its response 32. CreatePostRequestV2 has no response of its own, which narrows it again,
// so UpdatePostRequest at 31 meets its response at 33.
TEST(FeedServiceSchema, ServerMembersHaveTheirTags)
{
    ExpectMembers(EnumNameAnyServerContent, {{1, "GetTimelineResponse"},
                                             {2, "GetCommentsResponse"},
                                             {3, "GetPostsResponse"},
                                             {4, "CreateCommentResponse"},
                                             {5, "CreatePostResponse"},
                                             {6, "DeletePostResponse"},
                                             {7, "DeleteCommentResponse"},
                                             {8, "LikePostResponse"},
                                             {9, "LikeCommentResponse"},
                                             {10, "FollowUserResponse"},
                                             {11, "GetFollowsResponse"},
                                             {12, "GetActiveRoomsResponse"},
                                             {13, "GetBatchFollowResponse"},
                                             {14, "GetFriendsResponse"},
                                             {15, "GetPostResponse"},
                                             {16, "UserFollowedEvent"},
                                             {17, "SearchRoomsResponse"},
                                             {18, "SearchUsersResponse"},
                                             {19, "SearchTagsResponse"},
                                             {20, "UploadMediaResponse"},
                                             {21, "GetExplorePostsResponse"},
                                             {22, "CreateRepostResponse"},
                                             {23, "GetTaggedPostsResponse"},
                                             {24, "ReportFeedContentResponse"},
                                             {25, "RespondToFollowRequestResponse"},
                                             {26, "GetFollowRequestsResponse"},
                                             {27, "UserRequestedFollowEvent"},
                                             {28, "PromotePostResponse"},
                                             {29, "GetLikesResponse"},
                                             {30, "GetRepostsResponse"},
                                             {31, "NewFeedNotificationEvent"},
                                             {32, "CreateUploadLinksResponse"},
                                             {33, "UpdatePostResponse"},
                                             {34, "GetDesignContestResponse"},
                                             {35, "GetContestSubmissionsResponse"},
                                             {36, "GetAnnouncementListResponse"}});
}

// The 34 requests share 33 replies, because CreatePostRequest and CreatePostRequestV2 both wait
// for CreatePostResponse. Code that goes from a reply back to its request therefore can't assume a
// single answer. The three server members ending in Event are in no pair: they arrive without a
// request. The two EnumName functions let the pairs be written as names while the mapping itself
// works on tags.
TEST(FeedServiceSchema, EachRequestWaitsForItsReply)
{
    ExpectPairings<FeedServiceReplies>(EnumNameAnyClientContent, EnumNameAnyServerContent,
                                       {{"GetTimelineRequest", "GetTimelineResponse"},
                                        {"GetCommentsRequest", "GetCommentsResponse"},
                                        {"GetPostsRequest", "GetPostsResponse"},
                                        {"CreateCommentRequest", "CreateCommentResponse"},
                                        {"CreatePostRequest", "CreatePostResponse"},
                                        {"DeletePostRequest", "DeletePostResponse"},
                                        {"DeleteCommentRequest", "DeleteCommentResponse"},
                                        {"LikePostRequest", "LikePostResponse"},
                                        {"LikeCommentRequest", "LikeCommentResponse"},
                                        {"FollowUserRequest", "FollowUserResponse"},
                                        {"GetFollowsRequest", "GetFollowsResponse"},
                                        {"GetActiveRoomsRequest", "GetActiveRoomsResponse"},
                                        {"GetBatchFollowRequest", "GetBatchFollowResponse"},
                                        {"GetFriendsRequest", "GetFriendsResponse"},
                                        {"GetPostRequest", "GetPostResponse"},
                                        {"SearchRoomsRequest", "SearchRoomsResponse"},
                                        {"SearchUsersRequest", "SearchUsersResponse"},
                                        {"SearchTagsRequest", "SearchTagsResponse"},
                                        {"UploadMediaRequest", "UploadMediaResponse"},
                                        {"GetExplorePostsRequest", "GetExplorePostsResponse"},
                                        {"CreateRepostRequest", "CreateRepostResponse"},
                                        {"GetTaggedPostsRequest", "GetTaggedPostsResponse"},
                                        {"ReportFeedContentRequest", "ReportFeedContentResponse"},
                                        {"RespondToFollowRequestRequest", "RespondToFollowRequestResponse"},
                                        {"GetFollowRequestsRequest", "GetFollowRequestsResponse"},
                                        {"PromotePostRequest", "PromotePostResponse"},
                                        {"GetLikesRequest", "GetLikesResponse"},
                                        {"GetRepostsRequest", "GetRepostsResponse"},
                                        {"CreateUploadLinksRequest", "CreateUploadLinksResponse"},
                                        {"CreatePostRequestV2", "CreatePostResponse"},
                                        {"UpdatePostRequest", "UpdatePostResponse"},
                                        {"GetDesignContestRequest", "GetDesignContestResponse"},
                                        {"GetContestSubmissionsRequest", "GetContestSubmissionsResponse"},
                                        {"GetAnnouncementListRequest", "GetAnnouncementListResponse"}});
}

// The fixture is empty because a case carries all it needs in its parameter: the name, the union
// tag, a function that builds the table and a function that checks it.
class FeedServiceRequestRoundTrip : public testing::TestWithParam<RoundTrip<Tag>>
{
};

// One body serves all the cases below. The union value comes back as an untyped pointer, so the
// tag in the parameter is the only thing that says what it points to. Tag, build function and the
// cast in the check function must therefore name the same table; the compiler can't notice if they
// differ.
TEST_P(FeedServiceRequestRoundTrip, ReadsBackWhatWasBuilt)
{
    ExpectRoundTrip<ClientContent>(ClientServiceType::Feed, GetParam());
}

// String fields are filled with their own field name and numbers differ by position: a top-level
// number is its field index plus 2 (Page at index 1 is 3), a nested one its index plus 12. A value
// that lands in the wrong field thus shows up in the failure message. The v and n1 variables are
// numbered by field index too, so a skipped number is a scalar passed straight to the Create call.
// Case names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, FeedServiceRequestRoundTrip,
    testing::Values(
        RoundTrip{"GetTimelineRequest", Tag::GetTimelineRequest,
                  [](Builder& b)
                  {
                      // Strings have to be written before the table that refers to them.
                      // FlatBuffers can't start a string or vector while a table is open, and the
                      // Create call below opens and closes the table in one go. The cases that
                      // follow keep to this order for the same reason.
                      auto v0 = b.CreateString("LastPostId");
                      // Page gets a value other than its default, since FlatBuffers leaves
                      // defaults out of the buffer and the reader supplies them, so a lost
                      // argument would go unnoticed. Union() drops the table's type from the
                      // offset, which is what lets builders of different tables share one
                      // signature.
                      return fbs::networking::socket::feed::CreateGetTimelineRequest(b, v0, 3).Union();
                  },
                  [](const void* p)
                  {
                      // The cast is unchecked. It is right only because this case is registered
                      // under the tag GetTimelineRequest.
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::GetTimelineRequest*>(p);
                      EXPECT_EQ(Str(t->LastPostId()), "LastPostId");
                      EXPECT_EQ(t->Page(), 3);
                  }},
        RoundTrip{"GetCommentsRequest", Tag::GetCommentsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      auto v1 = b.CreateString("LastCommentId");
                      // Both arguments are string offsets of the same type, so swapping them would
                      // still compile. Only the differing texts reveal it on reading back.
                      return fbs::networking::socket::feed::CreateGetCommentsRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::GetCommentsRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                      EXPECT_EQ(Str(t->LastCommentId()), "LastCommentId");
                  }},
        RoundTrip{"GetPostsRequest", Tag::GetPostsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("UserId");
                      auto v1 = b.CreateString("LastPostId");
                      return fbs::networking::socket::feed::CreateGetPostsRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::GetPostsRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(Str(t->LastPostId()), "LastPostId");
                  }},
        RoundTrip{"CreateCommentRequest", Tag::CreateCommentRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      auto v1 = b.CreateString("Content");
                      return fbs::networking::socket::feed::CreateCreateCommentRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::CreateCommentRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                      EXPECT_EQ(Str(t->Content()), "Content");
                  }},
        RoundTrip{"DeletePostRequest", Tag::DeletePostRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      return fbs::networking::socket::feed::CreateDeletePostRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::DeletePostRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                  }},
        RoundTrip{"DeleteCommentRequest", Tag::DeleteCommentRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("CommentId");
                      auto v1 = b.CreateString("PostId");
                      // The comment id comes first here and the post id second, the reverse of
                      // LikeCommentRequest below. Both are plain string offsets, so the order has
                      // to be watched by hand.
                      return fbs::networking::socket::feed::CreateDeleteCommentRequest(b, v0, v1).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::DeleteCommentRequest*>(p);
                      EXPECT_EQ(Str(t->CommentId()), "CommentId");
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                  }},
        RoundTrip{"LikePostRequest", Tag::LikePostRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      // The flag is sent as true because a bool left at its default isn't stored,
                      // and a check for that default would pass even if the argument never reached
                      // the table.
                      return fbs::networking::socket::feed::CreateLikePostRequest(b, v0, true).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::LikePostRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                      EXPECT_EQ(t->Liked(), true);
                  }},
        RoundTrip{"LikeCommentRequest", Tag::LikeCommentRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      auto v1 = b.CreateString("CommentId");
                      return fbs::networking::socket::feed::CreateLikeCommentRequest(b, v0, v1, true).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::LikeCommentRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                      EXPECT_EQ(Str(t->CommentId()), "CommentId");
                      EXPECT_EQ(t->Liked(), true);
                  }},
        RoundTrip{"FollowUserRequest", Tag::FollowUserRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("UserId");
                      return fbs::networking::socket::feed::CreateFollowUserRequest(b, v0, true).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::FollowUserRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(t->Follow(), true);
                  }},
        RoundTrip{"GetFollowsRequest", Tag::GetFollowsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("UserId");
                      auto v1 = b.CreateString("LastUserId");
                      return fbs::networking::socket::feed::CreateGetFollowsRequest(b, v0, v1, true).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::GetFollowsRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(Str(t->LastUserId()), "LastUserId");
                      EXPECT_EQ(t->IsFollowers(), true);
                  }},
        RoundTrip{"GetFriendsRequest", Tag::GetFriendsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("UserId");
                      return fbs::networking::socket::feed::CreateGetFriendsRequest(b, v0, 3).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::GetFriendsRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(t->Page(), 3);
                  }},
        RoundTrip{"GetPostRequest", Tag::GetPostRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      return fbs::networking::socket::feed::CreateGetPostRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::GetPostRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                  }},
        RoundTrip{"SearchUsersRequest", Tag::SearchUsersRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Text");
                      return fbs::networking::socket::feed::CreateSearchUsersRequest(b, v0, 3).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::SearchUsersRequest*>(p);
                      EXPECT_EQ(Str(t->Text()), "Text");
                      EXPECT_EQ(t->Page(), 3);
                  }},
        RoundTrip{"SearchTagsRequest", Tag::SearchTagsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Text");
                      // A bool and a number convert into each other silently, so the values are
                      // picked to expose a swap. With the two exchanged, ForRoom would get 4 and
                      // still read as true, but Page would get true and read as 1 instead of 4.
                      return fbs::networking::socket::feed::CreateSearchTagsRequest(b, v0, true, 4).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::SearchTagsRequest*>(p);
                      EXPECT_EQ(Str(t->Text()), "Text");
                      EXPECT_EQ(t->ForRoom(), true);
                      EXPECT_EQ(t->Page(), 4);
                  }},
        RoundTrip{"GetTaggedPostsRequest", Tag::GetTaggedPostsRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("Tag");
                      return fbs::networking::socket::feed::CreateGetTaggedPostsRequest(b, v0, 3).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::GetTaggedPostsRequest*>(p);
                      EXPECT_EQ(Str(t->Tag()), "Tag");
                      EXPECT_EQ(t->Page(), 3);
                  }},
        RoundTrip{"RespondToFollowRequestRequest", Tag::RespondToFollowRequestRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("UserId");
                      return fbs::networking::socket::feed::CreateRespondToFollowRequestRequest(b, v0, true)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::RespondToFollowRequestRequest*>(p);
                      EXPECT_EQ(Str(t->UserId()), "UserId");
                      EXPECT_EQ(t->Accept(), true);
                  }},
        RoundTrip{
            "GetFollowRequestsRequest", Tag::GetFollowRequestsRequest,
            [](Builder& b)
            {
                auto v0 = b.CreateString("LastUserId");
                return fbs::networking::socket::feed::CreateGetFollowRequestsRequest(b, v0, true).Union();
            },
            [](const void* p)
            {
                const auto* t =
                    static_cast<const fbs::networking::socket::feed::GetFollowRequestsRequest*>(p);
                EXPECT_EQ(Str(t->LastUserId()), "LastUserId");
                EXPECT_EQ(t->ToOthers(), true);
            }},
        RoundTrip{"PromotePostRequest", Tag::PromotePostRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      return fbs::networking::socket::feed::CreatePromotePostRequest(b, v0, true).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::PromotePostRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                      EXPECT_EQ(t->Promote(), true);
                  }},
        RoundTrip{"GetLikesRequest", Tag::GetLikesRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      auto v1 = b.CreateString("CommentId");
                      auto v2 = b.CreateString("LastUserId");
                      // Three string offsets in a row: post, comment, then the user id that serves
                      // as the paging cursor. The compiler can't tell them apart, so the three
                      // distinct texts are what pins the order.
                      return fbs::networking::socket::feed::CreateGetLikesRequest(b, v0, v1, v2).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::GetLikesRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                      EXPECT_EQ(Str(t->CommentId()), "CommentId");
                      EXPECT_EQ(Str(t->LastUserId()), "LastUserId");
                  }},
        RoundTrip{"CreateUploadLinksRequest", Tag::CreateUploadLinksRequest,
                  [](Builder& b)
                  {
                      // The buffer is filled from the inside out: the strings of the entry, the
                      // entry, the vector of entries, then the request. The lambda is called on
                      // the spot while the list of offsets is being made, so the entry is complete
                      // before CreateVector starts writing.
                      auto v0 = b.CreateVector(
                          std::vector<flatbuffers::Offset<fbs::networking::socket::feed::UploadLinkRequest>>{
                              [&]
                              {
                                  auto n1_1 = b.CreateString("MediaType");
                                  auto n1_3 = b.CreateString("Context");
                                  // The sizes 12 and 14 sit at field indexes 0 and 2, around the
                                  // media type at index 1. Having two different sizes shows that
                                  // the media size and the thumbnail size haven't changed places.
                                  return fbs::networking::socket::feed::CreateUploadLinkRequest(b, 12, n1_1,
                                                                                                14, n1_3);
                              }()});
                      return fbs::networking::socket::feed::CreateCreateUploadLinksRequest(b, v0).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::CreateUploadLinksRequest*>(p);
                      // The size is asserted, not just expected, because Get(0) on an empty vector
                      // would read past its end. ASSERT leaves only this check function, which it
                      // can do because the lambda returns nothing. Requests() is used without a
                      // null test since the field is required: a request without it can't be
                      // finished, as a test further down shows.
                      ASSERT_EQ(t->Requests()->size(), 1u);
                      ASSERT_NE(t->Requests()->Get(0), nullptr);
                      EXPECT_EQ(t->Requests()->Get(0)->MediaSize(), 12);
                      EXPECT_EQ(Str(t->Requests()->Get(0)->MediaType()), "MediaType");
                      EXPECT_EQ(t->Requests()->Get(0)->ThumbnailSize(), 14);
                      EXPECT_EQ(Str(t->Requests()->Get(0)->Context()), "Context");
                  }},
        RoundTrip{"CreatePostRequestV2", Tag::CreatePostRequestV2,
                  [](Builder& b)
                  {
                      // All the strings, vectors and nested tables are made here, before the post
                      // request itself is opened. Numbers 0 and 3 are missing from the variables
                      // because those fields are the post type and the background colour, which
                      // are passed by value.
                      auto v1 = b.CreateString("Caption");
                      auto v2 = b.CreateVectorOfStrings({"FileKeys-0", "FileKeys-1"});
                      auto v4 = b.CreateString("RoomId");
                      auto v5 = b.CreateString("RoomCodeName");
                      auto v6 = MakeOutfit(b);
                      auto v7 = MakePose(b, "Pose");
                      auto v8 = b.CreateString("ContestId");
                      auto v9 = b.CreateVectorOfStrings({"VisibleUserIds-0", "VisibleUserIds-1"});
                      auto v10 = MakePet(b);
                      // The type is Photo because Text is the default for this field and would not
                      // be stored. The room id, room code name and contest id are string offsets
                      // that could be swapped without a compile error; their texts tell them
                      // apart.
                      return fbs::networking::socket::feed::CreateCreatePostRequestV2(
                                 b, fbs::feed::PostType::Photo, v1, v2, 5, v4, v5, v6, v7, v8, v9, v10)
                          .Union();
                  },
                  [](const void* p)
                  {
                      const auto* t =
                          static_cast<const fbs::networking::socket::feed::CreatePostRequestV2*>(p);
                      EXPECT_EQ(t->Type(), fbs::feed::PostType::Photo);
                      EXPECT_EQ(Str(t->Caption()), "Caption");
                      ExpectStrings(t->FileKeys(), {"FileKeys-0", "FileKeys-1"});
                      EXPECT_EQ(t->BgColor(), 5);
                      EXPECT_EQ(Str(t->RoomId()), "RoomId");
                      EXPECT_EQ(Str(t->RoomCodeName()), "RoomCodeName");
                      ExpectOutfit(t->Clothes());
                      ExpectPose(t->Pose(), "Pose");
                      EXPECT_EQ(Str(t->ContestId()), "ContestId");
                      ExpectStrings(t->VisibleUserIds(), {"VisibleUserIds-0", "VisibleUserIds-1"});
                      ExpectPet(t->Pet());
                  }},
        RoundTrip{"UpdatePostRequest", Tag::UpdatePostRequest,
                  [](Builder& b)
                  {
                      auto v0 = b.CreateString("PostId");
                      // The edit is a table of its own and must be finished before the request
                      // that refers to it is opened, just as a string must. Wrapping it in a
                      // lambda keeps its parts out of the outer scope and leaves only its offset.
                      auto v2 = [&]
                      {
                          auto n1_0 = b.CreateString("Caption");
                          auto n1_2 = MakePose(b, "Pose");
                          return fbs::networking::socket::feed::CreatePostEdit(b, n1_0, 13, n1_2);
                      }();
                      return fbs::networking::socket::feed::CreateUpdatePostRequest(b, v0, true, v2).Union();
                  },
                  [](const void* p)
                  {
                      const auto* t = static_cast<const fbs::networking::socket::feed::UpdatePostRequest*>(p);
                      EXPECT_EQ(Str(t->PostId()), "PostId");
                      EXPECT_EQ(t->HideComments(), true);
                      // Edit is a nested table reached through a pointer, so it is asserted before
                      // the lines below follow it. A null here would otherwise crash the run
                      // rather than fail one case.
                      ASSERT_NE(t->Edit(), nullptr);
                      EXPECT_EQ(Str(t->Edit()->Caption()), "Caption");
                      EXPECT_EQ(t->Edit()->BgColor(), 13);
                      ExpectPose(t->Edit()->Pose(), "Pose");
                  }},
        RoundTrip{"GetAnnouncementListRequest", Tag::GetAnnouncementListRequest,
                  [](Builder& b)
                  {
                      // This request has no fields to fill, so the builder is opened and closed at
                      // once. The empty table still gets a place in the buffer, which the union
                      // needs because its content is required. The check can therefore ask for no
                      // more than that the table is there.
                      fbs::networking::socket::feed::GetAnnouncementListRequestBuilder builder(b);
                      return builder.Finish().Union();
                  },
                  [](const void* p) { EXPECT_NE(p, nullptr); }}),
    [](const testing::TestParamInfo<RoundTrip<Tag>>& info) { return std::string(info.param.Name); });

using fbs::feed::PostType;
// A fixed moment of arrival, so that results don't depend on the clock. The feed's start, end and
// expiry times are sent as seconds counted from receipt, and the tests below add their offsets to
// this value.
const FeedRules::TimePoint ReceivedAt{std::chrono::seconds{1'800'000'000}};

// Builds a finished post for the rule tests. A null media URL or thumbnail leaves the field out,
// while an empty text writes a field that is present but empty, and the media rule has to cope
// with the latter. The carousel and the clothes are written even when they hold nothing. What is
// read through Root points into the returned buffer, so the buffer must outlive it.
Buffer Post(PostType type, const char* mediaUrl, std::vector<const char*> carousel, const char* thumbnail,
            bool withClothes = false, bool withPet = false)
{
    return Build<fbs::feed::Post>(
        [=](Builder& b)
        {
            // The helper takes plain C strings so that callers can write short literal lists; they
            // are turned into std::string here for the FlatBuffers call. The parts created from
            // here on have to exist before the PostBuilder below is constructed.
            std::vector<std::string> more(carousel.begin(), carousel.end());
            auto carouselVector = b.CreateVectorOfStrings(more);
            std::vector<flatbuffers::Offset<fbs::clothing::ClothingEntity>> clothes;
            if (withClothes)
                clothes.push_back(MakeClothing(b, "shirt-1"));
            // With no clothes asked for this still writes a vector, of length zero. Readers of the
            // post see an empty list and not a null one.
            auto clothesVector = b.CreateVector(clothes);
            // A zero offset means no value. The add calls below skip it, so the field ends up
            // absent, exactly as if the call hadn't been made.
            auto pet = withPet ? MakePet(b) : 0;
            auto media = mediaUrl ? b.CreateString(mediaUrl) : 0;
            auto thumb = thumbnail ? b.CreateString(thumbnail) : 0;
            // Constructing the builder opens the table. From here until Finish only offsets and
            // scalars may be added; creating a string, a vector or another table in between would
            // break the buffer.
            fbs::feed::PostBuilder post(b);
            post.add_Type(type);
            post.add_MediaUrl(media);
            post.add_ThumbnailUrl(thumb);
            post.add_CarouselMediaUrls(carouselVector);
            post.add_Clothes(clothesVector);
            post.add_Pet(pet);
            return post.Finish();
        });
}

// Content is a required field, and FlatBuffers checks required fields when a table is finished. In
// this program the failed check arrives as an exception, so a forgotten union value stops the
// message from being built instead of sending one the other side can't read.
TEST(FeedServiceSchema, AContentWithoutItsRequestCannotBeFinished)
{
    Builder builder;
    ClientContentBuilder content(builder);
    // Only the tag is set. A tag that promises a request doesn't stand in for the request itself,
    // so Finish still refuses.
    content.add_Content_type(Tag::GetTimelineRequest);
    EXPECT_THROW(content.Finish(), Zenvar::InvalidOperationException);
}

// HasSlot asks whether a field is physically in the buffer, by field index. That differs from
// reading it: an absent scalar reads as its default, so a plain comparison couldn't tell a field
// left out from one sent with the default value.
TEST(FeedServiceSchema, FirstPagesCarryNoCursorAndNoPage)
{
    auto timeline = Build<GetTimelineRequest>([](Builder& b) { return CreateGetTimelineRequest(b); });
    // Index 0 is the last post id and index 1 the page. Neither argument was given, so the cursor
    // is a null offset and the page equals its default, and FlatBuffers writes neither.
    EXPECT_FALSE(HasSlot(&timeline.Root<GetTimelineRequest>(), 0));
    EXPECT_FALSE(HasSlot(&timeline.Root<GetTimelineRequest>(), 1));
    auto tagged =
        Build<GetTaggedPostsRequest>([](Builder& b) { return CreateGetTaggedPostsRequestDirect(b, "cats"); });
    EXPECT_FALSE(HasSlot(&tagged.Root<GetTaggedPostsRequest>(), 1));
    auto friends =
        Build<GetFriendsRequest>([](Builder& b) { return CreateGetFriendsRequestDirect(b, "ann"); });
    EXPECT_FALSE(HasSlot(&friends.Root<GetFriendsRequest>(), 1));
    // The colour is given as red, green, blue, alpha, so this is opaque red, and the null stands
    // for the missing file keys.
    auto textPost = Build<CreatePostRequestV2>(
        [](Builder& b)
        {
            return CreateCreatePostRequestV2Direct(b, PostType::Text, "hello", nullptr,
                                                   FeedRules::PackBgColor({1, 0, 0, 1}));
        });
    // The type was passed explicitly and is still not in the buffer, because it equals the
    // schema's default. The reader fills it in, as the next line shows. Changing that default
    // would silently change the meaning of text posts already encoded this way.
    EXPECT_FALSE(HasSlot(&textPost.Root<CreatePostRequestV2>(), 0)) << "a text post's type is the default";
    EXPECT_EQ(textPost.Root<CreatePostRequestV2>().Type(), PostType::Text);
}

// A string is stored through an offset, so an empty one still takes up its field, unlike a number
// equal to its default. The Direct function leaves the field out only for a null pointer. Passing
// null for an empty search box would thus send a different message from passing an empty text.
TEST(FeedServiceSchema, AnEmptySearchTextIsPresentNotAbsent)
{
    auto suggestions =
        Build<SearchUsersRequest>([](Builder& b) { return CreateSearchUsersRequestDirect(b, ""); });
    EXPECT_TRUE(HasSlot(&suggestions.Root<SearchUsersRequest>(), 0));
    EXPECT_EQ(Str(suggestions.Root<SearchUsersRequest>().Text()), "");
}

// Colour 0 is the field's default, so passing it explicitly and not passing it give the same
// buffer. An edit can't say "set the colour to 0"; zero can only mean that no colour is given,
// which agrees with HasBgColor in the rules.
TEST(FeedServiceSchema, ATextPostEditWithoutColourLeavesItOut)
{
    auto edit = Build<PostEdit>([](Builder& b)
                                { return CreatePostEditDirect(b, "new text", 0, MakePose(b, "wave")); });
    EXPECT_FALSE(HasSlot(&edit.Root<PostEdit>(), 1));
    // With the caption as the only argument, the colour at index 1 and the pose at index 2 are
    // both left out, so an edit holds just what was handed in.
    auto mediaEdit = Build<PostEdit>([](Builder& b) { return CreatePostEditDirect(b, "caption"); });
    EXPECT_FALSE(HasSlot(&mediaEdit.Root<PostEdit>(), 1));
    EXPECT_FALSE(HasSlot(&mediaEdit.Root<PostEdit>(), 2));
}

// One builder can serve all five failures because the generated Finish closes the table first and
// checks the required fields afterwards. After each exception no table is left open, and the next
// Create call can start. The leftover bytes don't matter, as this buffer is never finished or
// read.
TEST(FeedServiceSchema, RequestsWithoutTheirRequiredFieldsFail)
{
    Builder builder;
    EXPECT_THROW(CreateCreateCommentRequestDirect(builder, "post-1", nullptr),
                 Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateDeleteCommentRequestDirect(builder, nullptr, "post-1"),
                 Zenvar::InvalidOperationException);
    // The size alone isn't enough: the call passes neither a media type nor a context. The line
    // after it does the same to the outer request, which can't be finished without its list of
    // entries.
    EXPECT_THROW(CreateUploadLinkRequestDirect(builder, 10, nullptr), Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateCreateUploadLinksRequest(builder), Zenvar::InvalidOperationException);
    EXPECT_THROW(CreateFollowUserRequest(builder), Zenvar::InvalidOperationException);
}

TEST(FeedRules, BackgroundColoursPackAlphaRedGreenBlue)
{
    // The input is red, green, blue, alpha, the packed value alpha first. Alpha 1 gives FF, red 1
    // gives FF, green 0.5 is 127.5 and is cut to 127, or 7F, and blue is 00. Rounding would give
    // 80 and fail here. The cast is needed because the packed value is a signed 32-bit number,
    // negative whenever alpha is 128 or more.
    EXPECT_EQ(static_cast<uint32_t>(FeedRules::PackBgColor({1, 0.5f, 0, 1})), 0xFFFF7F00u);
    EXPECT_EQ(FeedRules::PackBgColor({0, 0, 0, 0}), 0);
    EXPECT_FALSE(FeedRules::HasBgColor(0));
    // The test for a colour looks at the whole number, not at alpha. Only an exact 0 counts as no
    // colour, so fully transparent black can't be told from an unset field.
    EXPECT_TRUE(FeedRules::HasBgColor(0x00FF0000)) << "alpha 0 with other bits set is still a colour";
    // Components are clamped before packing: red 2 becomes 1 and green -1 becomes 0. Without the
    // clamp they would spill into neighbouring bytes.
    EXPECT_EQ(static_cast<uint32_t>(FeedRules::PackBgColor({2, -1, 0, 1})), 0xFFFF0000u)
        << "out of range components";
    // The top bit is set, so this value is negative as a signed number. Alpha has to be taken out
    // as an unsigned byte, 0x80 or 128, giving 128/255, about 0.502. A shift that keeps the sign
    // would yield a wrong alpha.
    const auto color = FeedRules::UnpackBgColor(static_cast<int32_t>(0x80FF0000u));
    EXPECT_FLOAT_EQ(color.R, 1);
    EXPECT_FLOAT_EQ(color.A, 128 / 255.0f);
}

TEST(FeedRules, PostsAreReadByTheirKind)
{
    EXPECT_EQ(FeedRules::KindOf(PostType::Video), FeedRules::PostKind::Media);
    EXPECT_EQ(FeedRules::KindOf(PostType::InApp), FeedRules::PostKind::Room);
    EXPECT_EQ(FeedRules::KindOf(PostType::FollowRecommendation), FeedRules::PostKind::Follow);
    // A number that belongs to no known kind gives nothing, rather than being forced into one of
    // the kinds. Callers must be ready for a post they can't show.
    EXPECT_EQ(FeedRules::KindOf(static_cast<PostType>(6)), std::nullopt);
}

TEST(FeedRules, AnEmptyFirstMediumMeansNoMediaAtAll)
{
    // The main media URL decides for the whole post. It is empty here, so the three carousel
    // entries are ignored, although each of them is a usable name.
    auto none = Post(PostType::Photo, "", {"b.webp", "c.webp", "d.webp"}, nullptr);
    EXPECT_TRUE(FeedRules::MediaOf(none.Root<fbs::feed::Post>()).empty());
    auto three = Post(PostType::Photo, "a.webp", {"b.webp", "c.webp"}, nullptr);
    // The main medium comes first and the carousel follows in its stored order. The result holds
    // string views into the post's buffer, so it can't be kept longer than the buffer.
    EXPECT_EQ(FeedRules::MediaOf(three.Root<fbs::feed::Post>()),
              (std::vector<std::string_view>{"a.webp", "b.webp", "c.webp"}));
}

// A photo without a thumbnail can stand in for its own, since its medium is already an image. A
// video's medium is a video file, so the rule returns nothing and the caller has to handle that.
// When a thumbnail is sent, the video uses it.
TEST(FeedRules, AVideoHasOnlyItsOwnThumbnail)
{
    auto video = Post(PostType::Video, "a.mp4", {}, nullptr);
    EXPECT_EQ(FeedRules::ThumbnailOf(video.Root<fbs::feed::Post>()), std::nullopt);
    auto photo = Post(PostType::Photo, "a.webp", {}, nullptr);
    EXPECT_EQ(FeedRules::ThumbnailOf(photo.Root<fbs::feed::Post>()), "a.webp");
    auto thumbed = Post(PostType::Video, "a.mp4", {}, "a.jpg");
    EXPECT_EQ(FeedRules::ThumbnailOf(thumbed.Root<fbs::feed::Post>()), "a.jpg");
}

TEST(FeedRules, APetIsShownOnlyWithItsOutfit)
{
    // The last two arguments ask for no clothes but a pet. The post then has an empty clothes list
    // and a pet that is really there, and the rule still returns null: it is the lack of clothes
    // that hides it.
    auto petOnly = Post(PostType::Photo, "a.webp", {}, nullptr, false, true);
    EXPECT_EQ(FeedRules::OutfitPetOf(petOnly.Root<fbs::feed::Post>()), nullptr);
    auto both = Post(PostType::Photo, "a.webp", {}, nullptr, true, true);
    EXPECT_NE(FeedRules::OutfitPetOf(both.Root<fbs::feed::Post>()), nullptr);
}

TEST(FeedRules, AnAbsentAnnouncementBarIsNoAnnouncement)
{
    // The rule takes a pointer because the bar is an optional table, and null is what its accessor
    // returns when the server leaves it out. The result is a complete view with neutral values, so
    // callers need no null test of their own.
    const auto none = FeedRules::BarOf(nullptr);
    EXPECT_EQ(none.LatestType, fbs::feed::announcements::AnnouncementType::None);
    // None is 3, not 0, so a zeroed or omitted type doesn't mean "no announcement". An
    // announcement without a type reads as Post, as the next test shows, which is why the rule has
    // to set None itself.
    EXPECT_EQ(static_cast<int>(none.LatestType), 3);
    EXPECT_EQ(none.LatestTitle, "");
    EXPECT_EQ(none.UnreadCount, 0);
    EXPECT_FALSE(none.HasUnseen);

    auto bar = [](int unread)
    {
        return Build<fbs::feed::announcements::AnnouncementBar>(
            [=](Builder& b)
            {
                return fbs::feed::announcements::CreateAnnouncementBarDirect(
                    b, fbs::feed::announcements::AnnouncementType::Event, "Party", unread);
            });
    };
    auto one = bar(1);
    // With a single unread announcement there is nothing to count beyond the one whose title is
    // shown, so the key without a number is used.
    EXPECT_EQ(FeedRules::BarOf(&one.Root<fbs::feed::announcements::AnnouncementBar>()).CounterKey, "see_all");
    EXPECT_TRUE(FeedRules::BarOf(&one.Root<fbs::feed::announcements::AnnouncementBar>()).HasUnseen);
    auto five = bar(5);
    const auto view = FeedRules::BarOf(&five.Root<fbs::feed::announcements::AnnouncementBar>());
    EXPECT_EQ(view.CounterKey, "plus_num_more");
    // The counter leaves out the latest announcement, which the bar already names by its title: 5
    // unread gives 5 - 1 = 4 more.
    EXPECT_EQ(view.CounterNumber, 4);
    EXPECT_EQ(view.LatestTitle, "Party");

    // The same null case reached the way real code reaches it: a timeline reply built without a
    // bar, whose accessor result goes straight into the rule.
    auto timeline = Build<GetTimelineResponse>([](Builder& b) { return CreateGetTimelineResponse(b); });
    EXPECT_EQ(FeedRules::BarOf(timeline.Root<GetTimelineResponse>().AnnouncementBar()).LatestType,
              fbs::feed::announcements::AnnouncementType::None);
}

// Times arrive as seconds after receipt, and TimesOf turns them into moments. An absent start
// reads as 0 and so means now, while an absent end means there is none. The two fields behave
// differently because the end is wrapped in a table of its own.
TEST(FeedRules, AnnouncementsWithoutTypeOrEndArePostsThatNeverEnd)
{
    auto announcement = Build<fbs::feed::announcements::Announcement>(
        [](Builder& b) { return fbs::feed::announcements::CreateAnnouncementDirect(b); });
    const auto& read = announcement.Root<fbs::feed::announcements::Announcement>();
    EXPECT_EQ(read.Type(), fbs::feed::announcements::AnnouncementType::Post);
    EXPECT_EQ(FeedRules::LabelKeyOf(read.Type()), "post");
    EXPECT_EQ(FeedRules::LabelKeyOf(fbs::feed::announcements::AnnouncementType::None), std::nullopt);
    const auto times = FeedRules::TimesOf(read, ReceivedAt);
    EXPECT_EQ(times.StartsAt, ReceivedAt);
    EXPECT_EQ(times.EndsAt, std::nullopt);
    // The end is a NullableInt holding 0. The wrapper is present even though its value is zero,
    // which a bare number couldn't express, so this announcement has an end where the one above
    // has none.
    auto ending = Build<fbs::feed::announcements::Announcement>(
        [](Builder& b)
        {
            return fbs::feed::announcements::CreateAnnouncementDirect(
                b, fbs::feed::announcements::AnnouncementType::Contest, nullptr, nullptr, nullptr, 60,
                fbs::misc::CreateNullableInt(b, 0));
        });
    const auto endingTimes =
        FeedRules::TimesOf(ending.Root<fbs::feed::announcements::Announcement>(), ReceivedAt);
    EXPECT_EQ(endingTimes.StartsAt, ReceivedAt + 60s);
    // Both times are counted from receipt, not from each other. An end of 0 is the moment of
    // arrival even though the start lies 60 seconds later, and the rule passes that on without
    // reordering or correcting it.
    EXPECT_EQ(endingTimes.EndsAt, ReceivedAt);
}

// Both replies carry no posts, so an empty list isn't what marks a banned tag. The text does: a
// non-empty one means banned, while an empty one, though present in the buffer, counts the same as
// no ban.
TEST(FeedRules, ABannedTagShowsNoPost)
{
    auto banned = Build<GetTaggedPostsResponse>(
        [](Builder& b) { return CreateGetTaggedPostsResponseDirect(b, nullptr, nullptr, "not allowed"); });
    EXPECT_TRUE(FeedRules::IsTagBanned(banned.Root<GetTaggedPostsResponse>()));
    auto empty = Build<GetTaggedPostsResponse>(
        [](Builder& b) { return CreateGetTaggedPostsResponseDirect(b, nullptr, nullptr, ""); });
    EXPECT_FALSE(FeedRules::IsTagBanned(empty.Root<GetTaggedPostsResponse>()));
}

// Being a known notification type isn't enough for a banner: likes and reposts pop up, while a
// featured post and a mention in a comment don't. A new type needs a deliberate choice here.
TEST(FeedRules, SomeNotificationsShowNoBanner)
{
    EXPECT_TRUE(FeedRules::ShowsBanner(FeedNotificationType::PostLike));
    EXPECT_TRUE(FeedRules::ShowsBanner(FeedNotificationType::Repost));
    EXPECT_FALSE(FeedRules::ShowsBanner(FeedNotificationType::PostFeatured));
    EXPECT_FALSE(FeedRules::ShowsBanner(FeedNotificationType::CommentMention));
    EXPECT_TRUE(FeedRules::IsVideo("video/mp4"));
    EXPECT_FALSE(FeedRules::IsVideo("image/webp"));
}

TEST(FeedRules, AFollowToastNeedsItsFollower)
{
    // Builds an event from three switches. Their order is toast, mutual, follower, whereas the
    // generated Create call takes follower, mutual, toast; all three switches are bools, so a
    // mix-up would compile. A missing follower is passed as a zero offset and is left out of the
    // buffer.
    auto followed = [](bool toast, bool mutual, bool withFollower)
    {
        return Build<UserFollowedEvent>(
            [=](Builder& b)
            {
                return CreateUserFollowedEvent(
                    b, withFollower ? fbs::user::CreateUserDirect(b, "bob", "Bob") : 0, mutual, toast);
            });
    };
    // Two conditions must hold together. Here the toast is wanted but nobody is named; on the next
    // line there is a follower but no toast is wanted. Either gap gives no banner. The event is a
    // temporary that lives until the end of the statement, which is enough because the result is
    // compared at once.
    EXPECT_EQ(FeedRules::BannerOf(followed(true, false, false).Root<UserFollowedEvent>()), std::nullopt);
    EXPECT_EQ(FeedRules::BannerOf(followed(false, false, true).Root<UserFollowedEvent>()), std::nullopt);
    auto friendship = followed(true, true, true);
    const auto banner = FeedRules::BannerOf(friendship.Root<UserFollowedEvent>());
    // Asserted so that the lines below don't look into an empty optional.
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->TitleKey, "new_follower");
    // Only the line of text depends on whether the follow is mutual; the title stays the same. The
    // one-way follow at the end of the test gets user_followed_you instead.
    EXPECT_EQ(banner->LineKey, "user_has_become_your_friend");
    EXPECT_EQ(banner->FollowerName, "Bob");
    auto follow = followed(true, false, true);
    EXPECT_EQ(FeedRules::BannerOf(follow.Root<UserFollowedEvent>())->LineKey, "user_followed_you");
}

// The rule hands back one of the reply's own lists, not a copy, so these comparisons are between
// pointers: the test demands the very same list, not one with equal contents. The result is valid
// only as long as the reply's buffer.
TEST(FeedRules, AnEmptySearchResultShowsTheRecentOnes)
{
    auto users = Build<SearchUsersResponse>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::user::UserStatus>> none;
            // One entry with nothing but defaults will do, since the choice depends on which list
            // is empty and not on what is in it.
            std::vector<flatbuffers::Offset<fbs::user::UserStatus>> recent{fbs::user::CreateUserStatus(b)};
            return CreateSearchUsersResponseDirect(b, &none, &recent);
        });
    EXPECT_EQ(FeedRules::ShownUsers(users.Root<SearchUsersResponse>()),
              users.Root<SearchUsersResponse>().Recent());
    auto tags = Build<SearchTagsResponse>(
        [](Builder& b)
        {
            std::vector<flatbuffers::Offset<fbs::feed::SearchTagResult>> result{
                fbs::feed::CreateSearchTagResultDirect(b, "cats", 4)};
            // The recent list isn't passed, so it is null in this reply. A result with entries is
            // returned as it is, without the recent ones being needed.
            return CreateSearchTagsResponseDirect(b, &result);
        });
    EXPECT_EQ(FeedRules::ShownTags(tags.Root<SearchTagsResponse>()),
              tags.Root<SearchTagsResponse>().Result());
}

TEST(FeedRules, TheFriendListEndsAtTheLastBytePage)
{
    EXPECT_EQ(FeedRules::NextFriendsPage(0), 1);
    // The page number is a single byte, so the one after 255 would wrap round to 0 and fetch the
    // first page again without end. Returning nothing tells the caller to stop paging.
    EXPECT_EQ(FeedRules::NextFriendsPage(255), std::nullopt);
    auto listing = Build<fbs::feed::MarketAdListing>(
        [](Builder& b) { return fbs::feed::CreateMarketAdListingDirect(b, "l-1", 0, 0, 90); });
    // A listing's expiry follows the same convention as announcements: 90 is a number of seconds
    // counted from when the reply arrived, so the caller has to remember that moment.
    EXPECT_EQ(FeedRules::ListingExpiry(listing.Root<fbs::feed::MarketAdListing>(), ReceivedAt),
              ReceivedAt + 90s);
}

} // namespace
