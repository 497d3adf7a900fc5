#pragma once

#include "localization/Culture.h"
#include "localization/StringTable.h"

#include <memory>
#include <string>
#include <string_view>

namespace Zenvar::Localization
{

// One selectable language, made from one string table: its code from the table's
// name, the platform's culture for that code and the name it shows in the list.
class Language
{
public:
    // Fails with an invalid-operation error when the platform has no culture for the
    // table's code ("??" for a name without "-").
    explicit Language(std::shared_ptr<StringTable> strings);

    // "en", "pt-br".
    const std::string& Code() const { return _code; }
    const Localization::Culture& Culture() const { return _culture; }
    // The culture's native name without its parenthesised parts ("português").
    const std::string& DisplayName() const { return _displayName; }
    const std::shared_ptr<StringTable>& Strings() const { return _strings; }
    const std::string& Name() const { return _culture.Name(); }
    bool IsRTL() const { return _strings->IsRTL(); }

    // The code ignoring case, or the region part of a code such as pt-br against the
    // first two characters of `code`.
    bool CompareLanguageCode(std::string_view code) const;

private:
    std::shared_ptr<StringTable> _strings;
    std::string _code;
    Localization::Culture _culture;
    std::string _displayName;
};

} // namespace Zenvar::Localization
