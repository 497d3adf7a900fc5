#pragma once

#include "platform/engine/Vector4.h"
#include "tween/EaseDelegate.h"
#include "tween/FrameEvent.h"
#include "tween/TweenProvider.h"
#include "tween/TweenTarget.h"
#include "tween/UpdateMode.h"
#include "tween/Variant.h"

#include <concepts>
#include <cstdint>

namespace Kiv::Tweening
{

namespace Internals
{
class TweenContext;
}

// A typed provider: one kind of value, with the options enumeration of its kind.
template <class TProvider>
concept TypedProvider = requires
{
    typename TProvider::ValueType;
    typename TProvider::OptionsType;
    {
        TProvider::HasFromFactory
        } -> std::convertible_to<bool>;
};

// A handle to one tween: the pooled context and the id the context had when the
// handle was made. Copied freely; once the tween has ended the handle is no longer
// valid, even when its context already serves another tween.
class Tween
{
public:
    using Callback = Zenvar::Delegate<void()>;

    Tween() = default;

    // Factories: each returns a new tween in the Created state.
    static Tween From(const TweenProvider<>* provider, TweenTarget target, Variant from, uint32_t options);
    static Tween To(const TweenProvider<>* provider, TweenTarget target, Variant to, uint32_t options);
    static Tween FromTo(const TweenProvider<>* provider, TweenTarget target, Variant from, Variant to,
                        uint32_t options);
    static Tween Wait(TweenTarget target, float duration);
    static Tween Group(TweenTarget target);
    static Tween Sequence(TweenTarget target);

    // Typed factories: the value and the options of the provider's own kind.
    template <TypedProvider TProvider>
    requires TProvider::HasFromFactory static Tween From(const TProvider* provider, TweenTarget target,
                                                         typename TProvider::ValueType from,
                                                         typename TProvider::OptionsType options = {})
    {
        return From(static_cast<const TweenProvider<>*>(provider), std::move(target), Variant(from),
                    static_cast<uint32_t>(options));
    }

    template <TypedProvider TProvider>
    static Tween To(const TProvider* provider, TweenTarget target, typename TProvider::ValueType to,
                    typename TProvider::OptionsType options = {})
    {
        return To(static_cast<const TweenProvider<>*>(provider), std::move(target), Variant(to),
                  static_cast<uint32_t>(options));
    }

    template <TypedProvider TProvider>
    static Tween FromTo(const TProvider* provider, TweenTarget target, typename TProvider::ValueType from,
                        typename TProvider::ValueType to, typename TProvider::OptionsType options = {})
    {
        return FromTo(static_cast<const TweenProvider<>*>(provider), std::move(target), Variant(from),
                      Variant(to), static_cast<uint32_t>(options));
    }

    // Modifiers: only between creation and Play; each returns the same handle.
    Tween Duration(float seconds) const;
    Tween Delay(float seconds) const;
    Tween AddDelay(float seconds) const;
    Tween Loop(int count) const;
    Tween PingPong(bool value) const;
    Tween From() const;
    Tween AutoStop(bool value) const;
    Tween UnscaledTime(bool unscaled) const;
    Tween DestroyOnStop(bool value) const;
    Tween DeactivateOnStop(bool value) const;
    Tween DisableOnStop(bool value) const;
    Tween OnPlay(Callback callback) const;
    Tween OnStop(Callback callback) const;
    Tween Id(int id) const;
    Tween Priority(int priority) const;
    Tween UpdateMode(Tweening::UpdateMode mode) const;
    Tween EaseIn(const EaseDelegate& easeDelegate) const;
    Tween EaseIn(const EaseDelegate& easeDelegate, Zenvar::Engine::Vector4 param) const;
    Tween EaseOut(const EaseDelegate& easeDelegate) const;
    Tween EaseOut(const EaseDelegate& easeDelegate, Zenvar::Engine::Vector4 easeParams) const;
    Tween Element(Tween element) const;

    // Named eases.
    Tween EaseInQuadratic() const;
    Tween EaseOutQuadratic() const;
    Tween EaseInOutQuadratic() const;
    Tween EaseInCubic() const;
    Tween EaseOutCubic() const;
    Tween EaseInOutCubic() const;
    Tween EaseInBack(float amplitude) const;
    Tween EaseOutBack(float amplitude) const;
    Tween EaseInOutBack(float amplitude) const;
    Tween EaseInElastic(int oscillations, float springiness) const;
    Tween EaseOutElastic(int oscillations, float springiness) const;
    Tween EaseInOutElastic(int oscillations, float springiness) const;
    Tween EaseInBounce(int oscillations, float springiness) const;
    Tween EaseOutBounce(int oscillations, float springiness) const;
    Tween EaseInOutBounce(int oscillations, float springiness) const;
    Tween EaseInSine() const;
    Tween EaseOutSine() const;
    Tween EaseInOutSine() const;
    Tween EaseInCircle() const;
    Tween EaseOutCircle() const;
    Tween EaseInOutCircle() const;
    Tween EaseInExponential(float exponent) const;
    Tween EaseOutExponential(float exponent) const;
    Tween EaseInOutExponential(float exponent) const;
    Tween EaseInCubicBezier(float p0, float p1, float p2, float p3) const;
    Tween EaseOutCubicBezier(float p0, float p1, float p2, float p3) const;
    Tween EaseInOutCubicBezier(float p0, float p1, float p2, float p3) const;

    // Control.
    Tween Play() const;
    void Pause() const;
    void Stop(bool executeCallbacks) const;
    // Advances a tween of the Manual update mode; true while it still plays.
    bool Update(float deltaTime) const;

    static void Stop(const TweenTarget& target, int id, bool executeCallbacks);
    static void Stop(int id, bool executeCallbacks);
    static void StopAll(bool executeCallbacks);
    static void Reset();

    // Queries.
    bool isValid() const;
    bool isPlaying() const;
    bool isPaused() const;
    float time() const;
    float normalizedTime() const;
    float duration() const;
    static bool IsAnyTweenAnimating();

    // Raised after each frame's late update with the highest priority among the
    // tweens that ran since the frame's update began, while any tween plays.
    static FrameEvent& Frame();

    friend bool operator==(const Tween& a, const Tween& b)
    {
        return a._instanceId == b._instanceId && a._context == b._context;
    }

private:
    Tween(uint32_t instanceId, Internals::TweenContext* context) : _instanceId(instanceId), _context(context)
    {
    }
    static Tween Make(Internals::TweenContext& context);

    Internals::TweenContext* ValidContext() const;
    Internals::TweenContext& ValidateModifierContext() const;
    Internals::TweenContext& ValidateEaseContext() const;

    static const EaseDelegate s_easeQuadraticDelegate;
    static const EaseDelegate s_easeCubicDelegate;
    static const EaseDelegate s_easeBackDelegate;
    static const EaseDelegate s_easeElasticDelegate;
    static const EaseDelegate s_easeBounceDelegate;
    static const EaseDelegate s_easeSineDelegate;
    static const EaseDelegate s_easeCircleDelegate;
    static const EaseDelegate s_easeExponential;
    static const EaseDelegate s_easeCubicBezier;

    uint32_t _instanceId = 0;
    Internals::TweenContext* _context = nullptr;
};

static_assert(sizeof(Tween) == 2 * sizeof(void*), "a handle is two words");

} // namespace Kiv::Tweening
