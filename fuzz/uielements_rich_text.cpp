// Rich-text markup through the tag parser and the text layout.
#include "platform/uielements/RichText.h"
#include "platform/uielements/TextLayout.h"

#include <cstdint>
#include <string_view>

using namespace Zenvar::UIElements;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view markup(reinterpret_cast<const char*>(data), size);
    auto runs = RichText::Parse(markup);
    TextSettings settings;
    settings.widthLimit = 120;
    // The parity of the length picks the mode, so both are exercised without spending input bytes:
    // 10 bytes turn the ellipsis on, 11 turn it off.
    settings.ellipsis = size % 2 == 0;
    settings.heightLimit = 40;
    TextLayout::Build(runs, settings);
    // The same bytes are laid out once more as plain text, without going through the tag parser.
    TextLayout::Build(RichText::Plain(markup), settings);
    return 0;
}
