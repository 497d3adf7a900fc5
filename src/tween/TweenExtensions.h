/*
 * Offers static functions that find the provider for a property and return a new tween for it,
 * which the caller then adjusts with modifiers and starts with Play. Overload resolution does much
 * of the work: the static type of the target and the type of the value decide whether a call
 * reaches an engine property, a shader property, an inline style or a member table. The templates
 * are defined here because they work for any target type, and the others in the source file. UI
 * elements pass through ElementTarget first, which decides how the tween holds them. No state is
 * kept in the class.
 */
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MaterialPropertyBlock.h"
#include "platform/gfx/SpriteRenderer.h"
#include "platform/uielements/Image.h"
#include "platform/uielements/VisualElement.h"
#include "tween/MemberProvider.h"
#include "tween/ProviderOptions.h"
#include "tween/StyleValues.h"
#include "tween/Tween.h"

#include <string_view>

namespace Kiv::Tweening
{

// Helpers that pick the provider for a kind of target and property and make the
// tween (in the Created state): engine objects, materials, and any named member of
// any type with a member table.
class TweenExtensions
{
public:
    using Transform = Zenvar::Engine::Transform;
    using Material = Zenvar::Engine::Material;
    using MaterialPropertyBlock = Zenvar::Engine::MaterialPropertyBlock;
    using Vector2 = Zenvar::Engine::Vector2;
    using Vector3 = Zenvar::Engine::Vector3;
    using Vector4 = Zenvar::Engine::Vector4;
    using Quaternion = Zenvar::Engine::Quaternion;
    using Color = Zenvar::Engine::Color;

    // Transforms
    static Tween TweenLocalPosition(Transform& target, Vector3 to,
                                    Vector3Options options = Vector3Options::None);
    // Takes no options, unlike the position helpers: a quaternion's components are not offered for
    // separate masking.
    static Tween TweenLocalRotation(Transform& target, Quaternion to);
    // Euler angles in degrees.
    static Tween TweenLocalRotation(Transform& target, Vector3 eulerAngles);
    static Tween TweenLocalScale(Transform& target, Vector3 to);
    // One factor for all three axes, z included: 0.5 means (0.5, 0.5, 0.5).
    static Tween TweenLocalScale(Transform& target, float to);
    // Names both ends, so the start is the caller's value: 0 to 1 runs from (0, 0, 0) to (1, 1,
    // 1).
    static Tween TweenLocalScale(Transform& target, float from, float to);
    static Tween TweenPosition(Transform& target, Vector3 to, Vector3Options options = Vector3Options::None);
    static Tween TweenRotation(Transform& target, Quaternion to);
    // To the rotation that looks along the direction `to` (not towards a point).
    static Tween TweenLookAt(Transform& target, Vector3 to);
    // `up` settles the roll around the viewing direction, which the direction alone leaves open.
    static Tween TweenLookAt(Transform& target, Vector3 to, Vector3 up);

    // Audio sources (borrowed: a source must outlive its tweens).
    using AudioSource = Zenvar::Audio::AudioSource;
    // The number goes to the source's volume accessors as given; keep it in the range that the
    // source accepts.
    static Tween TweenVolume(AudioSource& target, float to);

    // Cameras and sprites.
    using Camera = Zenvar::Engine::Camera;
    using SpriteRenderer = Zenvar::Engine::SpriteRenderer;
    static Tween TweenFieldOfView(Camera& target, float to);
    // Pass an option such as IgnoreRGB to leave channels out; with None the whole colour takes
    // part.
    static Tween TweenColor(SpriteRenderer& target, Color to, ColorOptions options = ColorOptions::None);
    // Only alpha changes.
    static Tween TweenAlpha(SpriteRenderer& target, float to);

    // Materials: the main colour, and numbered or named shader properties.
    static Tween TweenColor(Material& target, Color to, ColorOptions options = ColorOptions::None);
    // Changes the alpha of the main colour, the same property that the colour overload without a
    // name or id uses, so two such tweens at once write to the same place.
    static Tween TweenAlpha(Material& target, float to);
    // `id` is the number that ShaderPropertyIds::PropertyToId gives for a name. Code that makes
    // many tweens can keep it and skip the conversion.
    static Tween TweenFloat(Material& target, int id, float to);
    static Tween TweenFloat(Material& target, std::string_view name, float to);
    // The extra id is what separates this overload from the main colour one above.
    static Tween TweenColor(Material& target, int id, Color to, ColorOptions options = ColorOptions::None);
    static Tween TweenColor(Material& target, std::string_view name, Color to,
                            ColorOptions options = ColorOptions::None);
    static Tween TweenVector(Material& target, int id, Vector4 to,
                             Vector4Options options = Vector4Options::None);
    static Tween TweenVector(Material& target, std::string_view name, Vector4 to,
                             Vector4Options options = Vector4Options::None);
    // The block is the target, so the tween works on the values in the block and leaves the
    // material out of it.
    static Tween TweenFloat(MaterialPropertyBlock& target, int id, float to);
    static Tween TweenFloat(MaterialPropertyBlock& target, std::string_view name, float to);
    static Tween TweenColor(MaterialPropertyBlock& target, int id, Color to,
                            ColorOptions options = ColorOptions::None);
    static Tween TweenColor(MaterialPropertyBlock& target, std::string_view name, Color to,
                            ColorOptions options = ColorOptions::None);
    static Tween TweenVector(MaterialPropertyBlock& target, int id, Vector4 to,
                             Vector4Options options = Vector4Options::None);
    static Tween TweenVector(MaterialPropertyBlock& target, std::string_view name, Vector4 to,
                             Vector4Options options = Vector4Options::None);

