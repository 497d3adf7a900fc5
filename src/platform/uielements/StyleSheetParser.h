#pragma once

#include "platform/uielements/StyleSheet.h"

#include <optional>
#include <string_view>

namespace Zenvar::UIElements
{

// The style-sheet language's reader: selectors, declarations, @import, values.
class StyleSheetParser
{
public:
    // Deepest @import chain followed; deeper (or circular) imports are reported.
    static constexpr int MaxImportDepth = 8;
    // Nesting limit of var() fallbacks and functions inside a value.
    static constexpr int MaxValueNesting = 8;

    static void Parse(StyleSheet& sheet, std::string_view text, const StyleSheetLoader& loader);

    // Reads the value part of a declaration; nothing when it is malformed.
    static std::optional<StyleValues> ParseValues(std::string_view text);
    // Reads a selector list; nothing when any selector is malformed.
    static std::optional<std::vector<StyleComplexSelector>> ParseSelectors(std::string_view text);
    // Reads a colour (#hex, rgb(), rgba(), a name).
    static std::optional<Engine::Color> ParseColor(std::string_view text);
};

} // namespace Zenvar::UIElements
