#pragma once

#include "platform/engine/ObjectRef.h"
#include "platform/engine/Vector4.h"
#include "tween/EaseDelegate.h"
#include "tween/TweenProvider.h"
#include "tween/TweenTarget.h"
#include "tween/UpdateMode.h"
#include "tween/Variant.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kiv::Tweening::Internals
{

class Updater;

// The state of one tween, taken from a pool and handed back when the tween ends.
// Every context sits in the list of its state; state changes move it between the
// lists without searching, and contexts are reused, so steady use allocates nothing.
class TweenContext
{
public:
    enum class State : uint8_t
    {
        Free = 0,
        Created = 1,
        Playing = 2,
        Paused = 3,
        Manual = 4,
        Element = 5,
        Count = 6,
    };

    enum class Flags : uint16_t
    {
        None = 0,
        From = 2,
        To = 4,
        Collection = 8,
        Element = 16,
        Sequence = 32,
        AutoStop = 64,
        UnscaledTime = 128,
        Looping = 256,
        PingPong = 512,
        DestroyOnStop = 1024,
        DeactivateOnStop = 2048,
        DisableOnStop = 4096,
        Evaluating = 8192,
    };

    using Callback = Zenvar::Delegate<void()>;

    TweenContext(const TweenContext&) = delete;
    TweenContext& operator=(const TweenContext&) = delete;

    static TweenContext& Alloc(const TweenProvider<>* provider, const TweenTarget& target,
                               const Variant& from, const Variant& to, Flags flags, uint32_t providerOptions);

    void Play();
    void Pause();
    void Free(bool executeCallbacks);
    void Evaluate(float time);
    void Restart();
    float CalculateDuration();
    void SetParent(TweenContext& parent);

    static void Stop(int id, const TweenTarget& target, bool executeCallbacks);
    static void Update(UpdateMode updateMode, float deltaTime, float unscaledDeltaTime);
    static void Reset();
    static size_t GetStateCount(State state);
    // Every context made so far, the pool included: what steady use must not grow.
    static size_t AllocatedCount();
    static bool IsAnyTweenAnimating();

    static int MaxPriority() { return s_maxPriority; }
    static void SetMaxPriority(int priority) { s_maxPriority = priority; }

    State state() const { return _state; }
    void SetState(State state);

    uint32_t InstanceId() const { return _instanceId; }
    bool HasFlag(Flags flag) const;
    void SetFlag(Flags flag, bool value);
    Flags GetFlags() const { return _flags; }

    const TweenTarget& Target() const { return _target; }
    const TweenProvider<>* Provider() const { return _provider; }
    int Id() const { return _id; }
    void SetId(int id) { _id = id; }
    int Priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }
    Tweening::UpdateMode GetUpdateMode() const { return _updateMode; }
    void SetUpdateMode(Tweening::UpdateMode mode) { _updateMode = mode; }
    float Duration() const { return _duration; }
    void SetDuration(float seconds) { _duration = seconds; }
    float Delay() const { return _delay; }
    void SetDelay(float seconds) { _delay = seconds; }
    float Elapsed() const { return _elapsed; }
    int LoopCount() const { return _loopCount; }
    void SetLoopCount(int count) { _loopCount = count; }
    const Variant& From() const { return _from; }
    const Variant& To() const { return _to; }
    void SetEaseIn(EaseDelegate ease, Zenvar::Engine::Vector4 params);
    void SetEaseOut(EaseDelegate ease, Zenvar::Engine::Vector4 params);
    void SetOnPlay(Callback callback) { _onPlay = std::move(callback); }
    void SetOnStop(Callback callback) { _onStop = std::move(callback); }
    TweenContext* ElementsHead() const { return _elementsHead; }
    TweenContext* ElementsTail() const { return _elementsTail; }
    TweenContext* Next() const { return _next; }

    // The updater that advances playing tweens; made by the first Play.
    static Updater* GetUpdater() { return s_updater.Get(); }
    static void DestroyUpdater();

private:
    struct StateList
    {
        TweenContext* head = nullptr;
        TweenContext* tail = nullptr;
        size_t count = 0;
    };

    // One entry of the work list: the context and the tween it served when the entry
    // was made, so that a context freed and reused meanwhile is not mistaken for it.
    struct WorkItem
    {
        TweenContext* context;
        uint32_t instanceId;
    };

    // Removes the work list's entries from `start` on when the batch ends, also when a
    // callback or provider throws.
    struct BatchScope
    {
        size_t start;
        ~BatchScope();
    };

    struct Passkey
    {
    };

public:
    explicit TweenContext(Passkey) {}

private:
    bool Serves(uint32_t instanceId) const { return _instanceId == instanceId && _state != State::Free; }
    static StateList& ListOf(State state) { return s_stateContexts[static_cast<size_t>(state)]; }
    void Unlink();
    void LinkAtEnd(StateList& list);
    void LinkAfter(TweenContext& node, StateList& list);
    static void EnsureUpdater();
    static void FreeBatch(size_t start, bool executeCallbacks);
    void ReleaseEngineObject(const TweenTarget& target, Flags flags);

    uint32_t _instanceId = 0;
    TweenTarget _target;
    const TweenProvider<>* _provider = nullptr;
    uint32_t _providerOptions = 0;
    int32_t _id = 0;
    Flags _flags = Flags::None;
    State _state = State::Free;
    Tweening::UpdateMode _updateMode = Tweening::UpdateMode::Default;
    Variant _from;
    Variant _to;
    EaseDelegate _easeIn;
    EaseDelegate _easeOut;
    Zenvar::Engine::Vector4 _easeInParams;
    Zenvar::Engine::Vector4 _easeOutParams;
    Callback _onStop;
    Callback _onPlay;
    int32_t _loopCount = 0;
    float _duration = 1;
    float _delay = 0;
    float _elapsed = 0;
    TweenContext* _prev = nullptr;
    TweenContext* _next = nullptr;
    TweenContext* _elementsHead = nullptr;
    TweenContext* _elementsTail = nullptr;
    int32_t _priority = 0;

    static int s_maxPriority;
    static std::array<StateList, static_cast<size_t>(State::Count)> s_stateContexts;
    static std::vector<WorkItem> s_tempContexts;
    static std::vector<std::unique_ptr<TweenContext>> s_contexts;
    static Zenvar::Engine::ObjectRef<Updater> s_updater;
    static uint32_t s_nextInstanceId;
};

constexpr TweenContext::Flags operator|(TweenContext::Flags a, TweenContext::Flags b)
{
    return static_cast<TweenContext::Flags>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}

} // namespace Kiv::Tweening::Internals
