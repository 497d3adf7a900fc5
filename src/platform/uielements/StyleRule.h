#pragma once

#include "platform/uielements/PseudoStates.h"
#include "platform/uielements/StyleToken.h"

#include <string>
#include <vector>

namespace Zenvar::UIElements
{

enum class StyleSelectorType : uint8_t { Wildcard, Type, Class, Name, PseudoClass };

struct StyleSelectorPart
{
    StyleSelectorType type = StyleSelectorType::Wildcard;
    std::string value;
    PseudoStates states = PseudoStates::None;  // required states (pseudo-class)
    bool negated = false;                      // :enabled is "not disabled"
};

// How a compound selector relates to the one before it in a complex selector.
enum class StyleSelectorRelationship : uint8_t { None, Child, Descendant };

struct StyleSelector
{
    std::vector<StyleSelectorPart> parts;
    StyleSelectorRelationship previousRelationship = StyleSelectorRelationship::None;
};

// One selector of a rule's selector list: compound selectors from left to right.
struct StyleComplexSelector
{
    std::vector<StyleSelector> selectors;
    int specificity = 0;
    std::string text;
};

struct StyleProperty
{
    std::string name;
    StyleValues values;
    int line = 0;
};

struct StyleRule
{
    std::vector<StyleComplexSelector> selectors;
    std::vector<StyleProperty> properties;
    int line = 0;
};

} // namespace Zenvar::UIElements