    // Any named member of a type with a member table.
    template <class T> static Tween TweenFloat(T& target, std::string_view name, float to)
    {
        // The member is looked up in the table of T, the static type of the argument. An object
        // passed through a reference to its base is searched as that base. Where a non-template
        // overload fits equally well, as for a Material, it is preferred and the name means a
        // shader property.
        return Tween::To(FloatMemberProvider<T>::Get(name), target, to);
    }
    template <class T> static Tween TweenFloat(T& target, std::string_view name, float from, float to)
    {
        // The same lookup as with an end value only; the start is given too.
        return Tween::FromTo(FloatMemberProvider<T>::Get(name), target, from, to);
    }
    template <class T> static Tween TweenDouble(T& target, std::string_view name, double to)
    {
        // A separate name and not an overload of TweenFloat, so a literal such as 1.0 does not
        // silently switch the value kind.
        return Tween::To(DoubleMemberProvider<T>::Get(name), target, to);
    }
    template <class T>
    static Tween TweenInt(T& target, std::string_view name, int32_t to, IntOptions options = IntOptions::None)
    {
        // The value is converted to int32_t at the call, before the tween sees it: 2.9 arrives as
        // 2.
        return Tween::To(IntMemberProvider<T>::Get(name), target, to, options);
    }
    template <class T>
    static Tween TweenUInt(T& target, std::string_view name, uint32_t to,
                           UIntOptions options = UIntOptions::None)
    {
        // A negative argument wraps on conversion: -1 arrives as 4294967295.
        return Tween::To(UIntMemberProvider<T>::Get(name), target, to, options);
    }
    template <class T>
    static Tween TweenLong(T& target, std::string_view name, int64_t to,
                           LongOptions options = LongOptions::None)
    {
        // The parameter has 64 bits, so an end value such as 5000000000 arrives whole, which
        // TweenInt's parameter could not hold.
        return Tween::To(LongMemberProvider<T>::Get(name), target, to, options);
    }
    template <class T>
    static Tween TweenULong(T& target, std::string_view name, uint64_t to,
                            ULongOptions options = ULongOptions::None)
    {
        return Tween::To(ULongMemberProvider<T>::Get(name), target, to, options);
    }
    template <class T>
    static Tween TweenColor(T& target, std::string_view name, Color to,
                            ColorOptions options = ColorOptions::None)
    {
        return Tween::To(ColorMemberProvider<T>::Get(name), target, to, options);
    }
    template <class T>
    static Tween TweenVector(T& target, std::string_view name, Vector2 to,
                             Vector2Options options = Vector2Options::None)
    {
        // The type of `to` picks between the three vector overloads and with it the provider, so
        // it should match the member's own vector type.
        return Tween::To(Vector2MemberProvider<T>::Get(name), target, to, options);
    }
    template <class T>
    static Tween TweenVector(T& target, std::string_view name, Vector3 to,
                             Vector3Options options = Vector3Options::None)
    {
        return Tween::To(Vector3MemberProvider<T>::Get(name), target, to, options);
    }
    template <class T>
    static Tween TweenVector(T& target, std::string_view name, Vector4 to,
                             Vector4Options options = Vector4Options::None)
    {
        return Tween::To(Vector4MemberProvider<T>::Get(name), target, to, options);
    }
    template <class T> static Tween TweenQuaternion(T& target, std::string_view name, Quaternion to)
    {
        // None is passed outright, so callers have no options to choose for a rotation.
        return Tween::To(QuaternionMemberProvider<T>::Get(name), target, to, QuaternionOptions::None);
    }

