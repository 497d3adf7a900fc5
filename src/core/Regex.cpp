// Compiles a pattern once into PCRE2 code plus a copy of its group names, then runs it against
// UTF-8 text. Match does the searching and turns PCRE2's offset pairs into groups; IsMatch and
// both Replace forms build on it. Match data is created per call, so concurrent matches share only
// the compiled code. The text form of Replace expands its group references in a callback given to
// the evaluator form.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/Regex.h"

#include "core/Utf16.h"
#include "platform/base/Exceptions.h"

#include <cctype>
#include <pcre2.h>

namespace Zenvar
{

struct Regex::Code
{
    pcre2_code* code = nullptr;
    std::vector<std::pair<std::string, int>> names;
    ~Code()
    {
        if (code)
            pcre2_code_free(code);
    }
};

namespace
{

struct MatchData
{
    pcre2_match_data* data;
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr))
    {
        if (!data)
            throw std::bad_alloc();
    }
    ~MatchData() { pcre2_match_data_free(data); }
};

} // namespace

Regex::Regex(std::string pattern, RegexOptions options)
    : _pattern(std::move(pattern)), _code(std::make_unique<Code>())
{
    // Without PCRE2_MATCH_INVALID_UTF, malformed input would end in an error code, which Match
    // reports as no match at all.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (options == RegexOptions::IgnoreCase)
        flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    _code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(_pattern.data()), _pattern.size(), flags, &error,
                                &offset, nullptr);
    if (!_code->code)
    {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof(message));
        throw ArgumentException("Invalid pattern '" + _pattern + "' at offset " + std::to_string(offset) +
                                ": " + reinterpret_cast<const char*>(message));
    }
    // The result can be ignored: pcre2_match falls back to the interpreter when there is no JIT
    // code.
    pcre2_jit_compile(_code->code, PCRE2_JIT_COMPLETE);

    uint32_t count = 0, entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(_code->code, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(_code->code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(_code->code, PCRE2_INFO_NAMETABLE, &table);
    for (uint32_t i = 0; i < count; ++i)
    {
        // An entry holds the group number in two bytes, high byte first, then the zero-terminated
        // name: bytes 1 and 2 give group 258.
        PCRE2_SPTR entry = table + i * entrySize;
        int number = (entry[0] << 8) | entry[1];
        _code->names.emplace_back(reinterpret_cast<const char*>(entry + 2), number);
    }
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::IsMatch(std::string_view input) const
{
    return Match(input).Success();
}

RegexMatch Regex::Match(std::string_view input, size_t start) const
{
    // A start equal to the size goes through, so a pattern such as $ can still match at the very
    // end.
    if (start > input.size())
        return {};
    MatchData md(_code->code);
    int rc = pcre2_match(_code->code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), start, 0,
                         md.data, nullptr);
    // Negative codes cover both "no match" and matching errors such as an exceeded limit; callers
    // see an unsuccessful match for either.
    if (rc < 0)
        return {};
    uint32_t pairs = pcre2_get_ovector_count(md.data);
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(md.data);
    uint32_t captures = 0;
    pcre2_pattern_info(_code->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // One slot per group in the pattern, so a group that took no part keeps its number and stays
    // unsuccessful.
    std::vector<RegexGroup> groups(captures + 1);
    for (uint32_t i = 0; i <= captures && i < pairs; ++i)
    {
        PCRE2_SIZE s = ovector[2 * i], e = ovector[2 * i + 1];
        if (s == PCRE2_UNSET || e < s)
            continue;
        groups[i] = RegexGroup{true, std::string(input.substr(s, e - s)), s, e - s};
    }
    return RegexMatch(std::move(groups), _code->names);
}

std::string Regex::Replace(std::string_view input,
                           const std::function<std::string(const RegexMatch&)>& evaluator) const
{
    std::string out;
    // copied is the end of the input already written out, position the place of the next search.
    // Replacing x* by "-" in "axb" matches at 0 (empty), 1 ("x"), 2 (empty) and 3 (empty), giving
    // "-a--b-".
    size_t copied = 0;
    size_t position = 0;
    while (position <= input.size())
    {
        RegexMatch m = Match(input, position);
        if (!m.Success())
            break;
        out.append(input.substr(copied, m.Index() - copied));
        out.append(evaluator(m));
        copied = m.Index() + m.Length();
        if (m.Length() > 0)
        {
            position = copied;
        }
        else
        {
            // An empty match: the next attempt starts one character further on.
            position = m.Index();
            if (position >= input.size())
                break;
            // copied stays behind, so the next append still writes the skipped character.
            Utf16::Decode(input, position);
        }
    }
    out.append(input.substr(std::min(copied, input.size())));
    return out;
}

std::string Regex::Replace(std::string_view input, std::string_view replacement) const
{
    return Replace(
        input,
        [&](const RegexMatch& m)
        {
            std::string out;
            for (size_t i = 0; i < replacement.size(); ++i)
            {
                char c = replacement[i];
                if (c != '$' || i + 1 >= replacement.size())
                {
                    out.push_back(c);
                    continue;
                }
                char next = replacement[i + 1];
                if (next == '$')
                {
                    out.push_back('$');
                    ++i;
                }
                else if (std::isdigit(static_cast<unsigned char>(next)))
                {
                    size_t j = i + 1;
                    int number = 0;
                    // Stopping once the number reaches 1000 keeps it from overflowing: "$12345"
                    // takes group 1234 and leaves "5" as text.
                    while (j < replacement.size() &&
                           std::isdigit(static_cast<unsigned char>(replacement[j])) && number < 1000)
                        number = number * 10 + (replacement[j++] - '0');
                    out.append(m.Group(number).Value);
                    i = j - 1;
                }
                else if (next == '{' && replacement.find('}', i + 2) != std::string_view::npos)
                {
                    size_t close = replacement.find('}', i + 2);
                    std::string_view name = replacement.substr(i + 2, close - i - 2);
                    bool numeric =
                        !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
                    // Only digit names under five characters become numbers, which keeps std::stoi
                    // in range. An unknown name or number inserts nothing.
                    out.append(numeric && name.size() < 5 ? m.Group(std::stoi(std::string(name))).Value
                                                          : m.Group(name).Value);
                    i = close;
                }
                else
                {
                    // Only the "$" is written here; what follows, such as an unclosed "{", is
                    // handled by the next rounds as ordinary text.
                    out.push_back(c);
                }
            }
            return out;
        });
}

} // namespace Zenvar
