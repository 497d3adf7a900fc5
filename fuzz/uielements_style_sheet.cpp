// Style-sheet text through the parser and the cascade of a small tree.
#include "platform/uielements/Panel.h"
#include "platform/uielements/StyleSheet.h"
#include "platform/uielements/VisualElement.h"

#include <cstdint>
#include <string_view>

using namespace Zenvar::UIElements;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Any import yields the first 64 characters of the same text, or all of it when shorter. That
    // inner parse gets no loader, so a sheet that imports itself does not come back through this
    // lambda.
    StyleSheetLoader loader = [&](const std::string&) { return StyleSheet::Parse(text.substr(0, 64), "imported"); };
    auto sheet = StyleSheet::Parse(text, "fuzz", loader);
    Panel panel;
    auto parent = std::make_shared<VisualElement>();
    // The classes, the name and the hover state give selectors something to match.
    parent->AddToClassList("a");
    parent->SetName("n");
    auto child = std::make_shared<VisualElement>();
    child->AddToClassList("b");
    child->SetPseudoState(PseudoStates::Hover, true);
    parent->Add(child);
    parent->AddStyleSheet(sheet);
    panel.VisualTree().Add(parent);
    panel.Update();
    return 0;
}
