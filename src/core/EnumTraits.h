#pragma once

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Zenvar
{

// The names of an enumeration's values, registered once per enumeration in place
// of reflection:
//
//   template <> struct EnumTraits<WeightedMode>
//   {
//       static constexpr std::array Entries{std::pair{WeightedMode::None, std::string_view("None")}, ...};
//   };
template <class E> struct EnumTraits;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    EnumTraits<E>::Entries;
};

struct Enums
{
    // The registered name of `value`, or nothing for an unnamed value.
    template <NamedEnum E> static std::optional<std::string_view> GetName(E value)
    {
        for (const auto& [v, name] : EnumTraits<E>::Entries)
        {
            if (v == value)
                return name;
        }
        return std::nullopt;
    }

    // The name of `value`, or its number for an unnamed value.
    template <NamedEnum E> static std::string ToString(E value)
    {
        if (auto name = GetName(value))
            return std::string(*name);
        return std::to_string(static_cast<std::underlying_type_t<E>>(value));
    }

    // An exact-case name, or a number in text that fits the underlying type;
    // surrounding whitespace is ignored.
    template <NamedEnum E> static std::optional<E> TryParse(std::string_view text)
    {
        while (!text.empty() && IsSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsSpace(text.back()))
            text.remove_suffix(1);
        if (text.empty())
            return std::nullopt;
        for (const auto& [v, name] : EnumTraits<E>::Entries)
        {
            if (name == text)
                return v;
        }
        if (text.front() == '+')
            text.remove_prefix(1);
        std::underlying_type_t<E> number{};
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return static_cast<E>(number);
    }

private:
    static constexpr bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
};

} // namespace Zenvar
