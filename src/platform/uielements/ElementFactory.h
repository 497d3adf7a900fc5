#pragma once

#include "platform/engine/Color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::UIElements
{

class VisualElement;

enum class AttributeType : uint8_t { String, Int, Float, Bool, Color, Enum };

// A typed attribute that templates may set on an element (kebab-case name).
struct AttributeDescription
{
    std::string name;
    AttributeType type = AttributeType::String;
    std::string defaultValue;
    std::vector<std::string> enumValues; // for Enum: the allowed values
    // Applies a checked value (already validated against the type).
    std::function<void(VisualElement&, const std::string&)> apply;
};

// How templates make elements of one type: a constructor and its attributes.
struct ElementTraits
{
    std::string typeName;
    std::function<std::shared_ptr<VisualElement>()> create;
    std::vector<AttributeDescription> attributes;
};

// The registry of element types that templates may name. The toolkit's own types
// (VisualElement, Label, TextElement, TemplateContainer) are always there.
class ElementFactory
{
public:
    static void Register(ElementTraits traits);
    static const ElementTraits* Find(std::string_view typeName);
    // Whether a value is well-formed for a type (and allowed for an enum).
    static bool Validate(const AttributeDescription& attribute, const std::string& value);
    // Helpers that read values validated by Validate.
    static int ToInt(const std::string& value);
    static float ToFloat(const std::string& value);
    static bool ToBool(const std::string& value);
    static Engine::Color ToColor(const std::string& value);
};

} // namespace Zenvar::UIElements
