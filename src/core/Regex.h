#pragma once

#include "core/RegexMatch.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Zenvar
{

enum class RegexOptions
{
    None = 0,
    IgnoreCase = 1,
};

// A compiled regular expression (PCRE2) over UTF-8 text, with Unicode classes
// (\w, \d, \s match beyond ASCII), named groups and look-around. Invalid UTF-8 in
// the input never matches a character and never fails. Immutable after
// construction: one instance may be used from several threads at once.
class Regex
{
public:
    // An invalid pattern fails with an argument error carrying the compiler's message.
    explicit Regex(std::string pattern, RegexOptions options = RegexOptions::None);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    const std::string& Pattern() const { return _pattern; }

    bool IsMatch(std::string_view input) const;
    // The first match at or after byte `start`.
    RegexMatch Match(std::string_view input, size_t start = 0) const;
    // Every match replaced by the evaluator's text.
    std::string Replace(std::string_view input,
                        const std::function<std::string(const RegexMatch&)>& evaluator) const;
    // Every match replaced by `replacement`, in which $n and ${name} stand for groups and $$ for "$".
    std::string Replace(std::string_view input, std::string_view replacement) const;

private:
    struct Code;
    std::string _pattern;
    std::unique_ptr<Code> _code;
};

} // namespace Zenvar