    // The inline style of a UI element. The element is held weakly when it is shared:
    // a tween of an element that has gone ends at its next step.
    using VisualElement = Zenvar::UIElements::VisualElement;
    // The end value keeps the units that the caller set; only the overloads with plain numbers
    // assume pixels.
    static Tween TweenTranslate(VisualElement& element, StyleTranslate to);
    // x and y in pixels.
    static Tween TweenTranslate(VisualElement& element, float x, float y, float z);
    static Tween TweenTranslate(VisualElement& element, StyleTranslate from, StyleTranslate to);
    static Tween TweenTranslate(VisualElement& element, float fromX, float fromY, float fromZ, float toX,
                                float toY, float toZ);
    static Tween TweenOpacity(VisualElement& element, float to);
    // Plain numbers are wrapped as StyleFloat values, and the member name is fixed.
    static Tween TweenOpacity(VisualElement& element, float from, float to);
    static Tween TweenScale(VisualElement& element, StyleScale to);
    // From (from, from, 1) to (to, to, 1).
    static Tween TweenScale(VisualElement& element, float from, float to);
    static Tween TweenScale(VisualElement& element, StyleScale from, StyleScale to);
    // Style members by name ("opacity", "height", "fontSize", "color", "rotate").
    static Tween TweenFloat(VisualElement& element, std::string_view name, StyleFloat to);
    // Choosing this overload takes StyleFloat arguments. With plain floats the member-table
    // template is the closer match, even for a VisualElement.
    static Tween TweenFloat(VisualElement& element, std::string_view name, StyleFloat from, StyleFloat to);
    static Tween TweenLength(VisualElement& element, std::string_view name, StyleLength to);
    // Pixel lengths.
    static Tween TweenLength(VisualElement& element, std::string_view name, float from, float to);
    static Tween TweenLength(VisualElement& element, std::string_view name, StyleLength from, StyleLength to);
    // The name must be "rotate"; it is checked before the tween is made.
    static Tween TweenRotate(VisualElement& element, std::string_view name, StyleRotate to);
    static Tween TweenColor(VisualElement& element, std::string_view name, StyleColor to,
                            ColorOptions options = ColorOptions::None);
    // The alpha of an image element's tint colour; the colour channels stay.
    using Image = Zenvar::UIElements::Image;
    static Tween TweenAlpha(Image& image, float to);
    // Give both alphas, for example 0 and 1 for a fade in; the zero colour channels that go with
    // them are left out of the change.
    static Tween TweenAlpha(Image& image, float from, float to);

    // The target that the element's tweens hold: weakly when the element is shared.
    template <class T> static TweenTarget ElementTarget(T& element)
    {
        // The lock gives an empty pointer when no shared_ptr owns the element, which includes an
        // element still in its constructor. The cast restores T, since the pointer may come back
        // typed as a base: an Image has to stay an Image for its tint accessors. `shared` itself
        // lives only for this statement.
        if (auto shared = element.weak_from_this().lock())
            return TweenTarget(std::static_pointer_cast<T>(shared));
        // Without a shared owner there is nothing to watch, so the target is made from the
        // reference, and the caller must keep the element alive until its tweens have ended.
        return TweenTarget(element);
    }

    // Style-valued members of a type with a member table.
    template <class T> static Tween TweenFloat(T& target, std::string_view name, StyleFloat to)
    {
        // An argument declared as exactly VisualElement takes the inline style overload instead.
        // For a type derived from it this template is the closer match, so the declared type of
        // the argument decides which lookup runs.
        return Tween::To(StyleFloatMemberProvider<T>::Get(name), target, to);
    }
    template <class T> static Tween TweenLength(T& target, std::string_view name, StyleLength to)
    {
        return Tween::To(StyleLengthMemberProvider<T>::Get(name), target, to);
    }
    template <class T>
    static Tween TweenColor(T& target, std::string_view name, StyleColor to,
                            ColorOptions options = ColorOptions::None)
    {
        return Tween::To(StyleColorMemberProvider<T>::Get(name), target, to, options);
    }
    template <class T> static Tween TweenRotate(T& target, std::string_view name, StyleRotate to)
    {
        // Here the name really selects a member of T, unlike the inline style version, which
        // accepts a single name.
        return Tween::To(StyleRotateMemberProvider<T>::Get(name), target, to);
    }

    // Shortcuts with the object as target.
    static Tween TweenWait(TweenTarget target, float duration)
    {
        // The target was taken by value, so it can be moved on without another copy.
        return Tween::Wait(std::move(target), duration);
    }
    // No elements are given here. Add them to the returned handle with Tween::Element, which is a
    // modifier and so belongs before Play.
    static Tween TweenGroup(TweenTarget target) { return Tween::Group(std::move(target)); }
    static Tween TweenSequence(TweenTarget target) { return Tween::Sequence(std::move(target)); }
    // Makes no tween and returns no handle. The target and the id are passed on together, and
    // executeCallbacks goes with them unchanged.
    static void TweenStop(const TweenTarget& target, int id, bool executeCallbacks)
    {
        Tween::Stop(target, id, executeCallbacks);
    }
};

} // namespace Kiv::Tweening
