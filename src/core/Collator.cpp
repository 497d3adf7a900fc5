/*
 * Compares UTF-8 texts by the current culture's ICU collation rules. The ICU collator is created
 * once, in ForCurrentCulture, so a later culture change doesn't affect an existing object.
 */
#include "core/Collator.h"

#include "core/CultureInfo.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

namespace Zenvar
{

struct Collator::Impl
{
    std::unique_ptr<icu::Collator> collator;
};

Collator::Collator(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

Collator Collator::ForCurrentCulture()
{
    auto impl = std::make_unique<Impl>();
    UErrorCode status = U_ZERO_ERROR;
    impl->collator.reset(icu::Collator::createInstance(icu::Locale(CultureInfo::IcuLocaleId().c_str()), status));
    // A null collator is the mark for byte order, which Compare tests first. ICU warnings, such as
    // falling back to default rules, are not failures and keep the collator.
    if (U_FAILURE(status))
        impl->collator.reset();
    return Collator(std::move(impl));
}

int Collator::Compare(std::string_view a, std::string_view b) const
{
    if (!_impl->collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    auto result = _impl->collator->compare(
        icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size()))),
        icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size()))), status);
    if (U_FAILURE(status))
        return a.compare(b);
    // Reduces ICU's result to -1, 0 or 1.
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace Zenvar
