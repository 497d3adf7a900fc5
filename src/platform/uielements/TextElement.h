#pragma once

#include "platform/uielements/TextLayout.h"
#include "platform/uielements/VisualElement.h"

#include <optional>
#include <string>

namespace Zenvar::UIElements
{

// An element that shows text in its resolved font, size, colour, alignment,
// white-space and overflow. Text is shown as it stands unless rich text is
// enabled: text from the server or from other players never turns into markup
// by accident.
class TextElement : public VisualElement
{
public:
    TextElement();
    explicit TextElement(std::string text);
    std::string_view TypeName() const override { return "TextElement"; }

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    bool EnableRichText() const { return _richText; }
    void SetEnableRichText(bool enable);

    // The text laid out for the element's current content width.
    const TextLayoutResult& Layout() const;
    using VisualElement::Layout;
    // The link under a point in the element's space; empty when none.
    std::string LinkAt(Engine::Vector2 localPoint) const;
    // Where the text's origin sits inside the element (alignment inside the box).
    Engine::Vector2 TextOrigin() const;

    // The size a string takes in this element's style (a trailing line feed
    // counts as a line); NaN width means no limit.
    Engine::Vector2 MeasureTextSize(const std::string& text, float width, MeasureMode widthMode, float height,
                                    MeasureMode heightMode) const;

    Engine::Vector2 MeasureContent(float width, MeasureMode widthMode, float height, MeasureMode heightMode) override;
    void PaintContent(Painter& painter) override;

protected:
    void OnStyleResolved() override;
    TextSettings Settings(float widthLimit) const;

private:
    std::string _text;
    bool _richText = false;
    mutable std::optional<TextLayoutResult> _cached;
    mutable float _cachedWidth = -1;
    // Recent measures of the element's own text (the layout asks several times per pass).
    struct Measured
    {
        float width;
        MeasureMode mode;
        Engine::Vector2 size;
    };
    std::vector<Measured> _measures;
};

class Label : public TextElement
{
public:
    Label() = default;
    explicit Label(std::string text) : TextElement(std::move(text)) {}
    std::string_view TypeName() const override { return "Label"; }
};

} // namespace Zenvar::UIElements
