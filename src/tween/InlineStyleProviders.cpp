/*
 * Reads and writes inline styles of visual elements as typed values for tweens. The property name
 * is resolved to an id once, in the InlineStyleProperty constructor, while rotate, scale and
 * translate use fixed ids. Each GetValue prefers the inline value if it has a form it can read and
 * otherwise falls back to the element's resolved style. Each SetValue writes an inline value, so
 * the next read finds what the tween wrote last.
 */
#include "tween/InlineStyleProviders.h"

#include "core/FastMember.h"
#include "platform/uielements/ResolvedStyle.h"

#include <cctype>
#include <cmath>

namespace Kiv::Tweening
{

using namespace Zenvar::UIElements;
using Id = StylePropertyId;

namespace
{
// "fontSize" is the property "font-size".
std::string StyleName(std::string_view memberName)
{
    std::string name;
    for (char c : memberName)
    {
        // Each capital starts a new word, so a name that begins with one would get a leading dash:
        // "FontSize" becomes "-font-size".
        if (std::isupper(static_cast<unsigned char>(c)))
        {
            name += '-';
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        else
        {
            name += c;
        }
    }
    return name;
}

VisualElement& Checked(VisualElement* target)
{
    // Both directions of every provider pass through here before they touch the element.
    if (target == nullptr)
        Detail::ThrowNullTarget();
    return *target;
}

const StyleToken* Single(const InlineStyle& style, Id id)
{
    const StyleValues* values = style.Get(id);
    // A property that is unset or has several values gives null, which sends the caller to the
    // resolved style.
    if (values == nullptr || values->size() != 1)
        return nullptr;
    return &values->front();
}

std::optional<Length> TokenLength(const StyleToken& t)
{
    // Percent is the one unit kept apart. Any other dimension and a bare number are read as
    // pixels, so 50% stays 50 percent and 12 becomes 12px.
    if (t.type == StyleTokenType::Dimension && t.unit == DimensionUnit::Percent)
        return Length::Percent(t.number);
    if (t.type == StyleTokenType::Dimension || t.type == StyleTokenType::Number)
        return Length::Px(t.number);
    // Keywords such as auto have no length.
    return std::nullopt;
}

StyleToken LengthToken(Length length)
{
    // The reverse of TokenLength: whatever is not percent is written in pixels.
    return StyleToken::Dimension(length.value, length.unit == LengthUnit::Percent ? DimensionUnit::Percent
                                                                                  : DimensionUnit::Pixel);
}

std::optional<float> ResolvedFloat(const ResolvedStyle& s, Id id)
{
    // Properties listed here have a float fallback. A new float property needs a case, or its
    // tween starts from the Null keyword when no inline number is set.
    switch (id)
    {
    case Id::Opacity:
        return s.opacity;
    case Id::FlexGrow:
        return s.flexGrow;
    case Id::FlexShrink:
        return s.flexShrink;
    case Id::FontSize:
        return s.fontSize;
    case Id::LetterSpacing:
        return s.letterSpacing;
    default:
        return std::nullopt;
    }
}

std::optional<Length> ResolvedLength(const ResolvedStyle& s, Id id)
{
    switch (id)
    {
    // Width and height come from their style fields, unlike the sides below; as lengths they can
    // carry a keyword, which GetValue passes on.
    case Id::Width:
        return s.widthStyle;
    case Id::Height:
        return s.heightStyle;
    case Id::Left:
        return s.left;
    case Id::Top:
        return s.top;
    case Id::Right:
        return s.right;
    case Id::Bottom:
        return s.bottom;
    case Id::MarginLeft:
        return s.marginLeft;
    case Id::MarginTop:
        return s.marginTop;
    case Id::MarginRight:
        return s.marginRight;
    case Id::MarginBottom:
        return s.marginBottom;
    case Id::PaddingLeft:
        return s.paddingLeft;
    case Id::PaddingTop:
        return s.paddingTop;
    case Id::PaddingRight:
        return s.paddingRight;
    case Id::PaddingBottom:
        return s.paddingBottom;
    case Id::FontSize:
        // The resolved font size is a plain number, so it is wrapped as pixels here; ResolvedFloat
        // returns the same field unwrapped.
        return Length::Px(s.fontSize);
    default:
        return std::nullopt;
    }
}

std::optional<Zenvar::Engine::Color> ResolvedColor(const ResolvedStyle& s, Id id)
{
    // The three color properties with a fallback; for any other id the caller reports Null.
    switch (id)
    {
    case Id::Color:
        return s.color;
    case Id::BackgroundColor:
        return s.backgroundColor;
    case Id::BackgroundImageTintColor:
        return s.backgroundImageTintColor;
    default:
        return std::nullopt;
    }
}

std::optional<Angle> TokenAngle(const StyleToken& t)
{
    // A bare number counts as degrees.
    if (t.type == StyleTokenType::Number)
        return Angle{t.number, AngleUnit::Degree};
    if (t.type != StyleTokenType::Dimension)
        return std::nullopt;
    switch (t.unit)
    {
    case DimensionUnit::Degree:
        return Angle{t.number, AngleUnit::Degree};
    case DimensionUnit::Radian:
        return Angle{t.number, AngleUnit::Radian};
    case DimensionUnit::Turn:
        return Angle{t.number, AngleUnit::Turn};
    // A dimension that is no angle, such as a pixel value, is refused, so the caller falls back to
    // the resolved rotation.
    default:
        return std::nullopt;
    }
}

StyleToken AngleToken(Angle angle)
{
    switch (angle.unit)
    {
    case AngleUnit::Radian:
        return StyleToken::Dimension(angle.value, DimensionUnit::Radian);
    case AngleUnit::Turn:
        return StyleToken::Dimension(angle.value, DimensionUnit::Turn);
    // The toolkit has no gradians: written as the same turn in degrees.
    case AngleUnit::Gradian:
        // 400 gradians make a full turn, so 100 become 90 degrees.
        return StyleToken::Dimension(angle.value * 0.9f, DimensionUnit::Degree);
    default:
        return StyleToken::Dimension(angle.value, DimensionUnit::Degree);
    }
}

bool IsNoneKeyword(const StyleValues* values)
{
    // The size test comes before front(), which must not be called on an empty list.
    return values != nullptr && values->size() == 1 && values->front().type == StyleTokenType::Keyword &&
           values->front().text == "none";
}
} // namespace

InlineStyleProperty::InlineStyleProperty(std::string_view memberName)
{
    // "backgroundColor" is looked up as "background-color". An unknown name throws here, when the
    // provider is built, and not in the middle of a tween.
    auto id = FindStyleProperty(StyleName(memberName));
    if (!id)
        Zenvar::Detail::ThrowMemberNotFound("IStyle", memberName);
    _id = *id;
}

StyleFloat InlineStyleFloatProvider::GetValue(VisualElement* target) const
{
    VisualElement& element = Checked(target);
    // An inline value of another type, such as a keyword, is skipped in favour of the resolved
    // number.
    if (const StyleToken* t = Single(element.Style(), PropertyId()); t && t->type == StyleTokenType::Number)
        return StyleFloat{t->number};
    if (auto v = ResolvedFloat(element.ResolvedStyle(), PropertyId()))
        return StyleFloat{*v};
    // Neither source has a number: 0 with the Null keyword lets the caller tell this from a real
    // 0.
    return StyleFloat{0, StyleKeyword::Null};
}

void InlineStyleFloatProvider::SetValue(VisualElement* target, StyleFloat value) const
{
    Checked(target).Style().SetFloat(PropertyId(), value.value);
}

StyleLength InlineStyleLengthProvider::GetValue(VisualElement* target) const
{
    VisualElement& element = Checked(target);
    // Only an inline length that is a real value is taken; a keyword falls through to the resolved
    // style.
    if (auto l = element.Style().GetLength(PropertyId()); l && l->IsValue())
        return StyleLength{*l};
    if (auto l = ResolvedLength(element.ResolvedStyle(), PropertyId()))
    {
        // Auto and none keep their keyword; their number (0) is what a tween starts from.
        StyleLength result{*l, l->keyword};
        // A NaN start would make every interpolated value NaN as well.
        result.value.value = std::isnan(l->value) ? 0.0f : l->value;
        return result;
    }
    return StyleLength{Length{}, StyleKeyword::Null};
}

void InlineStyleLengthProvider::SetValue(VisualElement* target, StyleLength value) const
{
    Length length = value.value;
    // A value read from auto still carries that keyword. Clearing it makes the write a plain
    // length, so a tween from auto to 120px writes its numbers and not auto again.
    length.keyword = StyleKeyword::Undefined;
    Checked(target).Style().SetLength(PropertyId(), length);
}

StyleColor InlineStyleColorProvider::GetValue(VisualElement* target) const
{
    VisualElement& element = Checked(target);
    // Same order as for floats: a single inline color first, then the resolved one.
    if (const StyleToken* t = Single(element.Style(), PropertyId()); t && t->type == StyleTokenType::Color)
        return StyleColor{t->color};
    if (auto c = ResolvedColor(element.ResolvedStyle(), PropertyId()))
        return StyleColor{*c};
    return StyleColor{{}, StyleKeyword::Null};
}

void InlineStyleColorProvider::SetValue(VisualElement* target, StyleColor value) const
{
    Checked(target).Style().SetColor(PropertyId(), value.value);
}

StyleRotate InlineStyleRotateProvider::GetValue(VisualElement* target) const
{
    VisualElement& element = Checked(target);
    const StyleValues* values = element.Style().Get(Id::Rotate);
    StyleRotate result;
    // Tested first, because the none keyword is also a single token but has no angle to read.
    if (IsNoneKeyword(values))
    {
        result.value.isNone = true;
        result.keyword = StyleKeyword::None;
        return result;
    }
    // Keeps the unit the style was written in, so an inline 0.5 turn is read as 0.5 turn and not
    // as 180 degrees.
    if (const StyleToken* t = Single(element.Style(), Id::Rotate))
    {
        if (auto angle = TokenAngle(*t))
        {
            result.value.angle = *angle;
            return result;
        }
    }
    // The fallback is in degrees whatever unit the style used.
    result.value.angle = Angle{element.ResolvedStyle().rotateDegrees, AngleUnit::Degree};
    return result;
}

void InlineStyleRotateProvider::SetValue(VisualElement* target, StyleRotate value) const
{
    // Only the angle is written; the none flag and the keyword of the value are dropped, so a
    // tween that started from none writes real angles.
    Checked(target).Style().Set(Id::Rotate, {AngleToken(value.value.angle)});
}

StyleScale InlineStyleScaleProvider::GetValue(VisualElement* target) const
{
    VisualElement& element = Checked(target);
    const StyleValues* values = element.Style().Get(Id::Scale);
    StyleScale result;
    // Accepts one to three values that start with a number; anything else, such as a keyword, uses
    // the resolved scale.
    if (values != nullptr && !values->empty() && values->size() <= 3 &&
        values->front().type == StyleTokenType::Number)
    {
        float x = (*values)[0].number;
        // A single number scales both axes: "2" reads as (2, 2, 1), "2 3" as (2, 3, 1).
        float y = values->size() >= 2 ? (*values)[1].number : x;
        float z = values->size() == 3 ? (*values)[2].number : 1.0f;
        result.value.value = {x, y, z};
        return result;
    }
    auto resolved = element.ResolvedStyle().scale;
    // The resolved scale supplies only x and y, so z takes the neutral 1.
    result.value.value = {resolved.x, resolved.y, 1};
    return result;
}

void InlineStyleScaleProvider::SetValue(VisualElement* target, StyleScale value) const
{
    // The toolkit scales in two dimensions: x and y are written.
    Checked(target).Style().Set(
        Id::Scale, {StyleToken::Number(value.value.value.x), StyleToken::Number(value.value.value.y)});
}

StyleTranslate InlineStyleTranslateProvider::GetValue(VisualElement* target) const
{
    VisualElement& element = Checked(target);
    const StyleValues* values = element.Style().Get(Id::Translate);
    StyleTranslate result;
    if (values != nullptr && !values->empty() && values->size() <= 3)
    {
        auto x = TokenLength((*values)[0]);
        // A missing second value means no vertical shift: "10px" reads as x 10, y 0.
        auto y = values->size() >= 2 ? TokenLength((*values)[1]) : std::optional<Length>(Length::Px(0));
        // Both axes must be lengths; if either is a keyword, the whole inline value is passed
        // over, so x and y come from the same source.
        if (x && y)
        {
            result.value.x = *x;
            result.value.y = *y;
            // The third value is taken as a bare number without its unit; a keyword leaves z at
            // its default.
            if (values->size() == 3 && (*values)[2].type != StyleTokenType::Keyword)
                result.value.z = (*values)[2].number;
            return result;
        }
    }
    // Taken as lengths, so a unit the resolved style carries is kept, and LengthToken writes
    // percent back as percent.
    const ResolvedStyle& resolved = element.ResolvedStyle();
    result.value.x = resolved.translateX;
    result.value.y = resolved.translateY;
    return result;
}

void InlineStyleTranslateProvider::SetValue(VisualElement* target, StyleTranslate value) const
{
    // The toolkit translates in two dimensions: x and y are written.
    Checked(target).Style().Set(Id::Translate, {LengthToken(value.value.x), LengthToken(value.value.y)});
}

} // namespace Kiv::Tweening
