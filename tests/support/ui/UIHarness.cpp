/*
 * Hosts a UI panel of fixed pixel size without a window, fills it from templates and turns it into
 * text or pictures that tests can compare. The constructor points the shared resource root at the
 * test resources and the destructor puts the earlier root back, so harnesses that overlap must end
 * in reverse order. Templates land under the panel's root element, where dumping and capturing
 * find them.
 */
#include "support/ui/UIHarness.h"

#include "platform/uielements/PanelRenderer.h"
#include "platform/uielements/TemplateAsset.h"
#include "platform/uielements/TemplateContainer.h"
#include "platform/uielements/TextElement.h"
#include "platform/uielements/UIResources.h"

#include <sstream>

namespace Zenvar::Testing
{

using namespace UIElements;

UIHarness::UIHarness()
{
    _previousRoot = UIResources::Root();
    UIResources::SetRoot(ZENVAR_RESOURCES_DIR);
    PanelSettings settings;
    settings.scaleMode = PanelScaleMode::ConstantPixelSize;
    settings.scale = 1;
    settings.referenceResolution = {static_cast<float>(Width), static_cast<float>(Height)};
    settings.displayRect = {0, 0, static_cast<float>(Width), static_cast<float>(Height)};
    _panel = std::make_unique<UIElements::Panel>(settings);
}

UIHarness::~UIHarness()
{
    // The panel goes first, while the resource root it was built with is still set.
    _panel.reset();
    UIResources::SetRoot(_previousRoot);
}

std::shared_ptr<TemplateContainer> UIHarness::LoadTemplate(const std::string& path)
{
    auto asset = TemplateAsset::Load(path);
    // A template that does not load leaves the tree as it was.
    if (!asset)
        return nullptr;
    auto container = asset->Instantiate();
    Root().Add(container);
    return container;
}

namespace
{
// Writes an element before its children. At depth 1, a hovered element named title with the text
// Hi gives two spaces, its type, then #title :hover "Hi".
void DumpElement(VisualElement& e, int depth, std::ostringstream& out)
{
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << e.TypeName();
    if (!e.Name().empty())
        out << " #" << e.Name();
    for (auto& c : e.GetClasses())
        out << " ." << c;
    // Hidden elements are marked rather than skipped, and their children are still written.
    if (e.ResolvedStyle().display == DisplayStyle::None)
        out << " [display:none]";
    if (!e.EnabledInHierarchy())
        out << " [disabled]";
    static const std::pair<PseudoStates, const char*> states[] = {{PseudoStates::Active, "active"},
                                                                  {PseudoStates::Hover, "hover"},
                                                                  {PseudoStates::Checked, "checked"},
                                                                  {PseudoStates::Focus, "focus"}};
    std::string pseudo;
    for (auto& [bit, name] : states)
        if (HasAny(e.GetPseudoStates(), bit))
            pseudo += std::string(":") + name;
    if (!pseudo.empty())
        out << " " << pseudo;
    if (auto* text = dynamic_cast<TextElement*>(&e))
    {
        std::string escaped;
        // Escaping line breaks keeps an element with multi-line text on one line of the dump.
        for (char ch : text->Text())
            escaped += ch == '\n' ? std::string("\\n") : (ch == '"' ? std::string("\\\"") : std::string(1, ch));
        out << " \"" << escaped << "\"";
    }
    out << "\n";
    for (auto& child : e.HierarchyChildren())
        DumpElement(*child, depth + 1, out);
}
} // namespace

std::string UIHarness::Dump(VisualElement* from)
{
    // Brings layout up to date before the walk reads resolved styles.
    _panel->ValidateLayout();
    std::ostringstream out;
    DumpElement(from ? *from : Root(), 0, out);
    return out.str();
}

Imaging::Image UIHarness::Capture(VisualElement* element)
{
    if (!element)
        return PanelRenderer::Render(*_panel);
    return PanelRenderer::Capture(*element);
}

bool UIHarness::SavePng(const std::string& path, VisualElement* element)
{
    return PanelRenderer::SavePng(Capture(element), path);
}

} // namespace Zenvar::Testing
