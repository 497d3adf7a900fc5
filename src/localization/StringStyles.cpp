/*
 * Turns the style markers of a text into rich-text tags. Create checks the positions that link
 * entries to ranges, ranges to styles, and styles to colours or link targets, then takes over the
 * arrays and indexes the entries by key. A caller looks up its entry once with TryGetStyleIndex
 * and passes that position to Begin and End, which append tags to the caller's string. Both go
 * through FindRange and then index the arrays without further checks, so they rely on what Create
 * has verified.
 */
#include "localization/StringStyles.h"

#include "platform/base/Exceptions.h"
#include "platform/engine/ColorUtility.h"

#include <memory>

namespace Zenvar::Localization
{

namespace
{

bool Within(int64_t first, int64_t count, size_t size)
{
    // The sum is taken in 64 bits, so two large 32-bit values cannot overflow and slip under the
    // size. An empty run may start right at the end of the table.
    return first >= 0 && count >= 0 && first + count <= static_cast<int64_t>(size);
}

} // namespace

std::shared_ptr<StringStyles> StringStyles::Create(std::vector<Entry> entries, std::vector<Range> ranges,
                                                   std::vector<Style> styles,
                                                   std::vector<Engine::Color> colorValues,
                                                   std::vector<std::string> stringValues)
{
    for (const Entry& e : entries)
    {
        if (!Within(e.RangeIndex, e.RangeCount, ranges.size()))
            throw ArgumentOutOfRangeException("Localization: style entry '" + e.Id +
                                              "' names ranges outside the table");
    }
    for (const Range& r : ranges)
    {
        // A negative StyleIndex marks a range without styles; its count is not checked because
        // FindRange never hands such a range out.
        if (r.StyleIndex >= 0 && !Within(r.StyleIndex, r.StyleCount, styles.size()))
            throw ArgumentOutOfRangeException("Localization: a style range names styles outside the table");
    }
    for (const Style& s : styles)
    {
        // Only colours and links use Value as a position. A size is written out as the number
        // itself, and bold and italic ignore it.
        if (s.Type == StyleType::Color && !Within(s.Value, 1, colorValues.size()))
            throw ArgumentOutOfRangeException(
                "Localization: a colour style names a colour outside the table");
        if (s.Type == StyleType::Link && !Within(s.Value, 1, stringValues.size()))
            throw ArgumentOutOfRangeException("Localization: a link style names a target outside the table");
    }
    auto table = std::make_shared<StringStyles>();
    table->_entries = std::move(entries);
    table->_ranges = std::move(ranges);
    table->_styles = std::move(styles);
    table->_colorValues = std::move(colorValues);
    table->_stringValues = std::move(stringValues);
    // Must follow the moves above, since it builds the key map from _entries.
    table->Enable();
    return table;
}

// Maps each key to its position in _entries. If a key occurs twice, the later entry wins.
void StringStyles::Enable()
{
    _entriesById.clear();
    for (size_t i = 0; i < _entries.size(); ++i)
        _entriesById[_entries[i].Id] = static_cast<int32_t>(i);
}

std::optional<int32_t> StringStyles::TryGetStyleIndex(std::string_view key) const
{
    auto it = _entriesById.find(std::string(key));
    if (it == _entriesById.end())
        return std::nullopt;
    return it->second;
}

// Gives null for anything that has no tags to write, so Begin and End simply append nothing. The
// pointer refers into _ranges and is not owned by the caller.
const StringStyles::Range* StringStyles::FindRange(int32_t entryIndex, int32_t rangeIndex) const
{
    if (entryIndex < 0 || rangeIndex < 0 || static_cast<size_t>(entryIndex) >= _entries.size())
        return nullptr;
    const Entry& entry = _entries[static_cast<size_t>(entryIndex)];
    // A marker beyond the key's ranges has no tags rather than reading another key's.
    if (rangeIndex >= entry.RangeCount)
        return nullptr;
    // rangeIndex counts within the key's own ranges: for an entry with RangeIndex 4 and RangeCount
    // 2, rangeIndex 1 reads _ranges[5] and 2 has been refused above.
    const Range& range = _ranges[static_cast<size_t>(entry.RangeIndex + rangeIndex)];
    return range.StyleIndex < 0 ? nullptr : &range;
}

void StringStyles::Begin(int32_t entryIndex, int32_t rangeIndex, std::string& builder) const
{
    const Range* range = FindRange(entryIndex, rangeIndex);
    if (!range)
        return;
    // A run of Size 20 and Bold appends <size=20><b> to whatever the builder already holds.
    for (int32_t i = 0; i < range->StyleCount; ++i)
    {
        const Style& style = _styles[static_cast<size_t>(range->StyleIndex + i)];
        switch (style.Type)
        {
        case StyleType::Size:
            builder += "<size=";
            builder += std::to_string(style.Value);
            builder += '>';
            break;
        case StyleType::Italic:
            builder += "<i>";
            break;
        case StyleType::Bold:
            builder += "<b>";
            break;
        case StyleType::Color:
            builder += "<color=#";
            builder += Engine::ColorUtility::ToHtmlStringRGBA(_colorValues[static_cast<size_t>(style.Value)]);
            builder += '>';
            break;
        case StyleType::Link:
            builder += "<link=\"";
            builder += _stringValues[static_cast<size_t>(style.Value)];
            builder += "\">";
            break;
        }
    }
}

// Closing tags carry no values, so only the style types are read. It needs the same entry and
// range numbers as the matching Begin, or the tags will not pair up.
void StringStyles::End(int32_t entryIndex, int32_t rangeIndex, std::string& builder) const
{
    const Range* range = FindRange(entryIndex, rangeIndex);
    if (!range)
        return;
    for (int32_t i = 0; i < range->StyleCount; ++i)
    {
        switch (_styles[static_cast<size_t>(range->StyleIndex + i)].Type)
        {
        case StyleType::Size:
            builder += "</size>";
            break;
        case StyleType::Italic:
            builder += "</i>";
            break;
        case StyleType::Bold:
            builder += "</b>";
            break;
        case StyleType::Color:
            builder += "</color>";
            break;
        case StyleType::Link:
            builder += "</link>";
            break;
        }
    }
}

} // namespace Zenvar::Localization
