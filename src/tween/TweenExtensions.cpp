/*
 * Turns a target, an end value and sometimes a start value into a tween by pairing them with a
 * provider that knows the value kind and how to reach the property. Fixed properties use the
 * shared constants below, while named style members and numbered shader properties get their
 * provider from a lookup at call time. Overloads taking loose numbers or names first convert them
 * and then call the typed overload, so each conversion has one place. The calls end in Tween::To
 * or Tween::FromTo, and the returned handle still has to be configured and played by the caller.
 */
#include "tween/TweenExtensions.h"

#include "tween/InlineStyleProviders.h"
#include "tween/MaterialProviders.h"
#include "tween/PropertyProvider.h"
#include "tween/ShaderPropertyIds.h"

namespace Kiv::Tweening
{

using namespace Zenvar::Engine;

namespace
{
// One shared provider per engine property, reached through its accessors.
const PropertyProvider<Vector3Provider<Transform>, &Transform::LocalPosition, &Transform::SetLocalPosition>
    s_transformLocalPositionProvider;
// The first template argument fixes the value kind and target type, the other two are the getter
// and setter. The object is const and shared by the tweens of this property, so per-tween values
// travel in the Variant arguments and not in the provider.
const PropertyProvider<QuaternionProvider<Transform>, &Transform::LocalRotation, &Transform::SetLocalRotation>
    s_transformLocalRotationProvider;
const PropertyProvider<Vector3Provider<Transform>, &Transform::LocalScale, &Transform::SetLocalScale>
    s_transformLocalScaleProvider;
// Separate from the local position provider because the accessors are part of the type: this one
// goes through Position and SetPosition.
const PropertyProvider<Vector3Provider<Transform>, &Transform::Position, &Transform::SetPosition>
    s_transformPositionProvider;
const PropertyProvider<QuaternionProvider<Transform>, &Transform::Rotation, &Transform::SetRotation>
    s_transformRotationProvider;
// The casts choose the getter without arguments and the setter that takes one colour. An
// overloaded member function has no single address, so it needs such a cast to serve as a template
// argument.
const PropertyProvider<ColorProvider<Material>, static_cast<Color (Material::*)() const>(&Material::GetColor),
                       static_cast<void (Material::*)(const Color&)>(&Material::SetColor)>
    s_materialColorProvider;

const PropertyProvider<FloatProvider<Camera>, &Camera::FieldOfView, &Camera::SetFieldOfView>
    s_cameraFieldOfViewProvider;
const PropertyProvider<ColorProvider<SpriteRenderer>, &SpriteRenderer::GetColor, &SpriteRenderer::SetColor>
    s_spriteColorProvider;

const PropertyProvider<FloatProvider<Zenvar::Audio::AudioSource>, &Zenvar::Audio::AudioSource::Volume,
                       &Zenvar::Audio::AudioSource::SetVolume>
    s_audioSourceVolumeProvider;

const PropertyProvider<ColorProvider<Zenvar::UIElements::Image>, &Zenvar::UIElements::Image::TintColor,
                       &Zenvar::UIElements::Image::SetTintColor>
    s_imageTintColorProvider;

// These three style values have provider classes of their own. Other style members are found by
// name through a Get function instead.
const InlineStyleTranslateProvider s_styleTranslateProvider;
const InlineStyleScaleProvider s_styleScaleProvider;
const InlineStyleRotateProvider s_styleRotateProvider;

// The lookup runs at the first call and not during the initialisation of file-scope objects, so it
// does not depend on the order in which source files are initialised. Later calls reuse the stored
// pointer.
const InlineStyleFloatProvider* StyleOpacityProvider()
{
    static const InlineStyleFloatProvider* s_provider = InlineStyleFloatProvider::Get("opacity");
    return s_provider;
}

// Only x and y are wrapped as pixel lengths; z is a plain number. For example, (10, 20, 0) becomes
// x = 10px, y = 20px, z = 0.
StyleTranslate PixelTranslate(float x, float y, float z)
{
    StyleTranslate t;
    t.value.x = Zenvar::UIElements::Length::Px(x);
    t.value.y = Zenvar::UIElements::Length::Px(y);
    t.value.z = z;
    return t;
}

StyleScale UniformScale(float value)
{
    StyleScale s;
    // Scales in the plane only: 2 gives (2, 2, 1), so the z factor stays at 1 for both ends of a
    // tween.
    s.value.value = {value, value, 1};
    return s;
}

StyleLength PixelLength(float value)
{
    return StyleLength{Zenvar::UIElements::Length::Px(value)};
}
} // namespace

Tween TweenExtensions::TweenAlpha(Image& image, float to)
{
    // The three zeros are fillers for channels that IgnoreRGB leaves out. Without that option they
    // would count as real end values and the tint would head for black.
    return Tween::To(&s_imageTintColorProvider, ElementTarget(image), Color{0, 0, 0, to},
                     ColorOptions::IgnoreRGB);
}

Tween TweenExtensions::TweenAlpha(Image& image, float from, float to)
{
    // Both ends carry zero colour channels, so the option is needed here for the start value as
    // well as for the end value.
    return Tween::FromTo(&s_imageTintColorProvider, ElementTarget(image), Color{0, 0, 0, from},
                         Color{0, 0, 0, to}, ColorOptions::IgnoreRGB);
}

Tween TweenExtensions::TweenTranslate(VisualElement& element, StyleTranslate to)
{
    // No options are passed, so the defaulted parameter of Tween::To supplies a value-initialised
    // one.
    return Tween::To(&s_styleTranslateProvider, ElementTarget(element), to);
}

Tween TweenExtensions::TweenTranslate(VisualElement& element, float x, float y, float z)
{
    return TweenTranslate(element, PixelTranslate(x, y, z));
}

Tween TweenExtensions::TweenTranslate(VisualElement& element, StyleTranslate from, StyleTranslate to)
{
    return Tween::FromTo(&s_styleTranslateProvider, ElementTarget(element), from, to);
}

Tween TweenExtensions::TweenTranslate(VisualElement& element, float fromX, float fromY, float fromZ,
                                      float toX, float toY, float toZ)
{
    // Both ends go through the same pixel conversion, so they have the same units before the
    // StyleTranslate overload makes the tween.
    return TweenTranslate(element, PixelTranslate(fromX, fromY, fromZ), PixelTranslate(toX, toY, toZ));
}

Tween TweenExtensions::TweenOpacity(VisualElement& element, float to)
{
    // Uses the cached opacity provider, which saves the caller the name and each later call the
    // lookup.
    return Tween::To(StyleOpacityProvider(), ElementTarget(element), StyleFloat{to});
}

Tween TweenExtensions::TweenOpacity(VisualElement& element, float from, float to)
{
    return Tween::FromTo(StyleOpacityProvider(), ElementTarget(element), StyleFloat{from}, StyleFloat{to});
}

Tween TweenExtensions::TweenScale(VisualElement& element, StyleScale to)
{
    return Tween::To(&s_styleScaleProvider, ElementTarget(element), to);
}

Tween TweenExtensions::TweenScale(VisualElement& element, float from, float to)
{
    // The converted arguments are StyleScale values, so the call resolves to the overload below
    // and not back to this one. From 0.5 to 1 becomes (0.5, 0.5, 1) to (1, 1, 1).
    return TweenScale(element, UniformScale(from), UniformScale(to));
}

Tween TweenExtensions::TweenScale(VisualElement& element, StyleScale from, StyleScale to)
{
    return Tween::FromTo(&s_styleScaleProvider, ElementTarget(element), from, to);
}

Tween TweenExtensions::TweenFloat(VisualElement& element, std::string_view name, StyleFloat to)
{
    // The provider is looked up on each call, unlike the one for opacity, which is kept after its
    // first use.
    return Tween::To(InlineStyleFloatProvider::Get(name), ElementTarget(element), to);
}

Tween TweenExtensions::TweenFloat(VisualElement& element, std::string_view name, StyleFloat from,
                                  StyleFloat to)
{
    return Tween::FromTo(InlineStyleFloatProvider::Get(name), ElementTarget(element), from, to);
}

Tween TweenExtensions::TweenLength(VisualElement& element, std::string_view name, StyleLength to)
{
    return Tween::To(InlineStyleLengthProvider::Get(name), ElementTarget(element), to);
}

Tween TweenExtensions::TweenLength(VisualElement& element, std::string_view name, float from, float to)
{
    // Plain numbers become pixel lengths here, so 0 to 120 runs from 0px to 120px. A length in
    // another unit has to come in as a StyleLength through the other overload.
    return TweenLength(element, name, PixelLength(from), PixelLength(to));
}

Tween TweenExtensions::TweenLength(VisualElement& element, std::string_view name, StyleLength from,
                                   StyleLength to)
{
    return Tween::FromTo(InlineStyleLengthProvider::Get(name), ElementTarget(element), from, to);
}

// The provider is the same whatever name is given; the name is only checked. The check comes
// first, so a wrong name is reported before a tween is made.
Tween TweenExtensions::TweenRotate(VisualElement& element, std::string_view name, StyleRotate to)
{
    // Only the inline style's "rotate" is a rotation; any other name fails the lookup.
    if (name != "rotate")
        Zenvar::Detail::ThrowMemberNotFound("IStyle", name);
    return Tween::To(&s_styleRotateProvider, ElementTarget(element), to);
}

Tween TweenExtensions::TweenColor(VisualElement& element, std::string_view name, StyleColor to,
                                  ColorOptions options)
{
    // The options go to the tween and play no part in the lookup, so one named provider serves
    // masked and full colour changes alike.
    return Tween::To(InlineStyleColorProvider::Get(name), ElementTarget(element), to, options);
}

Tween TweenExtensions::TweenLocalPosition(Transform& target, Vector3 to, Vector3Options options)
{
    return Tween::To(&s_transformLocalPositionProvider, target, to, options);
}

Tween TweenExtensions::TweenLocalRotation(Transform& target, Quaternion to)
{
    return Tween::To(&s_transformLocalRotationProvider, target, to);
}

Tween TweenExtensions::TweenLocalRotation(Transform& target, Vector3 eulerAngles)
{
    // The angles become one quaternion before the tween is made, so only the final orientation is
    // kept. An end of (0, 370, 0) describes the same orientation as (0, 10, 0), and full turns are
    // not counted.
    return Tween::To(&s_transformLocalRotationProvider, target, Quaternion::Euler(eulerAngles));
}

Tween TweenExtensions::TweenLocalScale(Transform& target, Vector3 to)
{
    return Tween::To(&s_transformLocalScaleProvider, target, to);
}

Tween TweenExtensions::TweenLocalScale(Transform& target, float to)
{
    // All three axes take the number, so 2 gives (2, 2, 2). This differs from the style scale,
    // where z stays at 1.
    return Tween::To(&s_transformLocalScaleProvider, target, Vector3{to, to, to});
}

Tween TweenExtensions::TweenLocalScale(Transform& target, float from, float to)
{
    return Tween::FromTo(&s_transformLocalScaleProvider, target, Vector3{from, from, from},
                         Vector3{to, to, to});
}

Tween TweenExtensions::TweenPosition(Transform& target, Vector3 to, Vector3Options options)
{
    // The options are handed on unchanged; the default declared in the header applies when the
    // caller leaves them out.
    return Tween::To(&s_transformPositionProvider, target, to, options);
}

Tween TweenExtensions::TweenRotation(Transform& target, Quaternion to)
{
    return Tween::To(&s_transformRotationProvider, target, to);
}

Tween TweenExtensions::TweenLookAt(Transform& target, Vector3 to)
{
    // The rotation is computed once, now, and does not follow anything that moves later. To face a
    // point, pass the point minus the position: from (1, 0, 0) towards (1, 0, 5) the direction is
    // (0, 0, 5).
    return Tween::To(&s_transformRotationProvider, target, Quaternion::LookRotation(to));
}

Tween TweenExtensions::TweenLookAt(Transform& target, Vector3 to, Vector3 up)
{
    // Same provider as without `up`; the extra vector only affects how the end rotation is
    // computed.
    return Tween::To(&s_transformRotationProvider, target, Quaternion::LookRotation(to, up));
}

Tween TweenExtensions::TweenVolume(AudioSource& target, float to)
{
    // The end value is passed on without a range check here.
    return Tween::To(&s_audioSourceVolumeProvider, target, to);
}

Tween TweenExtensions::TweenFieldOfView(Camera& target, float to)
{
    return Tween::To(&s_cameraFieldOfViewProvider, target, to);
}

Tween TweenExtensions::TweenColor(SpriteRenderer& target, Color to, ColorOptions options)
{
    return Tween::To(&s_spriteColorProvider, target, to, options);
}

Tween TweenExtensions::TweenAlpha(SpriteRenderer& target, float to)
{
    // Goes through the sprite's whole colour property, so IgnoreRGB is what keeps the zero
    // channels from being applied.
    return Tween::To(&s_spriteColorProvider, target, Color{0, 0, 0, to}, ColorOptions::IgnoreRGB);
}

Tween TweenExtensions::TweenColor(Material& target, Color to, ColorOptions options)
{
    return Tween::To(&s_materialColorProvider, target, to, options);
}

Tween TweenExtensions::TweenAlpha(Material& target, float to)
{
    return Tween::To(&s_materialColorProvider, target, Color{0, 0, 0, to}, ColorOptions::IgnoreRGB);
}

Tween TweenExtensions::TweenFloat(Material& target, int id, float to)
{
    // The material is used twice: to obtain the provider for this id, and as the target of the
    // tween.
    return Tween::To(MaterialProviderUtils::GetProvider<MaterialFloatProvider>(target, id), target, to);
}

Tween TweenExtensions::TweenFloat(Material& target, std::string_view name, float to)
{
    // The integer id selects the overload above, so a name and its id lead to the same provider
    // lookup.
    return TweenFloat(target, ShaderPropertyIds::PropertyToId(name), to);
}

Tween TweenExtensions::TweenColor(Material& target, int id, Color to, ColorOptions options)
{
    return Tween::To(MaterialProviderUtils::GetProvider<MaterialColorProvider>(target, id), target, to,
                     options);
}

Tween TweenExtensions::TweenColor(Material& target, std::string_view name, Color to, ColorOptions options)
{
    return TweenColor(target, ShaderPropertyIds::PropertyToId(name), to, options);
}

Tween TweenExtensions::TweenVector(Material& target, int id, Vector4 to, Vector4Options options)
{
    // The template argument decides the value kind asked for, so the id should belong to a vector
    // property and not to a float or colour one.
    return Tween::To(MaterialProviderUtils::GetProvider<MaterialVectorProvider>(target, id), target, to,
                     options);
}

Tween TweenExtensions::TweenVector(Material& target, std::string_view name, Vector4 to,
                                   Vector4Options options)
{
    return TweenVector(target, ShaderPropertyIds::PropertyToId(name), to, options);
}

Tween TweenExtensions::TweenFloat(MaterialPropertyBlock& target, int id, float to)
{
    // Property blocks have their own lookup and provider types, because the tween's target is the
    // block itself and not a material.
    return Tween::To(
        MaterialPropertyBlockProviderUtils::GetProvider<MaterialPropertyBlockFloatProvider>(target, id),
        target, to);
}

Tween TweenExtensions::TweenFloat(MaterialPropertyBlock& target, std::string_view name, float to)
{
    return TweenFloat(target, ShaderPropertyIds::PropertyToId(name), to);
}

Tween TweenExtensions::TweenColor(MaterialPropertyBlock& target, int id, Color to, ColorOptions options)
{
    return Tween::To(
        MaterialPropertyBlockProviderUtils::GetProvider<MaterialPropertyBlockColorProvider>(target, id),
        target, to, options);
}

Tween TweenExtensions::TweenColor(MaterialPropertyBlock& target, std::string_view name, Color to,
                                  ColorOptions options)
{
    return TweenColor(target, ShaderPropertyIds::PropertyToId(name), to, options);
}

Tween TweenExtensions::TweenVector(MaterialPropertyBlock& target, int id, Vector4 to, Vector4Options options)
{
    // Follows the same path as the material version, with the vector provider for blocks.
    return Tween::To(
        MaterialPropertyBlockProviderUtils::GetProvider<MaterialPropertyBlockVectorProvider>(target, id),
        target, to, options);
}

Tween TweenExtensions::TweenVector(MaterialPropertyBlock& target, std::string_view name, Vector4 to,
                                   Vector4Options options)
{
    return TweenVector(target, ShaderPropertyIds::PropertyToId(name), to, options);
}

} // namespace Kiv::Tweening
