#pragma once

#include "localization/LocalizedValue.h"
#include "localization/PluralRules.h"
#include "localization/StringStyles.h"
#include "localization/SystemLanguage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zenvar::Localization
{

// The texts of one language, pre-compiled into parts: constant pieces, parameter
// slots and style markers. A text is a range of parts; a text with plural forms is
// that many consecutive ranges, in the order of the forms the language's rule
// returns. The table's name carries its language code after the first "-"
// ("strings-pt-BR" serves pt-br).
//
// Main thread only: rendering fills one text builder shared by all tables.
class StringTable
{
public:
    enum class PartType : uint8_t
    {
        Constant = 0,
        BeginStyle = 1,
        EndStyle = 2,
        Param = 3,
    };
    struct Part
    {
        PartType Type = PartType::Constant;
        // The constant's position, the 1-based style range (0 for none), or the
        // parameter number 1 to 5.
        int32_t Index = 0;
    };
    struct Range
    {
        int32_t Index = 0;
        int32_t Count = 0;
    };
    struct Entry
    {
        std::string Id;
        int32_t Index = 0;
        // The number of plural forms; 0 for a text without them.
        int32_t Plurals = 0;
    };

    // The import step's factory: a table named `name`, enabled at once (its key map
    // built and its language's plural rule taken, which fails with an argument error
    // for a code without a rule). Positions outside the arrays fail with an argument
    // error, so that rendering never reads beyond them.
    static std::shared_ptr<StringTable> Create(std::string name, Localization::SystemLanguage systemLanguage,
                                               std::vector<std::string> constants, std::vector<Part> parts,
                                               std::vector<Range> strings, std::vector<Entry> entries,
                                               bool rtl);

    const std::string& Name() const { return _name; }
    Localization::SystemLanguage SystemLanguage() const { return _systemLanguage; }
    bool IsRTL() const { return _rightToLeft; }
    PluralRule PluralDelegate() const { return _pluralDelegate; }
    const std::vector<Entry>& Entries() const { return _entries; }
    const std::vector<Range>& Strings() const { return _strings; }
    const std::vector<std::string>& Constants() const { return _constants; }

    // The language code in the name: the text after the first "-", lower-cased
    // (the whole name when it has no "-").
    static std::string CodeFromName(std::string_view name);

    // The entry of a key; an empty entry (no key, index 0, no plurals) when absent.
    std::optional<Entry> TryGetEntry(std::string_view id) const;

    // Renders one range. The view stays valid until the next rendering by any table:
    // a one-part text is its stored constant, anything else the shared builder.
    std::string_view Format(const Range& range, const LocalizedStyle& style, const LocalizedValue& param1,
                            const LocalizedValue& param2, const LocalizedValue& param3,
                            const LocalizedValue& param4, const LocalizedValue& param5) const;
    // A text without plural forms; one with them fails with an invalid-operation error.
    std::string_view Format(const Entry& entry, const LocalizedStyle& style, const LocalizedValue& param1,
                            const LocalizedValue& param2, const LocalizedValue& param3,
                            const LocalizedValue& param4, const LocalizedValue& param5) const;
    // The plural form for `value`, which is also parameter 1 (as a whole number in the
    // current language's format); the first form when the rule has no answer.
    std::string_view FormatPlural(const Entry& entry, const LocalizedStyle& style, double value,
                                  const LocalizedValue& param2, const LocalizedValue& param3,
                                  const LocalizedValue& param4, const LocalizedValue& param5) const;

private:
    void Enable();

    std::string _name;
    std::vector<std::string> _constants;
    std::vector<Part> _parts;
    std::vector<Range> _strings;
    std::vector<Entry> _entries;
    Localization::SystemLanguage _systemLanguage = Localization::SystemLanguage::Unknown;
    bool _rightToLeft = false;

    std::unordered_map<std::string, int32_t> _entriesById;
    PluralRule _pluralDelegate = nullptr;
};

} // namespace Zenvar::Localization
