/*
 * Checks how style values are mixed and how tweens write them to an element's inline style. The
 * first test calls the providers directly, without a running tween. The others start a tween
 * through TweenExtensions, step frames of a quarter second and read back what the element stores.
 * Tweens here set no duration and last one second, so two frames are the half-way point. The last
 * tests cover targets that are released and stopping by target.
 */
#include "TweenTestSupport.h"

#include "platform/base/Exceptions.h"
#include "platform/uielements/Image.h"
#include "platform/uielements/VisualElement.h"
#include "tween/InlineStyleProviders.h"
#include "tween/StyleProviders.h"
#include "tween/TweenExtensions.h"

#include <memory>

namespace TweenTests
{
namespace
{

using namespace Kiv::Tweening;
using Zenvar::UIElements::DimensionUnit;
using Zenvar::UIElements::StylePropertyId;
using Zenvar::UIElements::StyleToken;
using Zenvar::UIElements::StyleTokenType;
using Zenvar::UIElements::StyleValues;
using Zenvar::UIElements::VisualElement;

// A plain type whose members are style values.
struct Panel
{
    StyleLength height;
    StyleRotate spin;

    // Providers find a member by the name given here, so these strings must match those passed to
    // Get. The table is built on the first call and shared afterwards.
    static const Zenvar::MemberTable<Panel>& StaticMembers()
    {
        static const auto s_members = Zenvar::MemberTable<Panel>()
                                          .Field("height", &Panel::height, true)
                                          .Field("spin", &Panel::spin, true);
        return s_members;
    }
};

TEST(StyleInterpolationTest, StyleValuesMixTheirStoredNumbers)
{
    const StyleLengthProvider<Panel>* length = StyleLengthMemberProvider<Panel>::Get("height");
    // Numbers are mixed without converting units, and the unit comes from the end value: 10 px to
    // 50 percent at half gives 10 + 40 * 0.5 = 30 percent.
    StyleLength mixed = length->Evaluate(StyleLength{Length::Px(10)}, StyleLength{Length::Percent(50)}, 0.5f);
    EXPECT_FLOAT_EQ(mixed.value.value, 30);
    EXPECT_EQ(mixed.value.unit, LengthUnit::Percent);

    // A keyword is not looked at: its stored number is the start, the result explicit.
    StyleLength fromAuto{Length::Px(20), StyleKeyword::Auto};
    StyleLength explicitResult = length->Evaluate(fromAuto, StyleLength{Length::Px(40)}, 0.25f);
    EXPECT_FLOAT_EQ(explicitResult.value.value, 25);
    EXPECT_EQ(explicitResult.keyword, StyleKeyword::Undefined);

    // Unlike the length provider, this one labels its result as pixels even when both ends are
    // percentages: 10 to 50 still gives 30, but in pixels.
    InlineStyleTranslateProvider translate;
    StyleTranslate a;
    a.value.x = Length::Percent(10);
    StyleTranslate b;
    b.value.x = Length::Percent(50);
    b.value.z = 4;
    StyleTranslate t = translate.Evaluate(a, b, 0.5f);
    EXPECT_FLOAT_EQ(t.value.x.value, 30);
    EXPECT_EQ(t.value.x.unit, LengthUnit::Pixel);
    EXPECT_FLOAT_EQ(t.value.y.value, 0);
    EXPECT_EQ(t.value.y.unit, LengthUnit::Pixel);
    EXPECT_FLOAT_EQ(t.value.z, 2);

    const StyleRotateProvider<Panel>* rotate = StyleRotateMemberProvider<Panel>::Get("spin");
    // The angle behaves like the translation: 0 to 1 turn at half yields the bare number 0.5
    // labelled as degrees, not 180. The axis of the end value is dropped.
    StyleRotate zero;
    StyleRotate turn;
    turn.value.angle = Angle{1, AngleUnit::Turn};
    turn.value.axis = {1, 0, 0};
    StyleRotate half = rotate->Evaluate(zero, turn, 0.5f);
    EXPECT_FLOAT_EQ(half.value.angle.value, 0.5f);
    EXPECT_EQ(half.value.angle.unit, AngleUnit::Degree);
    EXPECT_FLOAT_EQ(half.value.axis.z, 1) << "the default axis";
}

class StyleTweenTest : public TweenFixture
{
protected:
    // Shared so that a test can release the last owner while a tween still targets the element.
    std::shared_ptr<VisualElement> _element = std::make_shared<VisualElement>();

