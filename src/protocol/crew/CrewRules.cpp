/*
 * Turns a crew flag model into its wire table, with colours as text, and classifies inventory
 * change sources.
 */
#include "protocol/crew/CrewRules.h"

#include <array>
#include <cstdio>

namespace Zenvar::Protocol
{

std::string CrewRules::ColorText(Rgb color)
{
    // Seven characters plus the terminator that snprintf writes; the returned string leaves the
    // terminator out.
    std::array<char, 8> text{};
    // Red 255, green 0, blue 10 gives "#FF000A".
    std::snprintf(text.data(), text.size(), "#%02X%02X%02X", color.R, color.G, color.B);
    return std::string(text.data(), 7);
}

flatbuffers::Offset<fbs::crew::CrewFlag> CrewRules::BuildFlag(flatbuffers::FlatBufferBuilder& builder,
                                                              const FlagModel& flag)
{
    // Braced initialisers run left to right, so the base colour is written first and sits at index
    // 0. Strings and vector must exist before the flag table is built.
    std::array<flatbuffers::Offset<flatbuffers::String>, 2> colors{
        builder.CreateString(ColorText(flag.BaseColor)), builder.CreateString(ColorText(flag.PatternColor))};
    auto patternColors = builder.CreateVector(colors.data(), colors.size());
    auto emblem = builder.CreateString(flag.Emblem);
    auto emblemColor = builder.CreateString(ColorText(flag.EmblemColor));
    return fbs::crew::CreateCrewFlag(builder, flag.Pattern, patternColors, emblem, emblemColor);
}

bool CrewRules::ReportsAdReward(fbs::networking::socket::notification::InventoryChangeSource source)
{
    using fbs::networking::socket::notification::InventoryChangeSource;
    return source == InventoryChangeSource::RewardVideo || source == InventoryChangeSource::Offerwall;
}

} // namespace Zenvar::Protocol
