#pragma once

#include "platform/engine/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zenvar::Localization
{

enum class StyleType : int32_t
{
    Size = 0,
    Italic = 1,
    Bold = 2,
    Color = 3,
    Link = 4,
};

// The text styles of the database, shared by all languages and found by text key.
// A key has a list of ranges; a text's style markers name them by number (1 = the
// key's first range), and each range is a run of styles turned into rich-text tags.
class StringStyles
{
public:
    struct Entry
    {
        std::string Id;
        int32_t RangeIndex = 0;
        int32_t RangeCount = 0;
    };
    struct Range
    {
        // Negative for a range without styles.
        int32_t StyleIndex = -1;
        int32_t StyleCount = 0;
    };
    struct Style
    {
        StyleType Type = StyleType::Size;
        // The size, a position in the colour values or in the string values.
        int32_t Value = 0;
    };

    // The import step's factory. Positions that lie outside the arrays fail here
    // with an argument error, so that rendering never reads beyond them.
    static std::shared_ptr<StringStyles> Create(std::vector<Entry> entries, std::vector<Range> ranges,
                                                std::vector<Style> styles,
                                                std::vector<Engine::Color> colorValues,
                                                std::vector<std::string> stringValues);

    // The key's position in the entries.
    std::optional<int32_t> TryGetStyleIndex(std::string_view key) const;

    // The opening and closing tags of range `rangeIndex` (0-based) of entry
    // `entryIndex`; nothing for a negative index or a range without styles. Both
    // write the styles in the same order.
    void Begin(int32_t entryIndex, int32_t rangeIndex, std::string& builder) const;
    void End(int32_t entryIndex, int32_t rangeIndex, std::string& builder) const;

    const std::vector<Entry>& Entries() const { return _entries; }

private:
    const Range* FindRange(int32_t entryIndex, int32_t rangeIndex) const;
    void Enable();

    std::vector<Entry> _entries;
    std::vector<Range> _ranges;
    std::vector<Style> _styles;
    std::vector<Engine::Color> _colorValues;
    std::vector<std::string> _stringValues;
    std::unordered_map<std::string, int32_t> _entriesById;
};

// The style entry of one text, passed with every rendering.
struct LocalizedStyle
{
    const StringStyles* Styles = nullptr;
    // The text's entry in the style table; -1 for none.
    int32_t Entry = -1;
};

} // namespace Zenvar::Localization
