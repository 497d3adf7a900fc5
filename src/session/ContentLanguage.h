#pragma once

#include <functional>
#include <string>

namespace Zenvar
{

// A language in which rooms can be listed.
class ContentLanguage
{
public:
    explicit ContentLanguage(std::string code);

    const std::string& Code() const { return _code; }
    // The language's own name for itself; the localized "unknown" text for a code that
    // names no language.
    const std::string& DisplayName() const { return _displayName; }

    // Equal codes (ordinal); the display name follows from the code.
    bool operator==(const ContentLanguage& other) const { return _code == other._code; }
    size_t Hash() const;

    // The localized text of key "unknown"; installed by the localization module.
    static void SetUnknownTextProvider(std::function<std::string()> provider);

private:
    std::string _code;
    std::string _displayName;
};

} // namespace Zenvar
