#pragma once

#include <memory>
#include <string_view>

namespace Zenvar
{

// Orders texts as a culture sorts them (UTF-8 in, the culture's collation rules).
class Collator
{
public:
    // The current culture's collation (CultureInfo); plain byte order where the
    // culture has none.
    static Collator ForCurrentCulture();

    ~Collator();
    Collator(Collator&&) noexcept;
    Collator& operator=(Collator&&) noexcept;

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int Compare(std::string_view a, std::string_view b) const;
    bool Less(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }

private:
    struct Impl;
    explicit Collator(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace Zenvar
