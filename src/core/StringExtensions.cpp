/*
 * Wraps text in the renderer's rich-text tags and holds helpers that collapse whitespace,
 * title-case text and read sizes. Title casing takes two passes: a Unicode one that follows the
 * current culture, then a regex one that lower-cases a few short words. The regexes are
 * function-local statics, built on first use and shared by later calls; the methods keep no other
 * state.
 */
#include "core/StringExtensions.h"

#include "core/CultureInfo.h"
#include "core/Regex.h"
#include "core/Utf16.h"
#include "platform/engine/ColorUtility.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace Zenvar
{

namespace
{

// Letters without case (U_OTHER_LETTER) count too, so they start a word like the rest; a combining
// mark can only continue one.
bool IsLetterCategory(int8_t type)
{
    return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
           type == U_MODIFIER_LETTER || type == U_OTHER_LETTER;
}

// Spaces, controls, formats, punctuation and symbols end a word; marks, digits and
// the like belong to it.
bool IsWordSeparator(int8_t type)
{
    switch (type)
    {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
        return true;
    default:
        return false;
    }
}

// Works on code points and copies what lies between words as it is. "hello wORLD" gives "Hello
// World", "foo_bar" gives "Foo_Bar" because the underscore separates, and "a1b" gives "A1b"
// because a digit does not.
std::string CultureTitleCase(std::string_view s)
{
    icu::Locale locale(CultureInfo::IcuLocaleId().c_str());
    std::string language = locale.getLanguage();
    bool turkic = language == "tr" || language == "az";

    std::u32string cps;
    for (size_t i = 0; i < s.size();)
        cps.push_back(Utf16::Decode(s, i));

    std::string out;
    out.reserve(s.size());
    auto appendLower = [&](size_t from, size_t to)
    {
        icu::UnicodeString segment;
        for (size_t k = from; k < to; ++k)
            segment.append(static_cast<UChar32>(cps[k]));
        // Lower-cased as one string, since ICU's mapping can depend on neighbouring letters and
        // change the length.
        segment.toLower(locale);
        segment.toUTF8String(out);
    };
    size_t i = 0;
    while (i < cps.size())
    {
        int8_t type = u_charType(static_cast<UChar32>(cps[i]));
        if (!IsLetterCategory(type))
        {
            Utf16::AppendUtf8(out, cps[i++]);
            continue;
        }
        // The word's first letter in title case.
        char32_t first = cps[i];
        // u_totitle takes no locale and would give a plain I, so the dotted capital of Turkish and
        // Azerbaijani is chosen by hand.
        Utf16::AppendUtf8(out, turkic && first == U'i' ? U'\u0130' : static_cast<char32_t>(u_totitle(first)));
        ++i;
        // The rest of the word lower-cased, unless it has no lower-case letter at all
        // (an acronym such as "USA" keeps its capitals).
        size_t start = i;
        // The first letter counts as well: "aBC" becomes "Abc", while "ABC" is left alone.
        bool hasLower = type == U_LOWERCASE_LETTER;
        while (i < cps.size())
        {
            int8_t t = u_charType(static_cast<UChar32>(cps[i]));
            if (IsLetterCategory(t))
            {
                hasLower = hasLower || t == U_LOWERCASE_LETTER;
                ++i;
            }
            else if (cps[i] == U'\'' || !IsWordSeparator(t))
            {
                // An apostrophe is punctuation but is let through, so "don't" becomes "Don't" and
                // not "Don'T".
                ++i;
            }
            else
            {
                break;
            }
        }
        if (hasLower)
            appendLower(start, i);
        else
            for (size_t k = start; k < i; ++k)
                Utf16::AppendUtf8(out, cps[k]);
    }
    return out;
}

} // namespace

const Regex& StringExtensions::TitleCaseRegex()
{
    static const Regex regex{std::string(TitleCaseRegexPattern)};
    return regex;
}

const Regex& StringExtensions::ParseSizeInBytesRegex()
{
    static const Regex regex{std::string(ParseSizeInBytesRegexPattern), RegexOptions::IgnoreCase};
    return regex;
}

std::string StringExtensions::Boldened(std::string_view s)
{
    // The text is an argument and not part of the format string, so braces in it come out
    // unchanged and wrapped text can be wrapped again.
    return fmt::format("<b>{}</b>", s);
}

std::string StringExtensions::Italicized(std::string_view s)
{
    return fmt::format("<i>{}</i>", s);
}

std::string StringExtensions::Sized(std::string_view s, int fontSize)
{
    return fmt::format("<size={0}>{1}</size>", fontSize, s);
}

std::string StringExtensions::WithLineHeight(std::string_view s, int lineHeight)
{
    return fmt::format("<line-height={0}px>{1}", lineHeight, s);
}

std::string StringExtensions::Colored(std::string_view s, const Engine::Color& color)
{
    return fmt::format("<color=#{}>{}</color>", Engine::ColorUtility::ToHtmlStringRGBA(color), s);
}

std::string StringExtensions::Link(std::string_view s, std::optional<std::string_view> id)
{
    // An id that is given but empty is still used; only nullopt falls back to the text.
    return fmt::format("<link={}>{}</link>", id ? *id : s, s);
}

std::string StringExtensions::WithGradient(std::string_view s, TextGradient gradient)
{
    return fmt::format("<gradient=\"{}\">{}</gradient>", Enums::ToString(gradient), s);
}

std::string StringExtensions::WithCollapsedWhitespace(std::string_view s)
{
    static const Regex whitespace{R"(\s+)"};
    return whitespace.Replace(s, " ");
}

std::string StringExtensions::ToTitleCase(std::string_view s)
{
    // "salt and pepper" first becomes "Salt And Pepper", then "Salt and Pepper". The casing must
    // come first because the pattern is case-sensitive and finds only the capitalised forms; its
    // look-ahead spares a match at the very start, so "the end" becomes "The End".
    std::string titled = CultureTitleCase(s);
    return TitleCaseRegex().Replace(titled,
                                    [](const RegexMatch& m)
                                    {
                                        std::string lower = m.Value();
                                        for (char& c : lower)
                                            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                                        return lower;
                                    });
}

std::optional<int64_t> StringExtensions::TryParseSizeInBytes(std::string_view input)
{
    RegexMatch m = ParseSizeInBytesRegex().Match(input);
    if (!m.Success())
        return std::nullopt;
    const std::string& text = m.Group("value").Value;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole group must be read, and a number too large for a double fails here even when it
    // has no unit.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    std::string unit = m.Group("unit").Value;
    for (char& c : unit)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    double bytes;
    // The unit group is optional, so "12 kb" still matches, with value 12 and no unit, and ends in
    // the last branch.
    if (unit == "MB")
        bytes = value * 1024 * 1024;
    else if (unit == "GB")
        bytes = value * 1024 * 1024 * 1024;
    else
        return int64_t{0};
    // Truncated toward zero; a product beyond the 64-bit range is not a size.
    if (!(bytes < 9223372036854775808.0))
        return std::nullopt;
    // "1.5 GB" gives 1610612736; "0.3 MB" comes to 314572.8 and gives 314572. The pattern takes no
    // sign, so there is no lower bound to test.
    return static_cast<int64_t>(bytes);
}

} // namespace Zenvar
