/*
 * Implements the tween handle, a small value made of a context pointer and the instance id that
 * the context had when the handle was made. Factories allocate a context, modifiers configure it
 * while it is in the Created state and return the handle for chaining, and Play starts it. Every
 * access first checks that the handle still belongs to its context; modifiers and Play throw on a
 * stale handle, while Pause, Stop and the queries treat it as a tween that is gone. The static
 * Stop overloads pass an id and target filter to TweenContext instead of using a handle.
 */
#include "tween/Tween.h"

#include "core/PerformanceManager.h"
#include "platform/base/Exceptions.h"
#include "tween/Easing.h"
#include "tween/Internals/TweenContext.h"

#include <algorithm>

namespace Kiv::Tweening
{

using Internals::TweenContext;
using State = TweenContext::State;
using Flags = TweenContext::Flags;
using Zenvar::InvalidOperationException;
using Zenvar::Engine::Vector4;

// One delegate per curve, shared by its ease-in and ease-out methods; what differs between tweens
// travels in the Vector4 parameter.
const EaseDelegate Tween::s_easeQuadraticDelegate{&Easing::EaseQuadratic};
const EaseDelegate Tween::s_easeCubicDelegate{&Easing::EaseCubic};
const EaseDelegate Tween::s_easeBackDelegate{&Easing::EaseBack};
const EaseDelegate Tween::s_easeElasticDelegate{&Easing::EaseElastic};
const EaseDelegate Tween::s_easeBounceDelegate{&Easing::EaseBounce};
const EaseDelegate Tween::s_easeSineDelegate{&Easing::EaseSine};
const EaseDelegate Tween::s_easeCircleDelegate{&Easing::EaseCircle};
const EaseDelegate Tween::s_easeExponential{&Easing::EaseExponential};
const EaseDelegate Tween::s_easeCubicBezier{&Easing::EaseCubicBezier};

namespace
{
constexpr const char* EasingOnCollection =
    "Easing is not supported on group or sequence tweens, instead set easing on individual elements";

void CheckDuration(float seconds)
{
    // Written as a negated test so that NaN is refused too: every comparison with NaN is false,
    // and `seconds <= 0` would let it pass.
    if (!(seconds > 0))
        throw InvalidOperationException("Tween duration must be greater than zero");
}
} // namespace

Tween Tween::Make(TweenContext& context)
{
    // The id is copied at this moment; it is what later tells this tween from another one in the
    // same context.
    return Tween(context.InstanceId(), &context);
}

TweenContext* Tween::ValidContext() const
{
    // The id test catches a context that now serves another tween, the state test one that was
    // freed. The null test must come first, as a default handle has no context to ask.
    if (_context == nullptr || _context->InstanceId() != _instanceId || _context->state() == State::Free)
        return nullptr;
    return _context;
}

// Gate of all modifiers: gives the context of a live tween that has not been started, and throws
// otherwise. The two failures have separate messages, so a stale handle is not reported as a late
// modifier.
TweenContext& Tween::ValidateModifierContext() const
{
    TweenContext* context = ValidContext();
    if (context == nullptr)
        throw InvalidOperationException("Invalid Tween");
    if (context->state() != State::Created)
        throw InvalidOperationException("Tween modifiers must be applied before calling Play");
    return *context;
}

TweenContext& Tween::ValidateEaseContext() const
{
    TweenContext& context = ValidateModifierContext();
    // Sequences carry the Collection flag as well, so this one test covers both kinds.
    if (context.HasFlag(Flags::Collection))
        throw InvalidOperationException(EasingOnCollection);
    return context;
}

// Factories

Tween Tween::From(const TweenProvider<>* provider, TweenTarget target, Variant from, uint32_t options)
{
    // The single known value fills both ends, and the flag records which end the caller really
    // gave.
    return Make(TweenContext::Alloc(provider, target, from, from, Flags::From, options));
}

Tween Tween::To(const TweenProvider<>* provider, TweenTarget target, Variant to, uint32_t options)
{
    return Make(TweenContext::Alloc(provider, target, to, to, Flags::To, options));
}

Tween Tween::FromTo(const TweenProvider<>* provider, TweenTarget target, Variant from, Variant to,
                    uint32_t options)
{
    // Both flags are set, as here neither end is a placeholder.
    return Make(TweenContext::Alloc(provider, target, from, to, Flags::From | Flags::To, options));
}

Tween Tween::Wait(TweenTarget target, float duration)
{
    // Checked before the tween is made, so a refused wait leaves nothing behind.
    CheckDuration(duration);
    // A wait is a tween without a provider, so it has a length but no value to write.
    return Make(TweenContext::Alloc(nullptr, target, Variant{}, Variant{}, Flags::None, 0))
        .Duration(duration);
}

Tween Tween::Group(TweenTarget target)
{
    return Make(TweenContext::Alloc(nullptr, target, Variant{}, Variant{}, Flags::Collection, 0));
}

Tween Tween::Sequence(TweenTarget target)
{
    // A sequence is a collection with one more flag; code that must treat groups and sequences
    // alike tests Collection alone.
    return Make(
        TweenContext::Alloc(nullptr, target, Variant{}, Variant{}, Flags::Collection | Flags::Sequence, 0));
}

// Modifiers

Tween Tween::Duration(float seconds) const
{
    // The number is checked before the handle, so a bad duration is the error reported even on a
    // stale tween.
    CheckDuration(seconds);
    TweenContext& context = ValidateModifierContext();
    // A collection gets its length from its elements, so a fixed one is refused.
    if (context.HasFlag(Flags::Collection))
        throw InvalidOperationException("Duration cannot be called on a Group or Sequence");
    context.SetDuration(seconds);
    return *this;
}

Tween Tween::Delay(float seconds) const
{
    // The negated test also refuses NaN. Zero is allowed here, unlike for a duration.
    if (!(seconds >= 0))
        throw InvalidOperationException("Tween delay must be greater or equal to zero");
    ValidateModifierContext().SetDelay(seconds);
    return *this;
}

Tween Tween::AddDelay(float seconds) const
{
    TweenContext& context = ValidateModifierContext();
    // A negative amount shortens the delay but not below zero: 0.5 plus -2 gives 0. With 0.0f as
    // the first argument, std::max also turns a NaN sum into 0.
    context.SetDelay(std::max(0.0f, context.Delay() + seconds));
    return *this;
}

Tween Tween::Loop(int count) const
{
    TweenContext& context = ValidateModifierContext();
    context.SetFlag(Flags::Looping, true);
    // Counts below -1 are stored as -1, so -5 becomes -1 and 3 stays 3. The flag above is set
    // whatever the count, even 0, and makes Element refuse this tween as a child.
    context.SetLoopCount(std::max(-1, count));
    return *this;
}

Tween Tween::PingPong(bool value) const
{
    TweenContext& context = ValidateModifierContext();
    if (context.HasFlag(Flags::Collection))
        throw InvalidOperationException("PingPong is not supported on group or sequence tweens, instead set "
                                        "PingPong on individual elements");
    context.SetFlag(Flags::PingPong, value);
    return *this;
}

Tween Tween::From() const
{
    TweenContext& context = ValidateModifierContext();
    if (context.HasFlag(Flags::Collection))
        throw InvalidOperationException("From is not supported on Group or Sequence tweens");
    // To stored its value at both ends, so swapping the flags is enough to make that value the
    // start. On a tween made by FromTo, this drops the end value it was given.
    context.SetFlag(Flags::To, false);
    context.SetFlag(Flags::From, true);
    return *this;
}

Tween Tween::AutoStop(bool value) const
{
    // Like the other switches below, this can be taken back before Play by passing false.
    ValidateModifierContext().SetFlag(Flags::AutoStop, value);
    return *this;
}

Tween Tween::UnscaledTime(bool unscaled) const
{
    ValidateModifierContext().SetFlag(Flags::UnscaledTime, unscaled);
    return *this;
}

Tween Tween::DestroyOnStop(bool value) const
{
    ValidateModifierContext().SetFlag(Flags::DestroyOnStop, value);
    return *this;
}

Tween Tween::DeactivateOnStop(bool value) const
{
    ValidateModifierContext().SetFlag(Flags::DeactivateOnStop, value);
    return *this;
}

Tween Tween::DisableOnStop(bool value) const
{
    ValidateModifierContext().SetFlag(Flags::DisableOnStop, value);
    return *this;
}

Tween Tween::OnPlay(Callback callback) const
{
    ValidateModifierContext().SetOnPlay(std::move(callback));
    return *this;
}

Tween Tween::OnStop(Callback callback) const
{
    ValidateModifierContext().SetOnStop(std::move(callback));
    return *this;
}

Tween Tween::Id(int id) const
{
    // Stop by id ignores 0, so a tween that should be stopped that way needs another number.
    ValidateModifierContext().SetId(id);
    return *this;
}

Tween Tween::Priority(int priority) const
{
    ValidateModifierContext().SetPriority(priority);
    return *this;
}

// The parameter type is qualified because inside the class the plain name means this method.
Tween Tween::UpdateMode(Tweening::UpdateMode mode) const
{
    ValidateModifierContext().SetUpdateMode(mode);
    return *this;
}

Tween Tween::EaseIn(const EaseDelegate& easeDelegate) const
{
    // For curves without parameters a default vector is passed on.
    return EaseIn(easeDelegate, Vector4{});
}

Tween Tween::EaseIn(const EaseDelegate& easeDelegate, Vector4 param) const
{
    // Ease-in and ease-out are stored separately, so setting one leaves the other in place; the
    // EaseInOut methods rely on this.
    ValidateEaseContext().SetEaseIn(easeDelegate, param);
    return *this;
}

Tween Tween::EaseOut(const EaseDelegate& easeDelegate) const
{
    return EaseOut(easeDelegate, Vector4{});
}

Tween Tween::EaseOut(const EaseDelegate& easeDelegate, Vector4 easeParams) const
{
    ValidateEaseContext().SetEaseOut(easeDelegate, easeParams);
    return *this;
}

Tween Tween::Element(Tween element) const
{
    TweenContext& context = ValidateModifierContext();
    // The child is looked up without throwing, so that the message can name the Element modifier
    // instead of a general invalid tween.
    TweenContext* child = element.ValidContext();
    if (child == nullptr)
        throw InvalidOperationException("Invalid tween specified for Element modifier");
    if (!context.HasFlag(Flags::Collection))
        throw InvalidOperationException("Element modifier can only be called on a Sequence or Group");
    // The Created test further down would refuse this child too; testing for Element first gives
    // the more exact message.
    if (child->state() == State::Element)
        throw InvalidOperationException(
            "Tween specified for Element modifier is already an element of another Tween");
    if (child->state() != State::Created)
        throw InvalidOperationException("Element modifier must be given an Unstarted tween");
    // Looping belongs on the collection: an element must have a length that its parent can count
    // on.
    if (child->HasFlag(Flags::Looping))
        throw InvalidOperationException("Loop is not supported on Element tweens");
    // A collection inside itself would never finish working out its own length.
    if (child == &context)
        throw InvalidOperationException("A Group or Sequence cannot be an element of itself");
    // Reached after all checks, so a refused call leaves both tweens as they were.
    child->SetParent(context);
    return *this;
}

// Named eases

Tween Tween::EaseInQuadratic() const
{
    return EaseIn(s_easeQuadraticDelegate, Vector4{});
}
Tween Tween::EaseOutQuadratic() const
{
    return EaseOut(s_easeQuadraticDelegate, Vector4{});
}
Tween Tween::EaseInOutQuadratic() const
{
    // Sets both halves by chaining, which works because each call returns a handle to the same
    // tween; the other EaseInOut methods do the same.
    return EaseInQuadratic().EaseOutQuadratic();
}
Tween Tween::EaseInCubic() const
{
    return EaseIn(s_easeCubicDelegate, Vector4{});
}
Tween Tween::EaseOutCubic() const
{
    return EaseOut(s_easeCubicDelegate, Vector4{});
}
Tween Tween::EaseInOutCubic() const
{
    return EaseInCubic().EaseOutCubic();
}

Tween Tween::EaseInBack(float amplitude) const
{
    // The amplitude travels in x, the remaining components are unused and zero.
    return EaseIn(s_easeBackDelegate, {amplitude, 0, 0, 0});
}
Tween Tween::EaseOutBack(float amplitude) const
{
    return EaseOut(s_easeBackDelegate, {amplitude, 0, 0, 0});
}
Tween Tween::EaseInOutBack(float amplitude) const
{
    return EaseInBack(amplitude).EaseOutBack(amplitude);
}

Tween Tween::EaseInElastic(int oscillations, float springiness) const
{
    // Oscillations go in x, converted to float, and springiness in y. Easing::EaseElastic has to
    // read them in this order.
    return EaseIn(s_easeElasticDelegate, {static_cast<float>(oscillations), springiness, 0, 0});
}
Tween Tween::EaseOutElastic(int oscillations, float springiness) const
{
    return EaseOut(s_easeElasticDelegate, {static_cast<float>(oscillations), springiness, 0, 0});
}
Tween Tween::EaseInOutElastic(int oscillations, float springiness) const
{
    return EaseInElastic(oscillations, springiness).EaseOutElastic(oscillations, springiness);
}

Tween Tween::EaseInBounce(int oscillations, float springiness) const
{
    // Same parameter layout as for the elastic ease: oscillations in x, springiness in y.
    return EaseIn(s_easeBounceDelegate, {static_cast<float>(oscillations), springiness, 0, 0});
}
Tween Tween::EaseOutBounce(int oscillations, float springiness) const
{
    return EaseOut(s_easeBounceDelegate, {static_cast<float>(oscillations), springiness, 0, 0});
}
Tween Tween::EaseInOutBounce(int oscillations, float springiness) const
{
    return EaseInBounce(oscillations, springiness).EaseOutBounce(oscillations, springiness);
}

Tween Tween::EaseInSine() const
{
    return EaseIn(s_easeSineDelegate, Vector4{});
}
Tween Tween::EaseOutSine() const
{
    return EaseOut(s_easeSineDelegate, Vector4{});
}
Tween Tween::EaseInOutSine() const
{
    return EaseInSine().EaseOutSine();
}
Tween Tween::EaseInCircle() const
{
    return EaseIn(s_easeCircleDelegate, Vector4{});
}
Tween Tween::EaseOutCircle() const
{
    return EaseOut(s_easeCircleDelegate, Vector4{});
}
Tween Tween::EaseInOutCircle() const
{
    return EaseInCircle().EaseOutCircle();
}

Tween Tween::EaseInExponential(float exponent) const
{
    // The exponent travels in x.
    return EaseIn(s_easeExponential, {exponent, 0, 0, 0});
}
Tween Tween::EaseOutExponential(float exponent) const
{
    return EaseOut(s_easeExponential, {exponent, 0, 0, 0});
}
Tween Tween::EaseInOutExponential(float exponent) const
{
    return EaseInExponential(exponent).EaseOutExponential(exponent);
}

Tween Tween::EaseInCubicBezier(float p0, float p1, float p2, float p3) const
{
    // All four components are in use here, p0 to p3 as x to w.
    return EaseIn(s_easeCubicBezier, {p0, p1, p2, p3});
}
Tween Tween::EaseOutCubicBezier(float p0, float p1, float p2, float p3) const
{
    return EaseOut(s_easeCubicBezier, {p0, p1, p2, p3});
}
Tween Tween::EaseInOutCubicBezier(float p0, float p1, float p2, float p3) const
{
    return EaseInCubicBezier(p0, p1, p2, p3).EaseOutCubicBezier(p0, p1, p2, p3);
}

// Control

Tween Tween::Play() const
{
    // Unlike Pause and Stop, playing a stale handle is an error, since the caller expects a
    // running tween in return.
    TweenContext* context = ValidContext();
    if (context == nullptr)
        throw InvalidOperationException("Invalid tween");
    // The collection runs its elements, so starting one by itself would put it out of step with
    // its parent.
    if (context->state() == State::Element)
        throw InvalidOperationException("Play cannot be called on tweens that are part of a collection, "
                                        "instead call Play on the collection");
    context->Play();
    return *this;
}

void Tween::Pause() const
{
    // A tween that has already ended has nothing to pause, so a stale handle is ignored.
    TweenContext* context = ValidContext();
    if (context == nullptr)
        return;
    if (context->state() == State::Element)
        throw InvalidOperationException("Pause cannot be called on tweens that are part of a collection, "
                                        "instead call Pause on the collection");
    context->Pause();
}

void Tween::Stop(bool executeCallbacks) const
{
    TweenContext* context = ValidContext();
    if (context == nullptr)
        return;
    if (context->state() == State::Element)
        throw InvalidOperationException(
            "Stop cannot be called on tweens that are elements in a collection, instead "
            "call Stop on the collection");
    // Stopping frees the context at once; executeCallbacks says whether its callbacks run on the
    // way.
    context->Free(executeCallbacks);
}

bool Tween::Update(float deltaTime) const
{
    TweenContext* context = ValidContext();
    if (context == nullptr)
        return false;
    // Tweens in the other update modes are advanced by the Updater, and stepping them here as well
    // would count time twice.
    if (context->state() != State::Manual)
        throw InvalidOperationException("Update can only be called on tweens with the Manual update mode.");
    // Evaluate takes a total time, not a step: with 0.5 elapsed, a delta of 0.25 evaluates at
    // 0.75.
    context->Evaluate(context->Elapsed() + deltaTime);
    // Asked afresh through the handle, because the tween may have ended during Evaluate; false
    // tells the caller to stop stepping it.
    return isPlaying();
}

void Tween::Stop(const TweenTarget& target, int id, bool executeCallbacks)
{
    // StopAll is expressed as id 0 with an empty target, so without this test an empty target and
    // id 0 would stop every tween.
    if (target.IsEmpty())
        return;
    TweenContext::Stop(id, target, executeCallbacks);
}

void Tween::Stop(int id, bool executeCallbacks)
{
    // Same guard for the id: 0 with the empty target below would mean all tweens.
    if (id == 0)
        return;
    TweenContext::Stop(id, TweenTarget{}, executeCallbacks);
}

void Tween::StopAll(bool executeCallbacks)
{
    TweenContext::Stop(0, TweenTarget{}, executeCallbacks);
}

void Tween::Reset()
{
    TweenContext::Reset();
}

// Queries

bool Tween::isValid() const
{
    return ValidContext() != nullptr;
}

bool Tween::isPlaying() const
{
    TweenContext* context = ValidContext();
    // A manually stepped tween has a state of its own but counts as playing; a paused one does
    // not.
    return context != nullptr && (context->state() == State::Playing || context->state() == State::Manual);
}

bool Tween::isPaused() const
{
    TweenContext* context = ValidContext();
    return context != nullptr && context->state() == State::Paused;
}

float Tween::time() const
{
    // A paused tween also reports 0, not the time at which it was paused.
    return isPlaying() ? _context->Elapsed() : 0.0f;
}

float Tween::normalizedTime() const
{
    if (!isPlaying())
        return 0.0f;
    // The delay is part of the whole, as elapsed time runs through it: delay 1, duration 3 and 2
    // seconds elapsed give 2 / 4 = 0.5.
    float total = _context->Delay() + _context->Duration();
    // A tween without length (an empty group) is at its end.
    return total > 0 ? _context->Elapsed() / total : 1.0f;
}

float Tween::duration() const
{
    // The length without the delay, whereas normalizedTime includes it.
    return isPlaying() ? _context->Duration() : 0.0f;
}

bool Tween::IsAnyTweenAnimating()
{
    return TweenContext::IsAnyTweenAnimating();
}

FrameEvent& Tween::Frame()
{
    // The performance manager hears every report; it passes them on only while loaded.
    static FrameEvent& frame = []() -> FrameEvent&
    {
        // The lambda runs on the first call alone, so the listener is added once however often
        // Frame is called. The event is static, so the returned reference stays valid.
        static FrameEvent event;
        event.AddListener(FrameEvent::Listener(&Zenvar::PerformanceManager::ReportTweenPriority));
        return event;
    }();
    return frame;
}

} // namespace Kiv::Tweening
