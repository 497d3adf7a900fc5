/*
 * Builds culture handles over ICU locales and formats numbers, dates and upper-case text with
 * them. Names are parsed and checked in CreateSpecificCulture, reduced to an ICU id, and handed to
 * FromIcuId, which keeps one shared record per cached id for the life of the process. Copies of a
 * handle share that record and its formatters, which are built on first use under the record's own
 * lock. Failure to find a culture gives an empty optional, while bad formatting arguments throw.
 */
#include "core/Culture.h"

#include "core/CultureInfo.h"
#include "platform/base/Exceptions.h"

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace Zenvar
{

namespace
{

constexpr int MaxDecimals = 99;

std::string ToUtf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

// The ids of the locales the platform has data for ("en", "en_US", "pt_BR", ...).
const std::set<std::string>& AvailableIds()
{
    // Built once, on the first call; initialisation of a local static is thread-safe.
    static const std::set<std::string> ids = []
    {
        std::set<std::string> set;
        int32_t count = 0;
        const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i)
            set.insert(locales[i].getName());
        return set;
    }();
    return ids;
}

const std::set<std::string>& IsoCountries()
{
    static const std::set<std::string> codes = []
    {
        std::set<std::string> set;
        for (const char* const* c = icu::Locale::getISOCountries(); *c; ++c)
            set.insert(*c);
        return set;
    }();
    return codes;
}

} // namespace

struct Culture::Impl
{
    icu::Locale locale;
    std::string name;
    std::string nativeName;
    std::string twoLetter;
    std::string region;
    std::string icuId;

    // Number formatters are immutable and thread-safe once built; date formatters
    // are not, so formatting a date holds the lock.
    mutable std::mutex mutex;
    // Indexed by the number of decimals, 0 to 99, hence the extra slot. Mutable because handles
    // hold the record as const while formatters are still added.
    mutable std::array<std::unique_ptr<icu::number::LocalizedNumberFormatter>, MaxDecimals + 1> numbers;
    // Keyed by pattern; std::less<> lets a string_view be looked up without making a string.
    mutable std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> dates;
};

Culture Culture::FromIcuId(const std::string& id)
{
    static std::mutex s_mutex;
    static std::map<std::string, std::shared_ptr<const Impl>> s_cache;
    // Held while the record is built, so two threads asking for the same new id don't both create
    // one.
    std::lock_guard lock(s_mutex);
    if (auto it = s_cache.find(id); it != s_cache.end())
        return Culture(it->second);

    auto impl = std::make_shared<Impl>();
    // Both spellings end up with the id "root", which IsInvariant relies on.
    bool invariant = id.empty() || id == "root";
    impl->locale = invariant ? icu::Locale::getRoot() : icu::Locale(id.c_str());
    impl->icuId = invariant ? "root" : id;
    if (invariant)
    {
        impl->nativeName = "Invariant Language (Invariant Country)";
        impl->twoLetter = "iv";
    }
    else
    {
        UErrorCode status = U_ZERO_ERROR;
        std::string tag = impl->locale.toLanguageTag<std::string>(status);
        // The name is the hyphenated tag, "en-US" for the id "en_US"; the id itself stands in if
        // ICU can't make a tag.
        impl->name = U_SUCCESS(status) ? tag : id;
        icu::UnicodeString native;
        impl->nativeName = ToUtf8(impl->locale.getDisplayName(impl->locale, native));
        impl->twoLetter = impl->locale.getLanguage();
        impl->region = impl->locale.getCountry();
    }
    s_cache.emplace(impl->icuId, impl);
    return Culture(std::move(impl));
}

std::optional<Culture> Culture::CreateSpecificCulture(std::string_view name)
{
    std::string tag(name);
    // The tag parser wants hyphens, so "pt_BR" is read as "pt-BR".
    for (char& c : tag)
    {
        if (c == '_')
            c = '-';
    }
    if (tag.empty())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale parsed = icu::Locale::forLanguageTag(tag, status);
    // Tags without a language ("und-US") and tags with a variant ("de-DE-1996") are turned down
    // here.
    if (U_FAILURE(status) || parsed.isBogus() || std::string(parsed.getLanguage()).empty() ||
        std::string(parsed.getVariant()).size() > 0)
        return std::nullopt;

    std::string language = parsed.getLanguage();
    // Only the language has to be known to ICU; the pairing with a region isn't looked up.
    if (!AvailableIds().count(language))
        return std::nullopt;
    std::string script = parsed.getScript();
    std::string region = parsed.getCountry();
    // A bare language gets its most likely region: "pt" expands to pt_Latn_BR, from which only BR
    // is taken. The likely script is left out, so the id becomes "pt_BR".
    if (region.empty())
    {
        icu::Locale likely = parsed;
        status = U_ZERO_ERROR;
        likely.addLikelySubtags(status);
        if (U_FAILURE(status))
            return std::nullopt;
        region = likely.getCountry();
    }
    // The ISO list holds two-letter codes, so a numeric area such as the 419 in "es-419" is
    // rejected.
    if (region.empty() || !IsoCountries().count(region))
        return std::nullopt;

    // Rebuilding the id from parsed parts gives different spellings one cache key: "zh-hant-tw"
    // and "zh_Hant_TW" both become "zh_Hant_TW".
    std::string id = language;
    if (!script.empty())
        id += "_" + script;
    id += "_" + region;
    return FromIcuId(id);
}

