/*
 * Holds a table from type names to the traits that create an element and apply its string
 * attributes. The built-in types are filled in on first use, Register adds or replaces entries,
 * and Find looks one up. Validate tells whether a string fits an attribute's type, while the To
 * functions convert without reporting errors and fall back to a fixed value.
 */
#include "platform/uielements/ElementFactory.h"

#include "platform/uielements/Image.h"
#include "platform/uielements/StyleSheetParser.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/TemplateContainer.h"
#include "platform/uielements/UIResources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

namespace Zenvar::UIElements
{

namespace
{
// Guards the map within Register and Find, but not the traits that Find hands out.
std::mutex s_mutex;

std::vector<AttributeDescription> TextAttributes()
{
    return {
        {"text", AttributeType::String, "", {},
         [](VisualElement& e, const std::string& v) {
             // The attribute does nothing on an element that is not a TextElement.
             if (auto* t = dynamic_cast<TextElement*>(&e))
                 t->SetText(v);
         }},
        {"enable-rich-text", AttributeType::Bool, "false", {},
         [](VisualElement& e, const std::string& v) {
             if (auto* t = dynamic_cast<TextElement*>(&e))
                 t->SetEnableRichText(ElementFactory::ToBool(v));
         }},
    };
}

std::map<std::string, ElementTraits, std::less<>>& Registry()
{
    // Built once, at the first call, even if several threads arrive together. The transparent
    // std::less<> lets Find search by string_view without making a string.
    static std::map<std::string, ElementTraits, std::less<>> registry = [] {
        std::map<std::string, ElementTraits, std::less<>> r;
        r["VisualElement"] = {"VisualElement", [] { return std::make_shared<VisualElement>(); }, {}};
        r["TemplateContainer"] = {"TemplateContainer", [] { return std::make_shared<TemplateContainer>(); }, {}};
        r["TextElement"] = {"TextElement", [] { return std::make_shared<TextElement>(); }, TextAttributes()};
        r["Label"] = {"Label", [] { return std::make_shared<Label>(); }, TextAttributes()};
        // The appliers of this entry cast without a check, so they must be given an Image.
        r["Image"] = {"Image",
                      [] { return std::make_shared<Image>(); },
                      {{"source", AttributeType::String, "", {},
                        [](VisualElement& e, const std::string& v) { static_cast<Image&>(e).SetImage(UIResources::LoadImage(v)); }},
                       {"scale-mode", AttributeType::Enum, "scale-to-fit", {"stretch-to-fill", "scale-and-crop", "scale-to-fit"},
                        [](VisualElement& e, const std::string& v) {
                            // Names other than the first two end as ScaleToFit, which is also what
                            // the listed default selects.
                            static_cast<Image&>(e).SetScaleMode(v == "stretch-to-fill"   ? ScaleMode::StretchToFill
                                                                : v == "scale-and-crop" ? ScaleMode::ScaleAndCrop
                                                                                        : ScaleMode::ScaleToFit);
                        }},
                       {"tint-color", AttributeType::Color, "#ffffff", {},
                        [](VisualElement& e, const std::string& v) {
                            static_cast<Image&>(e).SetTintColor(ElementFactory::ToColor(v));
                        }}}};
        return r;
    }();
    return registry;
}
} // namespace

void ElementFactory::Register(ElementTraits traits)
{
    std::lock_guard lock(s_mutex);
    auto name = traits.typeName;
    // A later registration under the same name replaces the earlier one, built-in types included.
    Registry()[name] = std::move(traits);
}

const ElementTraits* ElementFactory::Find(std::string_view typeName)
{
    std::lock_guard lock(s_mutex);
    auto it = Registry().find(typeName);
    // Map entries do not move, so the pointer outlasts the registration of other types.
    // Registering the same name again assigns over the object it points to.
    return it == Registry().end() ? nullptr : &it->second;
}

bool ElementFactory::Validate(const AttributeDescription& a, const std::string& value)
{
    switch (a.type)
    {
    case AttributeType::String:
        return true;
    case AttributeType::Int:
    {
        int v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole text must be used: "12px" parses as 12 but stops at the p and fails. Empty
        // text, a leading plus sign and numbers too large for an int fail too.
        return ec == std::errc() && p == value.data() + value.size();
    }
    case AttributeType::Float:
    {
        float v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // from_chars also accepts "inf" and "nan", which the last test turns away.
        return ec == std::errc() && p == value.data() + value.size() && std::isfinite(v);
    }
    case AttributeType::Bool:
        // Just these four spellings pass; "TRUE" and "1" do not.
        return value == "true" || value == "false" || value == "True" || value == "False";
    case AttributeType::Color:
        return StyleSheetParser::ParseColor(value).has_value();
    case AttributeType::Enum:
        return std::find(a.enumValues.begin(), a.enumValues.end(), value) != a.enumValues.end();
    }
    // Each case above returns, so this is reached only by a type value outside them.
    return false;
}

int ElementFactory::ToInt(const std::string& value)
{
    // from_chars leaves v alone when it fails, so "abc" or a number out of range gives 0. Trailing
    // text is ignored: "12px" gives 12, although Validate refuses it.
    int v = 0;
    std::from_chars(value.data(), value.data() + value.size(), v);
    return v;
}

float ElementFactory::ToFloat(const std::string& value)
{
    float v = 0;
    // As in ToInt, a failed parse leaves 0, and "1.5em" gives 1.5. No finite check is made here,
    // so "inf" comes through as infinity.
    std::from_chars(value.data(), value.data() + value.size(), v);
    return v;
}

// Text other than these two spellings counts as false, so a misspelt value is not told apart from
// "false".
bool ElementFactory::ToBool(const std::string& value) { return value == "true" || value == "True"; }

Engine::Color ElementFactory::ToColor(const std::string& value)
{
    // Text that does not parse as a colour gives Clear rather than an error; call Validate first
    // to tell the two apart.
    return StyleSheetParser::ParseColor(value).value_or(Engine::Color::Clear());
}

} // namespace Zenvar::UIElements