    // Returns the stored inline values, or an empty list when the property is not set, so callers
    // can check the size first. The empty list is static because a reference to it is returned.
    // The element must still be held.
    const StyleValues& Inline(StylePropertyId id)
    {
        const StyleValues* values = _element->Style().Get(id);
        static const StyleValues none;
        return values ? *values : none;
    }
};

TEST_F(StyleTweenTest, ScaleFromNumbersAnimatesTheInlineScale)
{
    TweenExtensions::TweenScale(*_element, 0.8f, 1.0f).Play();
    ASSERT_EQ(Inline(StylePropertyId::Scale).size(), 2u);
    // Play has already written the start value, before a frame has passed. The single number goes
    // to both axes.
    EXPECT_FLOAT_EQ(Inline(StylePropertyId::Scale)[0].number, 0.8f);
    Frame(2);
    EXPECT_FLOAT_EQ(Inline(StylePropertyId::Scale)[0].number, 0.9f);
    EXPECT_FLOAT_EQ(Inline(StylePropertyId::Scale)[1].number, 0.9f);
}

TEST_F(StyleTweenTest, TranslateWithNumbersWritesPixelsWhateverTheUnitWas)
{
    _element->Style().Set(StylePropertyId::Translate, {StyleToken::Dimension(10, DimensionUnit::Percent),
                                                       StyleToken::Dimension(20, DimensionUnit::Percent)});
    TweenExtensions::TweenTranslate(*_element, 30, 40, 0).Play();
    Frame(2);
    const StyleValues& half = Inline(StylePropertyId::Translate);
    ASSERT_EQ(half.size(), 2u);
    // The stored 10 percent is taken as the number 10, so half way to 30 is 20 pixels; likewise 20
    // to 40 gives 30.
    EXPECT_FLOAT_EQ(half[0].number, 20);
    EXPECT_EQ(half[0].unit, DimensionUnit::Pixel);
    EXPECT_FLOAT_EQ(half[1].number, 30);
    EXPECT_EQ(half[1].unit, DimensionUnit::Pixel);
}

TEST_F(StyleTweenTest, OpacityStartsFromTheElementsOwnValueWhenNoInlineValueIsSet)
{
    // With nothing inline to start from, the tween begins at the element's opacity of 1, and half
    // way to 0 is 0.5.
    TweenExtensions::TweenOpacity(*_element, 0.0f).Play();
    Frame(2);
    ASSERT_EQ(Inline(StylePropertyId::Opacity).size(), 1u);
    EXPECT_FLOAT_EQ(Inline(StylePropertyId::Opacity)[0].number, 0.5f);
}

TEST_F(StyleTweenTest, NamedStyleMembers)
{
    TweenExtensions::TweenLength(*_element, "height", 10.0f, 50.0f).Play();
    // Set before the tween is made, because the tween is given only an end colour and starts from
    // this one. Ignoring alpha keeps 0.25 while red goes from 0 to 0.5.
    _element->Style().SetColor(StylePropertyId::BackgroundColor, {0, 0, 0, 0.25f});
    TweenExtensions::TweenColor(*_element, "backgroundColor", StyleColor{{1, 1, 1, 1}}, ColorOptions::IgnoreA)
        .Play();
    StyleRotate quarter;
    quarter.value.angle = Angle{90, AngleUnit::Degree};
    TweenExtensions::TweenRotate(*_element, "rotate", quarter).Play();
    Frame(2);
    EXPECT_FLOAT_EQ(Inline(StylePropertyId::Height).at(0).number, 30);
    EXPECT_EQ(Inline(StylePropertyId::Height).at(0).unit, DimensionUnit::Pixel);
    const auto& colour = Inline(StylePropertyId::BackgroundColor).at(0).color;
    EXPECT_FLOAT_EQ(colour.r, 0.5f);
    EXPECT_FLOAT_EQ(colour.a, 0.25f);
    EXPECT_FLOAT_EQ(Inline(StylePropertyId::Rotate).at(0).number, 45);

    // An unknown name is refused, and so is a known property of the wrong kind: scale exists but
    // is not a rotation.
    EXPECT_THROW(TweenExtensions::TweenLength(*_element, "heigth", 1.0f, 2.0f),
                 Zenvar::InvalidOperationException);
    EXPECT_THROW(TweenExtensions::TweenRotate(*_element, "scale", quarter),
                 Zenvar::InvalidOperationException);
}

TEST_F(StyleTweenTest, ATweenOfAnElementThatWentAwayEndsAtItsNextStep)
{
    Tween tween = TweenExtensions::TweenOpacity(*_element, 1.0f, 0.0f).OnStop(Note("stop")).Play();
    Frame();
    // Drops the only owner. The tween does not keep the element alive, and its next step frees it
    // without running the stop callback.
    _element.reset();
    Frame();
    EXPECT_FALSE(tween.isValid());
    EXPECT_TRUE(_events.empty());
}

TEST_F(StyleTweenTest, ImageAlphaKeepsTheTintChannels)
{
    auto image = std::make_shared<Zenvar::UIElements::Image>();
    image->SetTintColor({0.2f, 0.4f, 0.6f, 1});
    TweenExtensions::TweenAlpha(*image, 1.0f, 0.0f).Play();
    Frame(2);
    // Only alpha moves, from 1 to 0.5 at half time; red, green and blue are written back
    // unchanged.
    EXPECT_TRUE(image->TintColor() == Zenvar::Engine::Color(0.2f, 0.4f, 0.6f, 0.5f));
    Tween tween = TweenExtensions::TweenAlpha(*image, 1.0f).Play();
    image.reset();
    Frame();
    EXPECT_FALSE(tween.isValid()) << "held weakly";
}

TEST_F(StyleTweenTest, StopByTargetFindsTheElementsTweens)
{
    Tween a = TweenExtensions::TweenOpacity(*_element, 0.0f).Play();
    Tween b = TweenExtensions::TweenScale(*_element, 1.0f, 2.0f).Play();
    VisualElement other;
    Tween c = TweenExtensions::TweenOpacity(other, 0.0f).Play();
    // Both tweens of the element end although they drive different properties. They were given no
    // id, which the 0 matches, and the tween on the other element goes on.
    TweenExtensions::TweenStop(*_element, 0, false);
    EXPECT_FALSE(a.isValid() || b.isValid());
    EXPECT_TRUE(c.isValid());
}

} // namespace
} // namespace TweenTests
