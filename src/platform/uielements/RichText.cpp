/*
 * Turns tagged markup into a flat list of styled text runs. Parse reads the markup twice with the
 * same tag reader: the first pass finds out which opening tags have a matching close, and the
 * second builds the runs while keeping a stack of styles, whose top applies to the text being
 * collected. A tag that fails a check goes into the run as plain characters, so bad markup still
 * produces output. Named gradients live in a process-wide map behind a mutex, and a gradient has
 * to be registered before the markup that names it is parsed.
 */
#include "platform/uielements/RichText.h"

#include "platform/uielements/StyleSheetParser.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>

namespace Zenvar::UIElements
{

namespace
{

std::mutex s_gradientMutex;
// Built on the first call, so a gradient can be registered even during static initialisation. Hold
// s_gradientMutex for as long as the returned reference or an iterator into the map is in use.
std::map<std::string, std::pair<Engine::Color, Engine::Color>>& Gradients()
{
    static std::map<std::string, std::pair<Engine::Color, Engine::Color>> gradients;
    return gradients;
}

// Changes ASCII letters only and ignores the locale; other bytes pass through.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// Strips one pair of matching quotes; the size check keeps a lone quote character from counting as
// both ends.
std::string Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

// A tag as ReadTag split it. The tag name and attribute names are lower-cased, but values keep
// their case, so gradient names match case-sensitively.
struct Tag
{
    bool closing = false;
    std::string name;
    std::string value;                                   // after '='
    std::vector<std::pair<std::string, std::string>> attributes; // name="value" pairs
    size_t end = 0;                                      // index after '>'
};

// Reads a tag at text[pos] == '<'; nothing when it is not a well-formed tag.
std::optional<Tag> ReadTag(std::string_view text, size_t pos)
{
    size_t close = text.find('>', pos + 1);
    // The distance limit keeps a stray '<' from pairing with a '>' far off in ordinary text.
    if (close == std::string_view::npos || close - pos > 256)
        return std::nullopt;
    auto body = text.substr(pos + 1, close - pos - 1);
    // A second '<' before the '>' means that this one starts no tag: in "a < <b>" the first '<' is
    // text and the callers go on to find the tag at the second.
    if (body.find('<') != std::string_view::npos || body.empty())
        return std::nullopt;
    Tag tag;
    tag.end = close + 1;
    if (body[0] == '/')
    {
        tag.closing = true;
        body.remove_prefix(1);
    }
    size_t i = 0;
    while (i < body.size() && (std::isalnum(static_cast<unsigned char>(body[i])) || body[i] == '-'))
        ++i;
    tag.name = Lower(body.substr(0, i));
    if (tag.name.empty())
        return std::nullopt;
    auto rest = body.substr(i);
    // A closing tag takes nothing after its name, so "</b >" is not a tag.
    if (tag.closing)
        return rest.empty() ? std::optional<Tag>(tag) : std::nullopt;
    if (!rest.empty() && rest[0] == '=')
    {
        rest.remove_prefix(1);
        size_t end;
        if (!rest.empty() && (rest[0] == '"' || rest[0] == '\''))
        {
            end = rest.find(rest[0], 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            // Takes in the closing quote, so that Unquote sees both quotes and the next attribute
            // starts after them.
            ++end;
        }
        else
            end = std::min(rest.find(' '), rest.size());
        // An unquoted value runs to the next space or, as find then gives npos and the minimum
        // picks the size, to the end of the tag.
        tag.value = Unquote(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    // Attributes: name=value separated by spaces.
    while (!rest.empty())
    {
        while (!rest.empty() && rest[0] == ' ')
            rest.remove_prefix(1);
        if (rest.empty())
            break;
        size_t eq = rest.find('=');
        // Each attribute needs an '=', so "<b x>" is rejected as a whole, while the trailing space
        // in "<b >" is accepted.
        if (eq == std::string_view::npos)
            return std::nullopt;
        auto name = Lower(rest.substr(0, eq));
        rest.remove_prefix(eq + 1);
        size_t end;
        if (!rest.empty() && (rest[0] == '"' || rest[0] == '\''))
        {
            end = rest.find(rest[0], 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            ++end;
        }
        else
            end = std::min(rest.find(' '), rest.size());
        tag.attributes.emplace_back(name, Unquote(rest.substr(0, end)));
        rest.remove_prefix(end);
    }
    return tag;
}

// Tags that open a style and need a close. Parse's first pass records only these, so a new paired
// tag must be listed here as well as handled in the second pass, or it shows as text. The space
// and sprite tags are absent because they add a run at once and never enter the stack.
bool IsPaired(const std::string& name)
{
    static const char* paired[] = {"b", "i", "s", "u", "strikethrough", "color", "size", "gradient", "link", "noparse"};
    return std::any_of(std::begin(paired), std::end(paired), [&](const char* p) { return name == p; });
}

std::optional<float> Number(std::string_view s)
{
    float v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be used up, so "12abc" gives nothing; the isfinite check drops "inf"
    // and "nan", which from_chars accepts.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// One level of the second pass's style stack. Each style is a full copy of its parent's with the
// tag's change applied, so popping a level restores the earlier look without undoing anything.
struct State
{
    RichTextRun style;
    std::string name; // the tag that opened this state
};

} // namespace

void RichText::RegisterGradient(const std::string& name, Engine::Color top, Engine::Color bottom)
{
    std::lock_guard lock(s_gradientMutex);
    // Registering a name again replaces its colors.
    Gradients()[name] = {top, bottom};
}

std::vector<RichTextRun> RichText::Plain(std::string_view text)
{
    RichTextRun run;
    // Text past MaxLength is cut. Empty text still gives one run, where Parse gives none.
    run.text = std::string(text.substr(0, MaxLength));
    return {run};
}

std::string RichText::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        // The wrapped '<' is followed at once by the '<' of the closing noparse, so ReadTag
        // refuses it and it stays a character. "a<b" parses to the runs "a", "<" and "b". Each '<'
        // grows to 20 characters, which count towards MaxLength when the result is parsed.
        if (c == '<')
            out += "<noparse><</noparse>";
        else
            out += c;
    }
    return out;
}

std::vector<RichTextRun> RichText::Parse(std::string_view markup)
{
    // Cutting comes first so that both passes see the same text; a tag whose close lies past the
    // cut counts as unclosed.
    markup = markup.substr(0, MaxLength);
    // First pass: which opening tags are closed later (by a matching close at the
    // same nesting), so that unclosed ones show as text.
    std::vector<bool> closed; // per tag start position index in `opens`
    // Start positions in ascending order, which the binary search in isClosedOpen relies on;
    // closed has one entry for each.
    std::vector<size_t> opens;
    {
        std::vector<std::pair<std::string, size_t>> stack;
        size_t pos = 0;
        bool inNoparse = false;
        while ((pos = markup.find('<', pos)) != std::string_view::npos)
        {
            auto tag = ReadTag(markup, pos);
            if (!tag)
            {
                ++pos;
                continue;
            }
            // Inside noparse only its own close counts, so tags in between neither open nor close
            // anything.
            if (inNoparse)
            {
                if (tag->closing && tag->name == "noparse")
                {
                    inNoparse = false;
                    if (!stack.empty() && stack.back().first == "noparse")
                    {
                        closed[stack.back().second] = true;
                        stack.pop_back();
                    }
                }
                pos = tag->end;
                continue;
            }
            // Openings beyond MaxNesting are not recorded, so they later show as text.
            if (!tag->closing && IsPaired(tag->name) && stack.size() < MaxNesting)
            {
                opens.push_back(pos);
                closed.push_back(false);
                stack.emplace_back(tag->name, opens.size() - 1);
                if (tag->name == "noparse")
                    inNoparse = true;
            }
            else if (tag->closing)
            {
                // The innermost open tag of that name is matched, and those opened inside it are
                // dropped as unclosed. In "<b><i>x</b>" b is closed and i is not, which gives one
                // bold run "<i>x".
                for (size_t k = stack.size(); k-- > 0;)
                    if (stack[k].first == tag->name)
                    {
                        closed[stack[k].second] = true;
                        stack.resize(k);
                        break;
                    }
            }
            pos = tag->end;
        }
    }
    auto isClosedOpen = [&](size_t pos) {
        auto it = std::lower_bound(opens.begin(), opens.end(), pos);
        return it != opens.end() && *it == pos && closed[static_cast<size_t>(it - opens.begin())];
    };

    std::vector<RichTextRun> runs;
    // The bottom state has the default style and an empty name; it is never popped, so
    // stack.back() always exists.
    std::vector<State> stack{State{}};
    std::string pending;
    // Ends the current run with the top style, so it must run before the stack changes, or the
    // collected text takes the wrong style. The clear is needed because a moved-from string has no
    // specified content.
    auto flush = [&] {
        if (pending.empty())
            return;
        auto run = stack.back().style;
        run.text = std::move(pending);
        pending.clear();
        runs.push_back(std::move(run));
    };
    size_t i = 0;
    bool noparse = false;
    while (i < markup.size())
    {
        if (markup[i] != '<')
        {
            pending += markup[i++];
            continue;
        }
        auto tag = ReadTag(markup, i);
        if (!tag)
        {
            pending += markup[i++];
            continue;
        }
        if (noparse)
        {
            if (tag->closing && tag->name == "noparse")
            {
                noparse = false;
                flush();
                if (stack.size() > 1 && stack.back().name == "noparse")
                    stack.pop_back();
                i = tag->end;
            }
            else
                pending += markup[i++];
            continue;
        }
        if (tag->closing)
        {
            // A close matching an open state pops to it; any other is text.
            auto it = std::find_if(stack.rbegin(), stack.rend() - 1, [&](const State& s) { return s.name == tag->name; });
            if (it == stack.rend() - 1)
            {
                pending += markup[i++];
                continue;
            }
            flush();
            // Drops the matched state and all above it. With the bottom state, b and i on the
            // stack, a close of b gives rend - it = 2, so one state stays.
            stack.resize(static_cast<size_t>(stack.rend() - it) - 1);
            i = tag->end;
            continue;
        }
        RichTextRun style = stack.back().style;
        style.spaceBefore = 0;
        bool known = true;
        const auto& n = tag->name;
        if (n == "b")
            style.bold = true;
        else if (n == "i")
            style.italic = true;
        else if (n == "u")
            style.underline = true;
        else if (n == "s" || n == "strikethrough")
            style.strikethrough = true;
        else if (n == "color")
        {
            auto c = StyleSheetParser::ParseColor(tag->value);
            known = c.has_value();
            if (c)
                style.color = c;
        }
        else if (n == "size")
        {
            std::string_view v = tag->value;
            if (!v.empty() && v.back() == '%')
            {
                auto pct = Number(v.substr(0, v.size() - 1));
                known = pct && *pct > 0;
                if (known)
                {
                    // Percentages multiply through nesting: 50% inside 200% gives a scale of 1. An
                    // outer pixel size is dropped, since the scale is relative to the element's
                    // font size.
                    style.sizeScale *= *pct / 100.0f;
                    style.sizePixels.reset();
                }
            }
            else
            {
                // "24px" and "24" mean the same; sizes of 0 or less and of 1000 or more leave the
                // tag as text.
                if (v.size() > 2 && v.substr(v.size() - 2) == "px")
                    v.remove_suffix(2);
                auto px = Number(v);
                known = px && *px > 0 && *px < 1000;
                if (known)
                    style.sizePixels = *px;
            }
        }
        else if (n == "gradient")
        {
            // The colors are copied out under the lock, so a run keeps them whatever happens to
            // the map later.
            std::lock_guard lock(s_gradientMutex);
            auto g = Gradients().find(tag->value);
            known = g != Gradients().end();
            if (known)
            {
                style.gradientTop = g->second.first;
                style.gradientBottom = g->second.second;
            }
        }
        else if (n == "link")
        {
            style.link = tag->value;
            known = !tag->value.empty();
        }
        else if (n == "noparse")
        {
        }
        else if (n == "space")
        {
            std::string_view v = tag->value;
            if (v.size() > 2 && v.substr(v.size() - 2) == "px")
                v.remove_suffix(2);
            auto px = Number(v);
            if (px && std::fabs(*px) < 10000)
            {
                // The space becomes a run of its own without text, and the stack is untouched, so
                // no close is needed. Negative widths are accepted too.
                flush();
                RichTextRun space = stack.back().style;
                space.spaceBefore = *px;
                runs.push_back(std::move(space));
                i = tag->end;
                continue;
            }
            known = false;
        }
        else if (n == "sprite")
        {
            RichTextRun sprite = stack.back().style;
            sprite.isSprite = true;
            if (!tag->value.empty())
            {
                // A number is an index and anything else names the sprite set: <sprite=3> picks
                // index 3, and <sprite="icons" index=2> picks index 2 of "icons".
                if (auto idx = Number(tag->value); idx && *idx >= 0 && *idx < 1e6)
                    sprite.spriteIndex = static_cast<int>(*idx);
                else
                    sprite.spriteAsset = tag->value;
            }
            for (auto& [an, av] : tag->attributes)
            {
                if (an == "name")
                    sprite.spriteName = av;
                else if (an == "index")
                {
                    if (auto idx = Number(av); idx && *idx >= 0 && *idx < 1e6)
                        sprite.spriteIndex = static_cast<int>(*idx);
                }
            }
            // A set name alone picks no sprite, so without a sprite name or an index the tag stays
            // text.
            if (sprite.spriteName.empty() && sprite.spriteIndex < 0)
                known = false;
            else
            {
                flush();
                runs.push_back(std::move(sprite));
                i = tag->end;
                continue;
            }
        }
        else
            known = false;
        // The stack includes the bottom state, so its size exceeds MaxNesting once 32 tags are
        // open. Only the '<' is added here; the rest of the tag follows as ordinary characters,
        // since a tag body holds no further '<'.
        if (!known || !isClosedOpen(i) || stack.size() > MaxNesting)
        {
            pending += markup[i++];
            continue;
        }
        flush();
        stack.push_back({std::move(style), n});
        // Reached only when the first pass found the close, so this mode is sure to end.
        if (n == "noparse")
            noparse = true;
        i = tag->end;
    }
    flush();
    return runs;
}

} // namespace Zenvar::UIElements
