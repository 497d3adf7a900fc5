// Template documents through the reader and instantiation.
#include "platform/uielements/Panel.h"
#include "platform/uielements/TemplateAsset.h"
#include "platform/uielements/TemplateContainer.h"

#include <cstdint>
#include <string_view>

using namespace Zenvar::UIElements;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    // Nothing is caught here, so an exception from parsing, instantiating or updating stops the
    // fuzzer as a finding, whatever the input was.
    auto asset = TemplateAsset::Parse(xml, "ui/fuzz.tml");
    auto container = asset->Instantiate();
    Panel panel;
    panel.VisualTree().Add(container);
    panel.Update();
    return 0;
}
