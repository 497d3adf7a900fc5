#pragma once

#include "platform/image/Image.h"
#include "platform/uielements/Panel.h"
#include "platform/uielements/VisualElement.h"

#include <memory>
#include <string>

namespace Zenvar::UIElements
{
class TemplateContainer;
}

namespace Zenvar::Testing
{

// A fixed 390×844 panel (scale 1) for screen tests: load templates, update, dump
// the tree as text and capture any element as a picture.
class UIHarness
{
public:
    static constexpr int Width = 390;
    static constexpr int Height = 844;

    UIHarness();
    ~UIHarness();
    UIHarness(const UIHarness&) = delete;
    UIHarness& operator=(const UIHarness&) = delete;

    UIElements::Panel& Panel() { return *_panel; }
    UIElements::VisualElement& Root() { return _panel->VisualTree(); }

    // Styles, layout and scheduled work of one frame.
    void Update() { _panel->Update(); }

    // Instantiates a template under the resources folder (e.g. "ui/x.tml") into the root.
    std::shared_ptr<UIElements::TemplateContainer> LoadTemplate(const std::string& path);
    UIElements::VisualElement* Find(const std::string& name) { return Root().Q(name); }

    // One line per element, indented two spaces per level:
    //   Type #name .class1 .class2 [display:none] [disabled] :hover:checked "text"
    std::string Dump(UIElements::VisualElement* from = nullptr);

    Imaging::Image Capture(UIElements::VisualElement* element = nullptr);
    // Writes a capture as PNG; false when the element has no size or the file fails.
    bool SavePng(const std::string& path, UIElements::VisualElement* element = nullptr);

private:
    std::unique_ptr<UIElements::Panel> _panel;
    std::string _previousRoot;
};

} // namespace Zenvar::Testing
