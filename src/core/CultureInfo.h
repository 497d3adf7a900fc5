#pragma once

#include <optional>
#include <string>

namespace Zenvar
{

// The current culture for number and date formatting and for casing. It starts as
// the environment's (LC_ALL, LC_MESSAGES, LANG, as ICU reads them; the C and POSIX
// locales mean the invariant culture) and may be set by name (tests pin "en-US").
class CultureInfo
{
public:
    // A BCP 47 name such as "en-US"; empty for the invariant culture.
    static std::string CurrentName();
    // Sets the current culture by BCP 47 name; empty means the invariant culture.
    static void SetCurrent(const std::string& name);
    // Back to the environment's culture.
    static void ResetToEnvironment();
    // The ICU locale id of the current culture ("en_US", "root" for the invariant one).
    static std::string IcuLocaleId();
    // The name of a language in that language ("Deutsch" for "de"); none for a code
    // that names no language the culture data knows.
    static std::optional<std::string> NativeLanguageName(const std::string& code);
};

} // namespace Zenvar
