/*
 * Gives controls typed reads of custom style properties, style sheet lookup, and text and layout
 * measurement on demand. The typed getters share one helper that accepts only single-token values,
 * and they return nothing instead of converting between unrelated types. Most functions read the
 * resolved style as it stands; ComputeLayout is the one that first brings styles up to date, so
 * call it or FinishLayoutNow before relying on values after a change.
 */
#include "platform/uielements/StyleAccess.h"

#include "platform/uielements/FlexLayout.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/StyleResolver.h"
#include "platform/uielements/TemplateAsset.h"
#include "platform/uielements/TemplateContainer.h"
#include "platform/uielements/TextLayout.h"
#include "platform/uielements/VisualElement.h"

#include <cmath>

namespace Zenvar::UIElements
{

namespace
{
// Gives the token of a property made of exactly one, so "1px 2px" counts as missing. The pointer
// refers into the element's resolved style and must not be kept past a restyle.
const StyleToken* Single(const VisualElement& e, std::string_view name)
{
    auto& custom = e.ResolvedStyle().customProperties;
    auto it = custom.find(name);
    if (it == custom.end() || it->second.size() != 1)
        return nullptr;
    return &it->second[0];
}

std::shared_ptr<StyleSheet> FindIn(const std::shared_ptr<StyleSheet>& sheet, std::string_view name, int depth)
{
    // Bounds the recursion, also when sheets import each other in a circle.
    if (depth > 16)
        return nullptr;
    for (auto& imported : sheet->Imports())
    {
        if (imported->Name() == name)
            return imported;
        // The search goes depth first: an import's own imports come before the next import at this
        // level.
        if (auto found = FindIn(imported, name, depth + 1))
            return found;
    }
    return nullptr;
}
} // namespace

std::optional<float> StyleAccess::GetCustomFloat(const VisualElement& e, std::string_view name)
{
    auto* t = Single(e, name);
    // The unit is dropped, so 12px reads as 12.
    if (t && (t->type == StyleTokenType::Number || t->type == StyleTokenType::Dimension))
        return t->number;
    return std::nullopt;
}

std::optional<int> StyleAccess::GetCustomInt(const VisualElement& e, std::string_view name)
{
    auto f = GetCustomFloat(e, name);
    // The bound lies below int's maximum of 2147483647, so the conversion fits. Halves round away
    // from zero: 2.5 gives 3.
    if (!f || std::fabs(*f) > 2e9f)
        return std::nullopt;
    return static_cast<int>(std::lround(*f));
}

std::optional<bool> StyleAccess::GetCustomBool(const VisualElement& e, std::string_view name)
{
    auto* t = Single(e, name);
    // Only the bare keywords count; a quoted "true" is a string token and gives nothing.
    if (t && t->type == StyleTokenType::Keyword && (t->text == "true" || t->text == "false"))
        return t->text == "true";
    return std::nullopt;
}

std::optional<std::string> StyleAccess::GetCustomString(const VisualElement& e, std::string_view name)
{
    auto* t = Single(e, name);
    if (t && (t->type == StyleTokenType::String || t->type == StyleTokenType::Keyword || t->type == StyleTokenType::Url))
        return t->text;
    return std::nullopt;
}

std::optional<Engine::Color> StyleAccess::GetCustomColor(const VisualElement& e, std::string_view name)
{
    auto* t = Single(e, name);
    if (t && t->type == StyleTokenType::Color)
        return t->color;
    return std::nullopt;
}

std::shared_ptr<StyleSheet> StyleAccess::FindStyleSheet(const VisualElement& e, std::string_view name)
{
    for (auto& sheet : e.StyleSheets())
        if (sheet->Name() == name)
            return sheet;
    for (auto& sheet : e.StyleSheets())
        if (auto found = FindIn(sheet, name, 0))
            return found;
    return nullptr;
}

void StyleAccess::InheritStyleSheets(VisualElement& e, const VisualElement& from)
{
    for (auto* p = &from; p; p = p->Parent())
        if (!p->StyleSheets().empty())
        {
            for (auto& sheet : p->StyleSheets())
                e.AddStyleSheet(sheet);
            return;
        }
}

Engine::Vector2 StyleAccess::MeasureString(const VisualElement& e, const std::string& text, float widthLimit)
{
    const auto& s = e.ResolvedStyle();
    TextSettings settings;
    settings.fontFamily = s.fontFamily;
    settings.fontSize = s.fontSize;
    settings.fontStyle = s.fontStyle;
    settings.wrap = s.whiteSpace == WhiteSpace::Normal;
    settings.widthLimit = widthLimit;
    settings.letterSpacing = s.letterSpacing;
    auto result = TextLayout::Build(text, settings);
    // Rounds up to whole units, but first takes off a small tolerance so that float noise adds no
    // extra unit: 20.0004 gives 20, while 20.3 gives 21.
    return {std::ceil(result.size.x - 0.001f), std::ceil(result.size.y - 0.001f)};
}

Engine::Vector2 StyleAccess::ComputeLayout(VisualElement& e, float widthLimit)
{
    if (auto* panel = e.GetPanel())
        panel->UpdateStyles();
    else
    {
        // Outside a panel the update starts at the topmost ancestor, because the element's style
        // can depend on those above it.
        VisualElement* root = &e;
        while (root->Parent())
            root = root->Parent();
        StyleResolver::Update(*root);
    }
    return FlexLayout::ComputeSubtree(e, widthLimit, Undefined);
}

void StyleAccess::FinishLayoutNow(Panel& panel) { panel.ValidateLayout(); }

// Looks at display only, not at visibility, and does not update styles first.
bool StyleAccess::IsHierarchyDisplayed(const VisualElement& e)
{
    for (auto* p = &e; p; p = p->Parent())
        if (p->ResolvedStyle().display == DisplayStyle::None)
            return false;
    return true;
}

std::shared_ptr<VisualElement> StyleAccess::CloneTemplate(const TemplateAsset& asset) { return asset.Instantiate(); }

} // namespace Zenvar::UIElements
