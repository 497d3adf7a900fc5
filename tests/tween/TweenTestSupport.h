#pragma once

#include "core/MemberTable.h"
#include "support/EngineHarness.h"
#include "tween/FloatProvider.h"
#include "tween/MemberProvider.h"
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TweenTests
{

// A plain object with a float member reachable by name.
struct Box
{
    float value = 0;
    int count = 0;

    static const Zenvar::MemberTable<Box>& StaticMembers()
    {
        static const auto s_members =
            Zenvar::MemberTable<Box>().Field("value", &Box::value, true).Field("count", &Box::count, true);
        return s_members;
    }
};

// Reads and writes Box::value and counts the writes in Box::count.
class CountingProvider final : public Kiv::Tweening::FloatProvider<Box>
{
public:
    using FloatProvider<Box>::GetValue;
    using FloatProvider<Box>::SetValue;
    float GetValue(Box* target) const override { return target->value; }
    void SetValue(Box* target, float value) const override
    {
        target->value = value;
        ++target->count;
    }
};

inline const CountingProvider* Counting()
{
    static const CountingProvider s_provider;
    return &s_provider;
}

inline const Kiv::Tweening::FloatMemberProvider<Box>* BoxValue()
{
    return Kiv::Tweening::FloatMemberProvider<Box>::Get("value");
}

// A tween fixture on the frame-stepping harness. Frames are 250 ms so that times
// add up exactly in floats.
class TweenFixture : public ::testing::Test
{
protected:
    static constexpr int FrameMs = 250;

    TweenFixture()
    {
        Kiv::Tweening::Tween::Reset();
        // The loop's first frame measures no time; later frames take FrameMs each.
        _harness.Step(1, 0);
    }
    ~TweenFixture() override { Kiv::Tweening::Tween::Reset(); }

    void Frame(int frames = 1) { _harness.Step(frames, FrameMs); }

    // Records callbacks in the order they ran.
    Kiv::Tweening::Tween::Callback Note(std::string text)
    {
        return [this, text] { _events.push_back(text); };
    }

    Zenvar::Testing::EngineHarness _harness;
    std::vector<std::string> _events;
};

} // namespace TweenTests
