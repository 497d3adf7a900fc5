#pragma once

#include "platform/uielements/StyleRule.h"
#include "platform/uielements/StyleTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::UIElements
{

class StyleSheet;

// Loads the text of a sheet named by an @import, relative to the importing sheet.
// Returns nothing when the sheet does not exist.
using StyleSheetLoader = std::function<std::shared_ptr<StyleSheet>(const std::string& path)>;

// A parsed style sheet: rules in source order and the sheets it imports. Rules of
// imported sheets come before the sheet's own rules in the cascade.
class StyleSheet
{
public:
    // Parses sheet text. Faults in the text are collected in Errors(); a bad
    // declaration or selector drops only itself, as style sheets do.
    static std::shared_ptr<StyleSheet> Parse(std::string_view text, std::string name = {},
                                             const StyleSheetLoader& loader = {});

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::vector<StyleRule>& Rules() const { return _rules; }
    const std::vector<std::shared_ptr<StyleSheet>>& Imports() const { return _imports; }
    const std::vector<std::string>& Errors() const { return _errors; }

    // The first property of that name over all rules; nothing when there is none.
    StyleProperty* TryGetProperty(std::string_view name);

    // Changes a custom property's single dimension value at run time (percent or
    // pixel length). Left alone when the property does not exist or is not one
    // dimension. Any other unit is a not-implemented error.
    void SetVariable(std::string_view name, Length value);

    // Changes whenever the sheet's values change at run time, so that elements
    // using the sheet renew their styles.
    uint64_t Version() const
    {
        uint64_t v = _version;
        for (auto& imported : _imports)
            v += imported->Version();
        return v;
    }
    void IncrementVersion() { ++_version; }

    // Whether this sheet or one it imports is `other`.
    bool Contains(const StyleSheet* other) const;

private:
    friend class StyleSheetParser;
    std::string _name;
    std::vector<StyleRule> _rules;
    std::vector<std::shared_ptr<StyleSheet>> _imports;
    std::vector<std::string> _errors;
    uint64_t _version = 1;
};

} // namespace Zenvar::UIElements
