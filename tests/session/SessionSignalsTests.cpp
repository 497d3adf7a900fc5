// Signal records: their computed helpers, and that the records keep the tables they
// carry alive and shared.

#include "session/SessionSignals.h"

#include "protocol/generated/fbs.feed.core_generated.h"
#include "protocol/generated/fbs.inbox_generated.h"

#include <gtest/gtest.h>

namespace
{

using namespace Zenvar;
using namespace Zenvar::Signals;

// A finished buffer whose root table is held through an aliasing pointer, as a
// raiser holds a table of a received frame.
template <class TTable, class TMake> std::shared_ptr<const TTable> Hold(TMake make)
{
    // The builder's memory ends with this function, so the finished bytes are copied into a
    // vector. The returned pointer owns that vector while pointing at the table inside it.
    flatbuffers::FlatBufferBuilder b;
    b.Finish(make(b));
    auto bytes = std::make_shared<std::vector<uint8_t>>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    return std::shared_ptr<const TTable>(bytes, flatbuffers::GetRoot<TTable>(bytes->data()));
}

TEST(SessionSignals, RoomIsFullAtAndBeyondItsMaximum)
{
    struct Case
    {
        int32_t count, max;
        bool full;
    };
    // Full means the count has reached the maximum: 9 of 10 is not full, 10 and 11 of 10 are. A
    // maximum of 0 is no special case, so 0 of 0 is full.
    for (const auto& c : {Case{0, 10, false}, Case{9, 10, false}, Case{10, 10, true}, Case{11, 10, true},
                          Case{0, 0, true}})
    {
        RoomCountsChanged counts;
        counts.AvatarCount = c.count;
        counts.MaxAvatarCount = c.max;
        EXPECT_EQ(counts.IsFull(), c.full) << c.count << " of " << c.max;
    }
}

TEST(SessionSignals, UserUpdatedHelpersReadTheirOwnFlagsOnly)
{
    struct Case
    {
        uint32_t properties;
        bool lastActive, outfit, speaker, mute, deafen;
    };
    // Properties is a set of bits. 8 | 16 is 24 and turns on outfit and speaker together, 4 is
    // last active alone, and 32 | 8192 is 8224 for mute and deafen. All five helpers are checked
    // each time, so a helper reading a foreign bit shows up.
    for (const auto& c : {Case{8 | 16, false, true, true, false, false}, Case{4, true, false, false, false, false},
                          Case{32 | 8192, false, false, false, true, true},
                          // Crew rank and crew change none of the helpers.
                          Case{2048 | 4096, false, false, false, false, false}})
    {
        UserUpdated update;
        update.Properties = c.properties;
        EXPECT_EQ(update.LastActiveChanged(), c.lastActive) << c.properties;
        EXPECT_EQ(update.OutfitChanged(), c.outfit) << c.properties;
        EXPECT_EQ(update.SpeakerChanged(), c.speaker) << c.properties;
        EXPECT_EQ(update.MuteChanged(), c.mute) << c.properties;
        EXPECT_EQ(update.DeafenChanged(), c.deafen) << c.properties;
    }
}

struct TradeListener
{
    // Stores a copy of the record, and the copy shares ownership of the table.
    void OnTrade(const TradeUpdated& s) { kept.push_back(s); }
    std::vector<TradeUpdated> kept;
};

TEST(SessionSignals, ValueRecordKeepsItsTableAfterTheRaiserLetsGo)
{
    TradeListener listener;
    // The delegate refers to the listener object, which is declared first and stays alive until
    // after the removal.
    SignalDelegate<TradeUpdated> handler(&listener, &TradeListener::OnTrade);
    Signal<TradeUpdated>::AddListener(handler);
    {
        auto trade = Hold<fbs::inbox::Trade>([](flatbuffers::FlatBufferBuilder& b)
                                             { return fbs::inbox::CreateTradeDirect(b, "ann", "bob"); });
        // The pointer is moved into a temporary record that is gone after this statement, so the
        // listener's copy is then what keeps the table alive.
        Signal<TradeUpdated>::Dispatch(TradeUpdated(std::move(trade)));
    }
    Signal<TradeUpdated>::RemoveListener(handler);
    ASSERT_EQ(listener.kept.size(), 1u);
    ASSERT_NE(listener.kept[0].Trade, nullptr);
    EXPECT_EQ(listener.kept[0].Trade->TraderOneId()->str(), "ann");
    EXPECT_EQ(listener.kept[0].Trade->TraderTwoId()->str(), "bob");
}

struct PostListener
{
    // Keeps only the address, which stays valid as long as the dispatched record does.
    void OnPost(const PostUpdated& s) { seen.push_back(&s); }
    std::vector<const PostUpdated*> seen;
};

TEST(SessionSignals, SharedRecordReachesEveryListenerAsOneObject)
{
    // Checked while compiling: if either record changed its kind, this test would no longer build.
    static_assert(!std::is_copy_constructible_v<PostUpdated>, "a shared record is never copied into a listener");
    static_assert(std::is_copy_constructible_v<TradeUpdated>, "a value record is copied into each listener");

    PostListener a, b;
    SignalDelegate<PostUpdated> ha(&a, &PostListener::OnPost), hb(&b, &PostListener::OnPost);
    Signal<PostUpdated>::AddListener(ha);
    Signal<PostUpdated>::AddListener(hb);
    // A named local and not a temporary, because its address is compared after the dispatch has
    // returned.
    const PostUpdated record(Hold<fbs::feed::Post>([](flatbuffers::FlatBufferBuilder& fb)
                                                    { return fbs::feed::CreatePostDirect(fb, "p1"); }));
    Signal<PostUpdated>::Dispatch(record);
    Signal<PostUpdated>::RemoveListener(ha);
    Signal<PostUpdated>::RemoveListener(hb);
    ASSERT_EQ(a.seen.size(), 1u);
    ASSERT_EQ(b.seen.size(), 1u);
    // Equal addresses in both listeners show that the record itself was passed on, not a copy.
    EXPECT_EQ(a.seen[0], &record);
    EXPECT_EQ(b.seen[0], &record);
    EXPECT_EQ(record.Post()->Id()->str(), "p1");
}

} // namespace
