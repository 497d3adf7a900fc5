#pragma once

#include "platform/engine/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::UIElements
{

// One run of text with the attributes its tags gave it. A sprite run holds no text.
struct RichTextRun
{
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::optional<Engine::Color> color;
    std::optional<Engine::Color> gradientTop, gradientBottom;
    float sizeScale = 1;              // relative to the element's font size
    std::optional<float> sizePixels;  // an absolute size, when given in px
    float spaceBefore = 0;            // horizontal space in px
    std::string link;                 // link id; empty when none
    bool isSprite = false;
    std::string spriteName;           // sprite by name
    int spriteIndex = -1;             // or by index
    std::string spriteAsset;          // the sprite set; empty for the default set
};

// The rich-text markup: color, b, i, s, u, strikethrough, size, space, gradient,
// sprite, noparse and link. Tags are case-insensitive; a tag that is unknown,
// malformed, or opened without being closed is shown as text; no input fails.
class RichText
{
public:
    // Hard limits that keep hostile input cheap.
    static constexpr size_t MaxNesting = 32;
    static constexpr size_t MaxLength = 64 * 1024;

    static std::vector<RichTextRun> Parse(std::string_view markup);
    // The text as plain runs: no tag is interpreted.
    static std::vector<RichTextRun> Plain(std::string_view text);
    // Text that must show literally inside markup (a name, a chat line): every '<'
    // is wrapped so that no tag, not even a closing noparse, can start in it.
    static std::string Escape(std::string_view text);
    // Named gradients that <gradient="name"> refers to.
    static void RegisterGradient(const std::string& name, Engine::Color top, Engine::Color bottom);
};

} // namespace Zenvar::UIElements
