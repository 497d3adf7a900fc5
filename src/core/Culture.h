#pragma once

#include "core/DateTime.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zenvar
{

// One culture of the platform's culture data (ICU): its name, native name, number
// and date formatting and upper-casing. A cheap copyable handle; formatting is
// safe from several threads at once.
class Culture
{
public:
    // The specific culture (language and region) of a language code or culture name:
    // "en" gives en-US, "pt-br" and "pt_BR" give pt-BR. Nothing when the platform has
    // no data for the language or the name does not parse.
    static std::optional<Culture> CreateSpecificCulture(std::string_view name);
    // The culture the core kit currently formats with (CultureInfo; may be invariant).
    static Culture Current();
    static Culture Invariant();
    // Goes through the specific cultures the platform knows, in its order, and gives
    // the (English) display name of the region of the first one in that two-letter
    // region (any case); nothing when none is.
    static std::optional<std::string> FindRegionDisplayName(std::string_view twoLetterCode);

    // "en-US"; empty for the invariant culture.
    const std::string& Name() const;
    // The culture's name for itself, "English (United States)".
    const std::string& NativeName() const;
    // "en"; "iv" for the invariant culture.
    const std::string& TwoLetterIsoLanguageName() const;
    // The two-letter region of the name ("US"); empty when the culture has none.
    const std::string& RegionCode() const;
    // The ICU locale id ("en_US", "root").
    const std::string& IcuLocaleId() const;
    bool IsInvariant() const;

    // The parts of a BCP 47 tag ("pt-BR" gives pt, "", BR; "zh-Hant-TW" gives zh, Hant,
    // TW); nothing when the tag does not parse.
    struct TagParts
    {
        std::string Language;
        std::string Script;
        std::string Region;
    };
    static std::optional<TagParts> ParseTag(std::string_view tag);

    std::string ToUpper(std::string_view text) const;

    // The standard number format "N<decimals>": group separators and exactly that
    // many decimals, halves rounded away from zero (1234567.5 with 0 gives 1,234,568).
    std::string FormatNumber(double value, int decimals) const;
    // A custom date pattern ("MMM dd", "MMMM yyyy") over the date as it stands (no
    // time-zone conversion), with this culture's month names.
    std::string FormatDate(const DateTime& value, std::string_view pattern) const;

    friend bool operator==(const Culture& a, const Culture& b) { return a.IcuLocaleId() == b.IcuLocaleId(); }

private:
    struct Impl;
    explicit Culture(std::shared_ptr<const Impl> impl) : _impl(std::move(impl)) {}
    static Culture FromIcuId(const std::string& id);

    std::shared_ptr<const Impl> _impl;
};

} // namespace Zenvar
