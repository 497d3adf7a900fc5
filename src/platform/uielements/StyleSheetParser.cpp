/*
 * Turns style sheet text into a StyleSheet's rules, imports and error list, and holds the sheet's
 * run-time lookup and edit methods. The main parser strips comments, then walks the text from
 * front to back, cutting out at-rules and rule blocks. Selector text goes to ParseSelectors, and
 * declaration values go through ParseValues to a ValueReader that produces tokens. These smaller
 * parsers report failure by returning nothing; the main parser turns that into a message with a
 * line number and moves on. Nested imports share per-thread state, so a sheet parsed inside a
 * loader call can be checked for loops and depth.
 */
#include "platform/uielements/StyleSheetParser.h"

#include "platform/base/Exceptions.h"
#include "platform/engine/ColorUtility.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace Zenvar::UIElements
{

namespace
{

// A digit is not accepted here but is in IsIdentChar, so "2x" cannot start a name while "x2" can.
// A leading '-' is accepted, which custom properties such as "--gap" need.
bool IsIdentStart(char c)
{
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so non-ASCII names pass through
    // whole. The cast is needed because plain char may be signed, and such bytes would then
    // compare as negative.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The result is a view into the caller's text and must not outlive it. Text made of spaces alone
// gives an empty view.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters and leaves other bytes as they are, so UTF-8 sequences stay intact and the
// result does not depend on the locale.
std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return out;
}

// Removes comments, keeping line breaks so that line numbers stay right.
std::string StripComments(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    char quote = 0;
    while (i < text.size())
    {
        char c = text[i];
        if (quote)
        {
            out += c;
            if (c == '\\' && i + 1 < text.size())
            {
                out += text[++i];
            }
            else if (c == quote)
            {
                quote = 0;
            }
            ++i;
            continue;
        }
        if (c == '"' || c == '\'')
        {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            size_t end = text.find("*/", i + 2);
            // A comment that is not closed runs to the end of the text.
            size_t stop = end == std::string_view::npos ? text.size() : end + 2;
            for (size_t k = i; k < stop; ++k)
                if (text[k] == '\n')
                    out += '\n';
            out += ' ';
            i = stop;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Built on first use and then shared. The keys are lower case, so callers pass the name through
// Lower first.
const std::unordered_map<std::string, Engine::Color>& NamedColors()
{
    static const std::unordered_map<std::string, Engine::Color> colors = {
        {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 128 / 255.0f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"aqua", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"fuchsia", {1, 0, 1, 1}},
        {"gray", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
        {"grey", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
        {"orange", {1, 165 / 255.0f, 0, 1}},
        {"purple", {128 / 255.0f, 0, 128 / 255.0f, 1}},
        {"transparent", {0, 0, 0, 0}},
    };
    return colors;
}

// Expects the digits without the leading '#', which both callers remove.
std::optional<Engine::Color> ParseHex(std::string_view hex)
{
    auto bytes = Engine::ColorUtility::TryParseHexDigits(hex);
    if (!bytes)
        return std::nullopt;
    return bytes->ToColor();
}

// Accepts the text when all of it is one finite number, so "1.2.3" and "5x" give nothing.
std::optional<float> ParseFloat(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    float v = 0;
    const char* begin = s.data();
    // std::from_chars does not accept a leading '+', so it is stepped over here.
    if (*begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // The finite check matters because std::from_chars also reads words such as "inf" and "nan".
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Reads tokens of a value; `pos` advances. Stops at end, ')' or an error.
class ValueReader
{
public:
    explicit ValueReader(std::string_view text) : _text(text) {}

    // ReadList also stops at a ')' without consuming it. At the top level no function is open, so
    // leftover text here means a stray ')' and the whole value is refused.
    std::optional<StyleValues> ReadAll()
    {
        auto values = ReadList(0);
        if (!values)
            return std::nullopt;
        SkipSpace();
        if (_pos != _text.size())
            return std::nullopt;
        return values;
    }

private:
    // An empty list is a valid result here; ParseValues is where an empty value is refused. The
    // depth grows by one for each var() fallback inside another, which bounds the recursion
    // through ReadToken and ReadFunction.
    std::optional<StyleValues> ReadList(int depth)
    {
        if (depth > StyleSheetParser::MaxValueNesting)
            return std::nullopt;
        StyleValues out;
        while (true)
        {
            SkipSpace();
            if (_pos >= _text.size() || _text[_pos] == ')')
                return out;
            auto token = ReadToken(depth);
            if (!token)
                return std::nullopt;
            out.push_back(std::move(*token));
        }
    }

    void SkipSpace()
    {
        while (_pos < _text.size() && IsSpace(_text[_pos]))
            ++_pos;
    }

    std::string_view ReadIdent()
    {
        size_t start = _pos;
        while (_pos < _text.size() && IsIdentChar(_text[_pos]))
            ++_pos;
        return _text.substr(start, _pos - start);
    }

    // Called with the position on the opening quote. A backslash is dropped and the character
    // after it is kept as it stands. A line break inside the string, or a missing closing quote,
    // fails the whole value.
    std::optional<std::string> ReadString()
    {
        char quote = _text[_pos++];
        std::string out;
        while (_pos < _text.size() && _text[_pos] != quote)
        {
            if (_text[_pos] == '\\' && _pos + 1 < _text.size())
                ++_pos;
            if (_text[_pos] == '\n')
                return std::nullopt;
            out += _text[_pos++];
        }
        if (_pos >= _text.size())
            return std::nullopt;
        ++_pos;
        return out;
    }

    // The argument text of a function up to its matching ')'.
    std::optional<std::string_view> ReadArguments()
    {
        size_t start = _pos;
        // Starts at one because ReadToken has already consumed the opening '('. For "var(--a,
        // rgb(1,2,3))" the inner pair raises the depth to two and back, so the result is "--a,
        // rgb(1,2,3)". Parentheses inside quotes are not counted.
        int depth = 1;
        char quote = 0;
        while (_pos < _text.size())
        {
            char c = _text[_pos];
            if (quote)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
            {
                auto args = _text.substr(start, _pos - start);
                ++_pos;
                return args;
            }
            ++_pos;
        }
        return std::nullopt;
    }

    // Called on a character that is not a space. The order of the tests matters: '-' can begin
    // both a number and a name, so the number test comes first and claims it when a digit or '.'
    // follows. "-5px" is thus a dimension and "--gap" a name.
    std::optional<StyleToken> ReadToken(int depth)
    {
        char c = _text[_pos];
        if (c == ',')
        {
            ++_pos;
            StyleToken t;
            t.type = StyleTokenType::Comma;
            return t;
        }
        if (c == '"' || c == '\'')
        {
            auto s = ReadString();
            if (!s)
                return std::nullopt;
            return StyleToken::String(std::move(*s));
        }
        if (c == '#')
        {
            ++_pos;
            size_t start = _pos;
            while (_pos < _text.size() && IsIdentChar(_text[_pos]))
                ++_pos;
            auto color = ParseHex(_text.substr(start, _pos - start));
            if (!color)
                return std::nullopt;
            return StyleToken::FromColor(*color);
        }
        if ((c >= '0' && c <= '9') || c == '.' || ((c == '-' || c == '+') && _pos + 1 < _text.size() &&
                                                   ((_text[_pos + 1] >= '0' && _text[_pos + 1] <= '9') ||
                                                    _text[_pos + 1] == '.')))
        {
            size_t start = _pos++;
            while (_pos < _text.size() && ((_text[_pos] >= '0' && _text[_pos] <= '9') || _text[_pos] == '.'))
                ++_pos;
            auto number = ParseFloat(_text.substr(start, _pos - start));
            if (!number)
                return std::nullopt;
            if (_pos < _text.size() && _text[_pos] == '%')
            {
                ++_pos;
                return StyleToken::Dimension(*number, DimensionUnit::Percent);
            }
            // The unit must follow the digits directly. The scan above takes digits and dots, so
            // in "1e3" the number is 1 and "e3" is read as a unit, which the table does not hold,
            // and the value fails.
            auto unit = Lower(ReadIdent());
            if (unit.empty())
                return StyleToken::Number(*number);
            static const std::pair<const char*, DimensionUnit> units[] = {
                {"px", DimensionUnit::Pixel},   {"deg", DimensionUnit::Degree},  {"rad", DimensionUnit::Radian},
                {"turn", DimensionUnit::Turn},  {"s", DimensionUnit::Second},    {"ms", DimensionUnit::Millisecond},
            };
            for (auto& [name, u] : units)
                if (unit == name)
                    return StyleToken::Dimension(*number, u);
            return std::nullopt;
        }
        if (IsIdentStart(c))
        {
            std::string ident(ReadIdent());
            if (ident.empty())
                return std::nullopt;
            // The '(' must touch the name. With a space between them the name becomes a keyword,
            // and the lone '(' then fails as a token.
            if (_pos < _text.size() && _text[_pos] == '(')
            {
                ++_pos;
                return ReadFunction(Lower(ident), depth);
            }
            auto lower = Lower(ident);
            // A colour name becomes a colour token wherever it appears in a value, so later stages
            // do not see "red" as a keyword.
            auto named = NamedColors().find(lower);
            if (named != NamedColors().end())
                return StyleToken::FromColor(named->second);
            // Custom property names keep their case; keywords do not.
            return StyleToken::Keyword(ident.rfind("--", 0) == 0 ? ident : lower);
        }
        // Characters that begin no token, such as '!' or '/', fail the whole value, not just this
        // token.
        return std::nullopt;
    }

    // Cuts out the complete argument text first, so the position is already past the closing ')'
    // when the arguments are examined. An unknown function name fails the whole value.
    std::optional<StyleToken> ReadFunction(const std::string& name, int depth)
    {
        auto args = ReadArguments();
        if (!args)
            return std::nullopt;
        if (name == "url" || name == "resource")
        {
            auto inner = Trim(*args);
            std::string path;
            if (!inner.empty() && (inner.front() == '"' || inner.front() == '\''))
            {
                if (inner.size() < 2 || inner.back() != inner.front())
                    return std::nullopt;
                path = std::string(inner.substr(1, inner.size() - 2));
            }
            else
                path = std::string(inner);
            StyleToken t;
            t.type = StyleTokenType::Url;
            t.text = std::move(path);
            t.isResource = name == "resource";
            return t;
        }
        if (name == "rgb" || name == "rgba")
        {
            // The call is put together again so that the rules for colour arguments stay in
            // ParseColor alone. Those arguments must be plain numbers, so a var() inside rgb() is
            // refused here.
            auto color = StyleSheetParser::ParseColor(name + "(" + std::string(*args) + ")");
            if (!color)
                return std::nullopt;
            return StyleToken::FromColor(*color);
        }
        if (name == "var")
        {
            auto inner = Trim(*args);
            // The first comma ends the variable name and later ones belong to the fallback:
            // "var(--a, 1, 2)" has the fallback 1, comma, 2. Without a comma the find result is
            // npos and substr takes the whole text as the name.
            size_t comma = inner.find(',');
            auto varName = Trim(inner.substr(0, comma));
            // The name needs "--" and at least one more character.
            if (varName.size() < 3 || varName.substr(0, 2) != "--")
                return std::nullopt;
            for (char ch : varName)
                if (!IsIdentChar(ch))
                    return std::nullopt;
            StyleToken t;
            t.type = StyleTokenType::Variable;
            t.text = std::string(varName);
            if (comma != std::string_view::npos)
            {
                // A separate reader handles the fallback text, so the depth has to be handed on;
                // starting again at zero would defeat the nesting limit.
                ValueReader fallback(inner.substr(comma + 1));
                auto values = fallback.ReadList(depth + 1);
                if (!values)
                    return std::nullopt;
                fallback.SkipSpace();
                if (fallback._pos != fallback._text.size())
                    return std::nullopt;
                t.fallback = std::move(*values);
            }
            return t;
        }
        return std::nullopt;
    }

    std::string_view _text;
    size_t _pos = 0;
};

// Expects a lower-case name and gives nothing for an unknown one, which makes ParseComplex refuse
// the selector.
std::optional<StyleSelectorPart> PseudoPart(const std::string& name)
{
    static const std::pair<const char*, PseudoStates> states[] = {
        {"hover", PseudoStates::Hover},     {"active", PseudoStates::Active},     {"checked", PseudoStates::Checked},
        {"disabled", PseudoStates::Disabled}, {"focus", PseudoStates::Focus},    {"root", PseudoStates::Root},
    };
    StyleSelectorPart part;
    part.type = StyleSelectorType::PseudoClass;
    part.value = name;
    if (name == "enabled")
    {
        part.states = PseudoStates::Disabled;
        part.negated = true;
        return part;
    }
    for (auto& [n, s] : states)
        if (name == n)
        {
            part.states = s;
            return part;
        }
    return std::nullopt;
}

// Reads compound selectors from left to right and stores with each how it relates to the one
// before it. For "Panel > Button.primary" the first holds Panel with None, the second holds Button
// and primary with Child. The pending relationship returns to None after each compound, and the
// first compound keeps None.
std::optional<StyleComplexSelector> ParseComplex(std::string_view text)
{
    StyleComplexSelector complex;
    complex.text = std::string(Trim(text));
    size_t pos = 0;
    auto relationship = StyleSelectorRelationship::None;
    int ids = 0, classes = 0, types = 0;
    while (true)
    {
        bool sawSpace = false;
        while (pos < text.size() && IsSpace(text[pos]))
        {
            ++pos;
            sawSpace = true;
        }
        if (pos >= text.size())
            break;
        if (text[pos] == '>')
        {
            // Refuses a '>' with nothing on its left and two in a row.
            if (complex.selectors.empty() || relationship == StyleSelectorRelationship::Child)
                return std::nullopt;
            relationship = StyleSelectorRelationship::Child;
            ++pos;
            continue;
        }
        if (!complex.selectors.empty() && relationship == StyleSelectorRelationship::None)
        {
            if (!sawSpace)
                return std::nullopt;
            // Two compounds with just space between them are ancestor and descendant. In "a > b"
            // the relationship is already Child by now, so the spaces around '>' do not change it.
            relationship = StyleSelectorRelationship::Descendant;
        }
        StyleSelector compound;
        compound.previousRelationship = relationship;
        while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '>')
        {
            StyleSelectorPart part;
            char c = text[pos];
            if (c == '*')
            {
                part.type = StyleSelectorType::Wildcard;
                ++pos;
            }
            else if (c == '.' || c == '#' || c == ':')
            {
                ++pos;
                size_t start = pos;
                while (pos < text.size() && IsIdentChar(text[pos]))
                    ++pos;
                std::string ident(text.substr(start, pos - start));
                if (ident.empty())
                    return std::nullopt;
                if (c == '.')
                {
                    part.type = StyleSelectorType::Class;
                    ++classes;
                }
                else if (c == '#')
                {
                    part.type = StyleSelectorType::Name;
                    ++ids;
                }
                else
                {
                    // State names ignore case, while type, class and element names keep theirs.
                    auto pseudo = PseudoPart(Lower(ident));
                    if (!pseudo)
                        return std::nullopt;
                    ++classes;
                    compound.parts.push_back(*pseudo);
                    // The part from PseudoPart is complete and already stored; going on would also
                    // add the blank local part.
                    continue;
                }
                part.value = std::move(ident);
            }
            else if (IsIdentStart(c))
            {
                size_t start = pos;
                while (pos < text.size() && IsIdentChar(text[pos]))
                    ++pos;
                part.type = StyleSelectorType::Type;
                part.value = std::string(text.substr(start, pos - start));
                ++types;
            }
            else
                return std::nullopt;
            compound.parts.push_back(std::move(part));
        }
        if (compound.parts.empty())
            return std::nullopt;
        complex.selectors.push_back(std::move(compound));
        relationship = StyleSelectorRelationship::None;
    }
    // A relationship still pending here means the text ended in '>', with no compound on its
    // right.
    if (complex.selectors.empty() || relationship != StyleSelectorRelationship::None)
        return std::nullopt;
    // A state counts as much as a class. "Button.primary:hover #icon" has one name, two
    // class-level parts and one type, giving 100 + 20 + 1 = 121. A wildcard adds nothing.
    complex.specificity = ids * 100 + classes * 10 + types;
    return complex;
}

struct ParseContext
{
    const StyleSheetLoader* loader = nullptr;
    int depth = 0;
};

// Counts the loader calls now running on this thread. A loader that parses the imported sheet
// before it returns, on the same thread, lets that nested parse see the count and the name stack
// below.
thread_local int t_importDepth = 0;
// Names of the sheets being read, outermost first, to refuse an import of one of them.
thread_local std::vector<std::string> t_importStack;

} // namespace

std::optional<Engine::Color> StyleSheetParser::ParseColor(std::string_view text)
{
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.front() == '#')
        return ParseHex(text.substr(1));
    auto lower = Lower(text);
    auto named = NamedColors().find(lower);
    if (named != NamedColors().end())
        return named->second;
    bool rgba = lower.rfind("rgba(", 0) == 0;
    bool rgb = !rgba && lower.rfind("rgb(", 0) == 0;
    if ((!rgb && !rgba) || lower.back() != ')')
        return std::nullopt;
    // This is a view into the local lower-case copy, which must live until the numbers have been
    // read. The check above ensures that a ')' is there to remove.
    auto inner = std::string_view(lower).substr(rgba ? 5 : 4);
    inner.remove_suffix(1);
    std::vector<float> parts;
    size_t start = 0;
    // The comparison includes the end so that a trailing comma yields one more, empty piece.
    // ParseFloat refuses it, so "rgb(1,2,3,)" fails instead of passing as three numbers.
    while (start <= inner.size())
    {
        size_t comma = inner.find(',', start);
        auto piece = Trim(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        auto v = ParseFloat(piece);
        if (!v)
            return std::nullopt;
        parts.push_back(*v);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() != (rgba ? 4u : 3u))
        return std::nullopt;
    // Colour channels are given from 0 to 255 and stored from 0 to 1, with values outside clamped:
    // 300 becomes 1 and -5 becomes 0. Alpha is already written from 0 to 1, so it is clamped but
    // not divided.
    auto channel = [](float v) { return std::clamp(v, 0.0f, 255.0f) / 255.0f; };
    return Engine::Color(channel(parts[0]), channel(parts[1]), channel(parts[2]),
                         rgba ? std::clamp(parts[3], 0.0f, 1.0f) : 1.0f);
}

// An empty value counts as a failure, so "color:" with nothing after it is reported as a malformed
// declaration.
std::optional<StyleValues> StyleSheetParser::ParseValues(std::string_view text)
{
    ValueReader reader(Trim(text));
    auto values = reader.ReadAll();
    if (!values || values->empty())
        return std::nullopt;
    return values;
}

// One bad selector fails the entire list, and Parse then drops the rule. Empty pieces count as
// bad, so "a,,b" and a trailing comma are refused too.
std::optional<std::vector<StyleComplexSelector>> StyleSheetParser::ParseSelectors(std::string_view text)
{
    std::vector<StyleComplexSelector> out;
    size_t start = 0;
    while (true)
    {
        size_t comma = text.find(',', start);
        auto piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto selector = ParseComplex(piece);
        if (!selector)
            return std::nullopt;
        out.push_back(std::move(*selector));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

void StyleSheetParser::Parse(StyleSheet& sheet, std::string_view source, const StyleSheetLoader& loader)
{
    // Positions below index this stripped copy. Since StripComments keeps the line breaks, line
    // numbers counted in it match the source.
    std::string text = StripComments(source);
    size_t pos = 0;
    auto lineAt = [&](size_t p) { return 1 + static_cast<int>(std::count(text.begin(), text.begin() + p, '\n')); };
    auto error = [&](size_t p, const std::string& message) {
        sheet._errors.push_back("line " + std::to_string(lineAt(p)) + ": " + message);
    };
    while (pos < text.size())
    {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        if (text[pos] == '@')
        {
            size_t end = text.find_first_of(";{", pos);
            if (end == std::string::npos)
            {
                error(pos, "unterminated at-rule");
                break;
            }
            std::string_view rule = Trim(std::string_view(text).substr(pos + 1, end - pos - 1));
            if (text[end] == '{')
            {
                // Unknown block at-rules are skipped as a whole.
                int depth = 0;
                // Starts on the '{' itself, so the depth is one after the first step and nested
                // blocks are passed over. If the block is not closed, p ends at the text size and
                // the next position lies beyond it, which ends the outer loop.
                size_t p = end;
                for (; p < text.size(); ++p)
                {
                    if (text[p] == '{')
                        ++depth;
                    else if (text[p] == '}' && --depth == 0)
                        break;
                }
                error(pos, "unsupported at-rule");
                pos = p + 1;
                continue;
            }
            if (rule.rfind("import", 0) == 0)
            {
                // The path is the first token, either a quoted string or a url() or resource()
                // token. Further tokens are parsed but not used.
                auto values = ParseValues(rule.substr(6));
                if (!values || (*values)[0].type == StyleTokenType::Keyword ||
                    ((*values)[0].type != StyleTokenType::Url && (*values)[0].type != StyleTokenType::String))
                    error(pos, "malformed @import");
                else if (!loader)
                    error(pos, "no loader for @import \"" + (*values)[0].text + "\"");
                else if ((*values)[0].text == sheet._name ||
                         std::find(t_importStack.begin(), t_importStack.end(), (*values)[0].text) !=
                             t_importStack.end())
                    error(pos, "circular @import of \"" + (*values)[0].text + "\"");
                else if (t_importDepth >= MaxImportDepth)
                    error(pos, "@import nested too deep: \"" + (*values)[0].text + "\"");
                else
                {
                    // The name goes on the stack before the loader runs, so nested parsing can see
                    // it. If "a" imports "b" and "b" imports "a", the parse of "b" finds "a" on
                    // the stack and refuses it. This sheet's own name is not there yet at the test
                    // above, hence the separate comparison. Names are compared as exact text, so a
                    // sheet must be named by the path its importers use.
                    ++t_importDepth;
                    t_importStack.push_back(sheet._name);
                    std::shared_ptr<StyleSheet> imported;
                    try
                    {
                        imported = loader((*values)[0].text);
                    }
                    catch (...)
                    {
                        // The count and stack outlive this call, so they must be restored before
                        // the exception leaves; otherwise later parses on this thread would see
                        // false loops and a reduced depth allowance.
                        --t_importDepth;
                        t_importStack.pop_back();
                        throw;
                    }
                    --t_importDepth;
                    t_importStack.pop_back();
                    // Null results are not stored. StyleSheet::Version and StyleSheet::Contains
                    // rely on this, as they follow each import without a check.
                    if (imported)
                        sheet._imports.push_back(std::move(imported));
                    else
                        error(pos, "imported sheet not found: \"" + (*values)[0].text + "\"");
                }
            }
            else
                error(pos, "unsupported at-rule");
            // Continues after the ';' whether or not the import worked, so one failed import does
            // not stop the rest of the sheet.
            pos = end + 1;
            continue;
        }
        size_t open = text.find('{', pos);
        if (open == std::string::npos)
        {
            error(pos, "selector without a block");
            break;
        }
        // A last block without '}' extends to the end of the text, and its declarations are still
        // read.
        size_t close = text.find('}', open);
        if (close == std::string::npos)
            close = text.size();
        StyleRule rule;
        rule.line = lineAt(pos);
        auto selectors = ParseSelectors(std::string_view(text).substr(pos, open - pos));
        // The body is scanned even when the selectors are bad, so faults in its declarations are
        // reported as well. The rule itself is dropped at the end.
        std::string_view body = std::string_view(text).substr(open + 1, close - open - 1);
        if (!selectors)
            error(pos, "malformed selector \"" + std::string(Trim(std::string_view(text).substr(pos, open - pos))) + "\"");
        // Declarations split at ';' outside quotes and parentheses.
        size_t declStart = 0;
        int parens = 0;
        char quote = 0;
        // Runs one step past the body and treats that step as a ';', which completes a last
        // declaration written without one.
        for (size_t i = 0; i <= body.size(); ++i)
        {
            char c = i < body.size() ? body[i] : ';';
            if (quote)
            {
                if (c == quote)
                    quote = 0;
                // Within quotes a ';' or parenthesis has no effect, and skipping ahead keeps the
                // closing quote from opening a new string. The extra last step falls through, so a
                // declaration with an unclosed quote still gets cut out and reported.
                if (i < body.size())
                    continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '(')
                ++parens;
            else if (c == ')')
                parens = std::max(0, parens - 1);
            if (c != ';' || (parens > 0 && i < body.size()))
                continue;
            auto decl = Trim(body.substr(declStart, i - declStart));
            size_t declPos = open + 1 + declStart;
            declStart = i + 1;
            parens = 0;
            if (decl.empty())
                continue;
            // The first ':' splits name from value; later ones, as in url("a:b"), stay in the
            // value.
            size_t colon = decl.find(':');
            if (colon == std::string_view::npos)
            {
                error(declPos, "declaration without ':'");
                continue;
            }
            auto name = Trim(decl.substr(0, colon));
            bool validName = !name.empty();
            for (char ch : name)
                validName = validName && IsIdentChar(ch);
            auto values = ParseValues(decl.substr(colon + 1));
            if (!validName || !values)
            {
                error(declPos, "malformed declaration \"" + std::string(decl) + "\"");
                continue;
            }
            StyleProperty property;
            // Ordinary property names are folded to lower case, but "--Gap" and "--gap" remain two
            // different custom properties. A name repeated within a rule is stored again, in
            // source order.
            property.name = name.rfind("--", 0) == 0 ? std::string(name) : Lower(name);
            property.values = std::move(*values);
            property.line = lineAt(declPos);
            rule.properties.push_back(std::move(property));
        }
        if (selectors)
        {
            rule.selectors = std::move(*selectors);
            sheet._rules.push_back(std::move(rule));
        }
        pos = close + 1;
    }
}

// Returns a sheet even when the text has faults; callers find those in Errors().
std::shared_ptr<StyleSheet> StyleSheet::Parse(std::string_view text, std::string name, const StyleSheetLoader& loader)
{
    auto sheet = std::make_shared<StyleSheet>();
    // The name must be set before parsing, because the circular import checks read it.
    sheet->_name = std::move(name);
    StyleSheetParser::Parse(*sheet, text, loader);
    return sheet;
}

// Looks through this sheet's own rules, not its imports, and compares names exactly, so ordinary
// properties must be asked for in lower case. The pointer leads into the sheet's storage and is
// valid while the sheet lives and its rule lists are unchanged. Writing through it does not change
// the version; the caller must then call IncrementVersion.
StyleProperty* StyleSheet::TryGetProperty(std::string_view name)
{
    for (auto& rule : _rules)
        for (auto& property : rule.properties)
            if (property.name == name)
                return &property;
    return nullptr;
}

// Edits the first declaration of that name; later ones in the sheet keep their values. The
// property is checked before the length, so a length keyword for a missing property returns
// quietly instead of throwing.
void StyleSheet::SetVariable(std::string_view name, Length value)
{
    auto* property = TryGetProperty(name);
    if (!property || property->values.size() != 1 || property->values[0].type != StyleTokenType::Dimension)
        return;
    if (!value.IsValue())
        throw NotImplementedException("Unsupported length keyword for a style variable");
    auto& token = property->values[0];
    token.number = value.value;
    // Replaces the unit along with the number: "--gap: 8px" set to 50 percent becomes 50 with
    // Percent.
    token.unit = value.unit == LengthUnit::Percent ? DimensionUnit::Percent : DimensionUnit::Pixel;
    IncrementVersion();
}

// Compares by identity, not by name or content, and searches the imports depth first. A null
// argument matches nothing.
bool StyleSheet::Contains(const StyleSheet* other) const
{
    if (this == other)
        return true;
    for (auto& imported : _imports)
        if (imported->Contains(other))
            return true;
    return false;
}

} // namespace Zenvar::UIElements
