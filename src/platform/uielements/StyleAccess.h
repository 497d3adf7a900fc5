#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/uielements/StyleSheet.h"
#include "platform/uielements/StyleTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zenvar::UIElements
{

class VisualElement;
class Panel;
class TemplateAsset;

// What controls need of the toolkit's styles and layout beyond the element API.
class StyleAccess
{
public:
    // A resolved custom property (--name) read as the type; nothing when missing
    // or not of that type.
    static std::optional<float> GetCustomFloat(const VisualElement& e, std::string_view name);
    static std::optional<int> GetCustomInt(const VisualElement& e, std::string_view name);
    static std::optional<bool> GetCustomBool(const VisualElement& e, std::string_view name);
    static std::optional<std::string> GetCustomString(const VisualElement& e, std::string_view name);
    static std::optional<Engine::Color> GetCustomColor(const VisualElement& e, std::string_view name);

    // Among the element's own sheets in order the first named `name`, else the
    // first of that name among their imports (all levels).
    static std::shared_ptr<StyleSheet> FindStyleSheet(const VisualElement& e, std::string_view name);
    // Adds, in order, the sheets of the first element that has any, walking up from `from`.
    static void InheritStyleSheets(VisualElement& e, const VisualElement& from);

    // The size of a string in the element's font style; a trailing line feed
    // counts as a line. NaN: no width limit.
    static Engine::Vector2 MeasureString(const VisualElement& e, const std::string& text, float widthLimit = Undefined);
    // Brings styles up to date and lays the element's subtree out on its own
    // with an optional width limit; returns its size.
    static Engine::Vector2 ComputeLayout(VisualElement& e, float widthLimit = Undefined);
    // The panel's pending style and layout work, done now.
    static void FinishLayoutNow(Panel& panel);
    // True when the element and all its ancestors are displayed (resolved display).
    static bool IsHierarchyDisplayed(const VisualElement& e);
    // A fresh copy of a template's elements.
    static std::shared_ptr<VisualElement> CloneTemplate(const TemplateAsset& asset);
};

} // namespace Zenvar::UIElements
