/*
 * Runs tweens from allocation to release. Alloc takes a context from the Free list or makes one,
 * Play moves it to Playing or Manual, and Update steps the playing ones through Evaluate, which
 * eases the time, writes the value through the provider and frees the tween at its end. A tween
 * without a provider passes its time on to its elements. Callbacks and providers can free or reuse
 * a context while it is being worked on, so the code notes the instance id first and checks it
 * afterwards, and batches run from snapshots kept in one shared list.
 */
#include "tween/Internals/TweenContext.h"

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "tween/Internals/Updater.h"

#include <algorithm>
#include <limits>

namespace Kiv::Tweening::Internals
{

// Starts at the lowest int, so the first priority seen by Update replaces it.
int TweenContext::s_maxPriority = std::numeric_limits<int>::min();
std::array<TweenContext::StateList, static_cast<size_t>(TweenContext::State::Count)>
    TweenContext::s_stateContexts{};
// Shared by nested batches as a stack: each batch appends its entries at the end and its
// BatchScope cuts the list back to where it began.
std::vector<TweenContext::WorkItem> TweenContext::s_tempContexts = []
{
    std::vector<WorkItem> list;
    list.reserve(128);
    return list;
}();
// Held by pointer because the state lists and work items keep raw addresses, which must survive
// growth of this vector.
std::vector<std::unique_ptr<TweenContext>> TweenContext::s_contexts;
Zenvar::Engine::ObjectRef<Updater> TweenContext::s_updater;
uint32_t TweenContext::s_nextInstanceId = 1;

TweenContext::BatchScope::~BatchScope()
{
    if (s_tempContexts.size() > start)
        s_tempContexts.erase(s_tempContexts.begin() + static_cast<std::ptrdiff_t>(start),
                             s_tempContexts.end());
}

bool TweenContext::HasFlag(Flags flag) const
{
    return (static_cast<uint16_t>(_flags) & static_cast<uint16_t>(flag)) != 0;
}

void TweenContext::SetFlag(Flags flag, bool value)
{
    auto bits = static_cast<uint16_t>(_flags);
    auto bit = static_cast<uint16_t>(flag);
    _flags = static_cast<Flags>(value ? (bits | bit) : (bits & ~bit));
}

// Takes the list from _state, so it must run before _state changes; otherwise the wrong list's
// ends and count would be altered.
void TweenContext::Unlink()
{
    StateList& list = ListOf(_state);
    if (_prev != nullptr)
        _prev->_next = _next;
    else if (list.head == this)
        list.head = _next;
    if (_next != nullptr)
        _next->_prev = _prev;
    else if (list.tail == this)
        list.tail = _prev;
    _prev = _next = nullptr;
    --list.count;
}

void TweenContext::LinkAtEnd(StateList& list)
{
    _prev = list.tail;
    _next = nullptr;
    if (list.tail != nullptr)
        list.tail->_next = this;
    else
        list.head = this;
    list.tail = this;
    ++list.count;
}

// The node must already be in the given list, as its successor or the list's tail is rewired here.
// Setting _state is left to the caller.
void TweenContext::LinkAfter(TweenContext& node, StateList& list)
{
    _prev = &node;
    _next = node._next;
    if (node._next != nullptr)
        node._next->_prev = this;
    else
        list.tail = this;
    node._next = this;
    ++list.count;
}

void TweenContext::SetState(State state)
{
    if (state == _state)
        return;
    // An element can leave its list only by being freed. Moving it elsewhere would break the run
    // of neighbours that its parent walks from head to tail.
    if (_state == State::Element && state != State::Free)
        return;
    Unlink();
    _state = state;
    LinkAtEnd(ListOf(state));
}

TweenContext& TweenContext::Alloc(const TweenProvider<>* provider, const TweenTarget& target,
                                  const Variant& from, const Variant& to, Flags flags,
                                  uint32_t providerOptions)
{
    // Also made here, not only by Play: tweens that are never played are discarded
    // by its late update, which must therefore exist.
    EnsureUpdater();
    TweenContext* context = ListOf(State::Free).head;
    if (context != nullptr)
    {
        context->SetState(State::Created);
    }
    else
    {
        s_contexts.push_back(std::make_unique<TweenContext>(Passkey{}));
        context = s_contexts.back().get();
        // Set directly, not by SetState: a new context is in no list yet, and unlinking it would
        // lower the Free list's count for a node it never held.
        context->_state = State::Created;
        context->LinkAtEnd(ListOf(State::Created));
    }
    // A new id for each use makes handles and work items from the context's previous tween stop
    // matching. Callbacks, eases and element pointers need no reset here, since Free has cleared
    // them.
    context->_instanceId = s_nextInstanceId++;
    // Zero never names a tween, so that a default handle can never match.
    if (s_nextInstanceId == 0)
        s_nextInstanceId = 1;
    context->_flags = flags | Flags::AutoStop;
    context->_elapsed = 0;
    context->_duration = 1;
    context->_delay = 0;
    context->_loopCount = 0;
    context->_from = from;
    context->_to = to;
    context->_provider = provider;
    context->_target = target;
    context->_providerOptions = providerOptions;
    context->_priority = 0;
    context->_updateMode = Tweening::UpdateMode::Default;
    return *context;
}

void TweenContext::EnsureUpdater()
{
    using namespace Zenvar::Engine;
    // Also when the object was destroyed, by an unload of every scene for instance.
    if (s_updater)
        return;
    GameObject& host = GameObject::Create(Updater::Name);
    host.SetHideFlags(static_cast<HideFlags>(static_cast<unsigned>(HideFlags::HideInHierarchy) |
                                             static_cast<unsigned>(HideFlags::DontSave)));
    SceneManager::DontDestroyOnLoad(host);
    s_updater = &host.AddComponent<Updater>();
}

void TweenContext::DestroyUpdater()
{
    // At once: a deferred destruction would leave two updaters in the frame if a tween
    // played before the frame ended.
    if (Updater* updater = s_updater.Get())
        Zenvar::Engine::DestroyImmediate(&updater->GetGameObject());
    s_updater = nullptr;
}

// Starts a created tween or resumes a paused one. The first value is applied before this returns,
// so a tween of zero length can already be freed by then.
void TweenContext::Play()
{
    EnsureUpdater();
    if (_state == State::Free || _state == State::Playing)
        return;
    State before = _state;
    // Update walks the Playing list alone, so a Manual tween moves on only when something calls
    // Evaluate on it.
    SetState(_updateMode == Tweening::UpdateMode::Manual ? State::Manual : State::Playing);
    // Only on the first start: CalculateDuration adds offsets to the elements' delays, and a
    // second run would add them again. A resumed tween keeps its elapsed time.
    if (before == State::Created)
    {
        _elapsed = 0;
        CalculateDuration();
    }
    // Makes the next evaluation past the delay call the play callback, after a resume too.
    SetFlag(Flags::Evaluating, false);
    Evaluate(_elapsed);
}

void TweenContext::Pause()
{
    if (_state == State::Playing)
        SetState(State::Paused);
}

void TweenContext::SetEaseIn(EaseDelegate ease, Zenvar::Engine::Vector4 params)
{
    _easeIn = std::move(ease);
    _easeInParams = params;
}

void TweenContext::SetEaseOut(EaseDelegate ease, Zenvar::Engine::Vector4 params)
{
    _easeOut = std::move(ease);
    _easeOutParams = params;
}

// Frees the entries from start up to the size at entry. Entries added meanwhile belong to nested
// batches, which remove them themselves.
void TweenContext::FreeBatch(size_t start, bool executeCallbacks)
{
    const size_t end = s_tempContexts.size();
    for (size_t i = start; i < end; ++i)
    {
        // By index: callbacks may grow the list (and move it) with batches of their own.
        WorkItem item = s_tempContexts[i];
        // An earlier callback may have freed this context, or freed it and given it to a new
        // tween; either way it is left alone.
        if (item.context->Serves(item.instanceId))
            item.context->Free(executeCallbacks);
    }
}

void TweenContext::Free(bool executeCallbacks)
{
    if (_state == State::Free)
        return;
    const uint32_t id = _instanceId;
    if (_elementsHead != nullptr)
    {
        // Elements are freed before their parent, so their stop callbacks come first. They are
        // collected beforehand because freeing moves an element to the Free list and changes its
        // _next.
        BatchScope scope{s_tempContexts.size()};
        for (TweenContext* element = _elementsHead; element != nullptr; element = element->_next)
        {
            s_tempContexts.push_back({element, element->_instanceId});
            // The Element list goes on past the tail with the elements of other parents.
            if (element == _elementsTail)
                break;
        }
        FreeBatch(scope.start, executeCallbacks);
        // A stop callback of an element may have freed this tween already.
        if (!Serves(id))
            return;
    }

    // What is still needed moves to locals, because the context returns to the pool before the
    // callback runs. The callback may therefore allocate this very context again, or call Free on
    // it without effect, and nothing below reads a member.
    Callback stop = executeCallbacks ? std::move(_onStop) : Callback{};
    TweenTarget target = _target;
    Flags flags = _flags;

    _flags = Flags::None;
    _id = 0;
    _onStop = {};
    _onPlay = {};
    _target = {};
    _provider = nullptr;
    _easeIn = {};
    _easeOut = {};
    _elementsHead = _elementsTail = nullptr;
    SetState(State::Free);

    if (stop)
        stop();

    constexpr auto releaseFlags = static_cast<uint16_t>(Flags::DestroyOnStop) |
                                  static_cast<uint16_t>(Flags::DeactivateOnStop) |
                                  static_cast<uint16_t>(Flags::DisableOnStop);
    // Applies whether or not callbacks were asked for.
    if ((static_cast<uint16_t>(flags) & releaseFlags) != 0)
        ReleaseEngineObject(target, flags);
}

// Deactivates, then disables, then destroys, as the flags ask. For a component target,
// deactivating and destroying act on the game object that owns it, while disabling acts on the
// component itself.
void TweenContext::ReleaseEngineObject(const TweenTarget& target, Flags flags)
{
    using namespace Zenvar::Engine;
    auto has = [flags](Flags flag)
    { return (static_cast<uint16_t>(flags) & static_cast<uint16_t>(flag)) != 0; };
    Object* object = target.EngineObject();
    if (object == nullptr)
        return;
    // The scene object: the target itself, or the object a target component belongs to.
    auto* component = dynamic_cast<Component*>(object);
    GameObject* gameObject =
        component != nullptr ? &component->GetGameObject() : dynamic_cast<GameObject*>(object);
    // Each step may run user code (OnDisable) that destroys what the next one needs.
    ObjectRef<GameObject> ownerRef(gameObject);
    ObjectRef<Component> componentRef(component);
    if (has(Flags::DeactivateOnStop))
    {
        if (GameObject* live = ownerRef.Get())
            live->SetActive(false);
    }
    if (has(Flags::DisableOnStop))
    {
        // Only a script component has a switch; a transform does not.
        Component* live = componentRef.Get();
        if (live != nullptr && dynamic_cast<Transform*>(live) == nullptr)
            live->SetEnabled(false);
    }
    if (has(Flags::DestroyOnStop))
    {
        // Tests the original pointer, not the live reference: a game object destroyed by an
        // earlier step must not fall through to the branch for targets that have none.
        if (gameObject != nullptr)
        {
            if (GameObject* live = ownerRef.Get())
                live->Destroy();
        }
        else if (!target.IsDestroyed())
        {
            object->Destroy();
        }
    }
}

// Brings the tween to an absolute time, counted from the start of its delay. Each round of the
// loop handles one play-through, so a long step can finish several.
void TweenContext::Evaluate(float time)
{
    const uint32_t id = _instanceId;
    for (;;)
    {
        // Time does not run backwards: with 2 seconds elapsed, a call for 1.5 changes nothing.
        // Restart sets the elapsed time to zero for a replay.
        if (time < _elapsed)
            return;
        if (_target.IsDestroyed())
        {
            // An element stays where it is until its parent is freed, as the parent's head and
            // tail pointers still rely on it.
            if (_state != State::Element)
                Free(false);
            return;
        }
        const float total = _delay + _duration;
        const float local = time < 0 ? 0.0f : std::min(time, total);
        // Stored before the delay check, so that waiting time adds up from one update to the next.
        _elapsed = local;
        if (local < _delay)
            return;

        if (!HasFlag(Flags::Evaluating))
        {
            SetFlag(Flags::Evaluating, true);
            if (_onPlay)
            {
                // A copy: the callback may free this tween, which clears the stored one.
                Callback play = _onPlay;
                play();
                if (!Serves(id))
                    return;
            }
        }

        if (_provider != nullptr)
        {
            // A missing end is read when the delay is over, not at creation, so a later element of
            // a sequence starts from what the earlier ones left. The flag stays set, so loops
            // reuse the value.
            if (!HasFlag(Flags::From))
            {
                SetFlag(Flags::From, true);
                _from = _provider->GetValue(_target, _providerOptions);
            }
            if (!HasFlag(Flags::To))
            {
                SetFlag(Flags::To, true);
                _to = _provider->GetValue(_target, _providerOptions);
            }
            float t = (local - _delay) / _duration;
            // Goes there and back in one duration: 0.25 becomes 0.5, 0.5 becomes 1, 0.75 becomes
            // 0.5 and 1 becomes 0.
            if (HasFlag(Flags::PingPong))
                t = t >= 0.5f ? 1.0f - (t - 0.5f) * 2.0f : t * 2.0f;
            // With both eases, each shapes one half, and the ease-out is its curve mirrored. If
            // both square their input, 0.25 gives 0.25 * 0.5 = 0.125 and 0.75 gives (1 - 0.25) *
            // 0.5 + 0.5 = 0.875.
            if (_easeIn && _easeOut)
                t = t <= 0.5f ? _easeIn(t * 2.0f, _easeInParams) * 0.5f
                              : (1.0f - _easeOut((1.0f - t) * 2.0f, _easeOutParams)) * 0.5f + 0.5f;
            else if (_easeIn)
                t = _easeIn(t, _easeInParams);
            else if (_easeOut)
                t = 1.0f - _easeOut(1.0f - t, _easeOutParams);
            Variant value = _provider->Evalulate(_from, _to, t, _providerOptions);
            _provider->SetValue(_target, value, _providerOptions);
            // Writing the value can run code that frees this tween.
            if (!Serves(id))
                return;
        }
        else if (_elementsHead != nullptr)
        {
            // Elements count from the end of the parent's delay; their own delays hold their
            // offsets within it.
            const float elementTime = local - _delay;
            for (TweenContext* element = _elementsHead; element != nullptr;)
            {
                // Successor and end test are taken first, since evaluating the element can run
                // callbacks that change the links.
                TweenContext* next = element->_next;
                bool last = element == _elementsTail;
                element->Evaluate(elementTime);
                if (!Serves(id))
                    return;
                if (last)
                    break;
                element = next;
            }
        }

        // Compares the unclamped time, which still holds any surplus beyond the end.
        if (time < total)
            return;

        if (HasFlag(Flags::Looping))
        {
            _delay = 0;
            // The count is of repeats: 2 gives three play-throughs, the flag being cleared as the
            // last one begins. A count that starts at 0 loops without end.
            if (_loopCount > 0 && --_loopCount == 0)
                SetFlag(Flags::Looping, false);
            Restart();
            if (!Serves(id))
                return;
            // A play-through without length would carry its surplus forever: it
            // restarts once per evaluation instead.
            if (_duration <= 0)
                return;
            // Carries the surplus into the next round. With delay 1, duration 2 and time 3.5,
            // local is 3, and the next round evaluates 0.5 with no delay.
            time -= local;
            continue;
        }
        if (_state == State::Element)
        {
            SetFlag(Flags::Evaluating, false);
            if (_onStop)
            {
                Callback stop = _onStop;
                stop();
            }
            return;
        }
        // Without this flag the tween stays in its list, held at its end, until something else
        // frees it.
        if (HasFlag(Flags::AutoStop))
            Free(true);
        return;
    }
}

// Rewinds this tween and its elements to zero without writing a value. A tween that had begun gets
// its stop callback first, so each loop ends with one, and the play callback follows when it
// begins again.
void TweenContext::Restart()
{
    const uint32_t id = _instanceId;
    if (HasFlag(Flags::Evaluating))
    {
        SetFlag(Flags::Evaluating, false);
        if (_onStop)
        {
            Callback stop = _onStop;
            stop();
            if (!Serves(id))
                return;
        }
    }
    _elapsed = 0;
    for (TweenContext* element = _elementsHead; element != nullptr;)
    {
        TweenContext* next = element->_next;
        bool last = element == _elementsTail;
        element->Restart();
        if (!Serves(id) || last)
            return;
        element = next;
    }
}

// Returns the length with the delay, while _duration is stored without it. For a collection, the
// length is worked out from the elements, nested ones first.
float TweenContext::CalculateDuration()
{
    if (HasFlag(Flags::Collection))
    {
        const bool sequence = HasFlag(Flags::Sequence);
        float duration = 0;
        float sum = 0;
        for (TweenContext* element = _elementsHead; element != nullptr; element = element->_next)
        {
            float d = element->CalculateDuration();
            if (sequence)
            {
                duration += d;
                // Shifts the element behind those before it. Lengths 1 and 2, the second with its
                // own delay of 0.5, give d = 1 and 2.5, delays 0 and 1.5, and a duration of 3.5.
                element->_delay += sum;
                sum += d;
            }
            else
            {
                duration = std::max(duration, d);
            }
            if (element == _elementsTail)
                break;
        }
        _duration = duration;
    }
    return _duration + _delay;
}

// Bypasses SetState, which would append at the list's end. A parent's elements must stay adjacent:
// with a1 and b1 of two parents in the list, adding a2 to the first gives a1, a2, b1.
void TweenContext::SetParent(TweenContext& parent)
{
    StateList& elements = ListOf(State::Element);
    Unlink();
    _state = State::Element;
    if (parent._elementsTail != nullptr)
        LinkAfter(*parent._elementsTail, elements);
    else
        LinkAtEnd(elements);
    if (parent._elementsHead == nullptr)
        parent._elementsHead = this;
    parent._elementsTail = this;
}

// An id of 0 matches any id and an empty target any target. Elements are not searched; they end
// with their parent.
void TweenContext::Stop(int id, const TweenTarget& target, bool executeCallbacks)
{
    BatchScope scope{s_tempContexts.size()};
    for (State state : {State::Playing, State::Paused, State::Manual})
    {
        for (TweenContext* context = ListOf(state).head; context != nullptr; context = context->_next)
        {
            if ((id == 0 || context->_id == id) &&
                (target.IsEmpty() || context->_target.Identity() == target.Identity()))
                s_tempContexts.push_back({context, context->_instanceId});
        }
    }
    FreeBatch(scope.start, executeCallbacks);
}

void TweenContext::Update(Tweening::UpdateMode updateMode, float deltaTime, float unscaledDeltaTime)
{
    {
        // The snapshot fixes who is stepped: a tween played by a callback during this pass waits
        // for the next update of its mode.
        BatchScope scope{s_tempContexts.size()};
        for (TweenContext* context = ListOf(State::Playing).head; context != nullptr;
             context = context->_next)
        {
            if (context->_updateMode == updateMode)
                s_tempContexts.push_back({context, context->_instanceId});
        }
        const size_t end = s_tempContexts.size();
        for (size_t i = scope.start; i < end; ++i)
        {
            WorkItem item = s_tempContexts[i];
            TweenContext* context = item.context;
            // Skips tweens that an earlier one's callback has paused, freed or replaced.
            if (context->_instanceId != item.instanceId || context->_state != State::Playing)
                continue;
            s_maxPriority = std::max(s_maxPriority, context->_priority);
            float step = context->HasFlag(Flags::UnscaledTime) ? unscaledDeltaTime : deltaTime;
            context->Evaluate(context->_elapsed + step);
        }
    }
    if (updateMode != Tweening::UpdateMode::Late)
        return;

    // Tweens made and neither played nor made elements by now are discarded.
    BatchScope scope{s_tempContexts.size()};
    for (TweenContext* context = ListOf(State::Created).head; context != nullptr; context = context->_next)
        s_tempContexts.push_back({context, context->_instanceId});
    const size_t end = s_tempContexts.size();
    for (size_t i = scope.start; i < end; ++i)
    {
        WorkItem item = s_tempContexts[i];
        // A stop callback of an earlier entry may have played this one or made it an element, in
        // which case it is kept.
        if (item.context->_instanceId == item.instanceId && item.context->_state == State::Created)
            item.context->Free(true);
    }
}

void TweenContext::Reset()
{
    // Runs without callbacks, so no user code can start new tweens during the reset.
    Stop(0, TweenTarget{}, false);
    // The pooled contexts leave the pool for good. They stay allocated, so that a
    // handle kept from before still finds a context whose id no longer matches.
    StateList& pool = ListOf(State::Free);
    for (TweenContext* context = pool.head; context != nullptr;)
    {
        TweenContext* next = context->_next;
        context->_prev = context->_next = nullptr;
        context = next;
    }
    // Empties the list's head, tail and count together, so the next Alloc finds no pooled context
    // and makes a new one.
    pool = StateList{};
    DestroyUpdater();
}

size_t TweenContext::GetStateCount(State state)
{
    return ListOf(state).count;
}

// Does not fall when tweens are freed or after Reset, since contexts are never erased.
size_t TweenContext::AllocatedCount()
{
    return s_contexts.size();
}

// Paused tweens do not count, while a Manual one does even if nothing is advancing it.
bool TweenContext::IsAnyTweenAnimating()
{
    return ListOf(State::Playing).count != 0 || ListOf(State::Manual).count != 0;
}

} // namespace Kiv::Tweening::Internals