std::optional<Culture::TagParts> Culture::ParseTag(std::string_view tag)
{
    UErrorCode status = U_ZERO_ERROR;
    // Unlike CreateSpecificCulture, this neither replaces underscores nor checks the parts against
    // ICU's known locales.
    icu::Locale locale = icu::Locale::forLanguageTag(std::string(tag), status);
    if (U_FAILURE(status) || locale.isBogus())
        return std::nullopt;
    return TagParts{locale.getLanguage(), locale.getScript(), locale.getCountry()};
}

Culture Culture::Current()
{
    // Asked anew on each call; a handle obtained earlier keeps its own culture.
    return FromIcuId(CultureInfo::IcuLocaleId());
}

Culture Culture::Invariant()
{
    return FromIcuId("root");
}

std::optional<std::string> Culture::FindRegionDisplayName(std::string_view twoLetterCode)
{
    if (twoLetterCode.size() != 2)
        return std::nullopt;
    std::string code(twoLetterCode);
    // Plain ASCII upper-casing, independent of culture, to match the capitals of ICU's region
    // codes.
    for (char& c : code)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // The match only proves that some known locale uses the region; the display name is then
        // made from the code alone.
        if (code != locales[i].getCountry())
            continue;
        icu::UnicodeString display;
        icu::Locale("", code.c_str()).getDisplayCountry(icu::Locale::getEnglish(), display);
        return ToUtf8(display);
    }
    return std::nullopt;
}

const std::string& Culture::Name() const
{
    return _impl->name;
}
const std::string& Culture::NativeName() const
{
    return _impl->nativeName;
}
const std::string& Culture::TwoLetterIsoLanguageName() const
{
    return _impl->twoLetter;
}
const std::string& Culture::RegionCode() const
{
    return _impl->region;
}
const std::string& Culture::IcuLocaleId() const
{
    return _impl->icuId;
}
bool Culture::IsInvariant() const
{
    return _impl->icuId == "root";
}

std::string Culture::ToUpper(std::string_view text) const
{
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Locale rules apply and the length may change: Turkish "i" becomes a dotted capital, and
    // German "ß" becomes "SS".
    s.toUpper(_impl->locale);
    return ToUtf8(s);
}

std::string Culture::FormatNumber(double value, int decimals) const
{
    // Must come before the array access below, which has no bounds check of its own.
    if (decimals < 0 || decimals > MaxDecimals)
        throw ArgumentOutOfRangeException("Localization: " + std::to_string(decimals) +
                                          " decimals are outside 0.." + std::to_string(MaxDecimals));
    const icu::number::LocalizedNumberFormatter* formatter = nullptr;
    {
        std::lock_guard lock(_impl->mutex);
        auto& slot = _impl->numbers[static_cast<size_t>(decimals)];
        if (!slot)
        {
            // The culture's group separators at every group (as "N" does, also for
            // four-digit numbers), a fixed number of decimals.
            slot = std::make_unique<icu::number::LocalizedNumberFormatter>(
                icu::number::NumberFormatter::withLocale(_impl->locale)
                    .precision(icu::number::Precision::fixedFraction(decimals))
                    .roundingMode(UNUM_ROUND_HALFUP)
                    .grouping(UNUM_GROUPING_ON_ALIGNED));
        }
        // The pointer stays good after the lock is released, because a filled slot is never
        // replaced; formatting can then run in parallel.
        formatter = slot.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once status holds an error, so one check after both steps is enough.
    icu::UnicodeString text = formatter->formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return std::to_string(value);
    return ToUtf8(text);
}

std::string Culture::FormatDate(const DateTime& value, std::string_view pattern) const
{
    // The ticks are read as they stand: the formatter works in UTC.
    double ms = static_cast<double>((value.Ticks() - DateTime::UnixEpochTicks) / 10'000);
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->dates.find(pattern);
    if (it == _impl->dates.end())
    {
        UErrorCode status = U_ZERO_ERROR;
        auto icuPattern = icu::UnicodeString::fromUTF8(
            icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
        auto format = std::make_unique<icu::SimpleDateFormat>(icuPattern, _impl->locale, status);
        // Checked before the formatter is stored, so a bad pattern never enters the cache and
        // throws on each use.
        if (U_FAILURE(status))
            throw ArgumentException("Localization: bad date pattern '" + std::string(pattern) + "'");
        // Without this the formatter would use the machine's default zone and could shift the date
        // by a day.
        format->setTimeZone(*icu::TimeZone::getGMT());
        it = _impl->dates.emplace(std::string(pattern), std::move(format)).first;
    }
    icu::UnicodeString out;
    it->second->format(ms, out);
    return ToUtf8(out);
}

} // namespace Zenvar
