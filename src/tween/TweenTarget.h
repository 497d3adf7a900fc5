#pragma once

#include "platform/engine/Object.h"

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace Kiv::Tweening
{

namespace Detail
{
template <class T> struct IsSharedPtr : std::false_type
{
};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type
{
};
} // namespace Detail

// The object a tween animates, as the engine hands it to providers: compared by
// identity (its address) when stopping by target, and tested for destruction before
// each evaluation. A target given by shared pointer is held weakly, so a tween never
// keeps its target alive nor writes into one that has gone; a target given by
// reference is borrowed and must outlive its tweens unless it is an engine object,
// whose destruction the engine tests (its lifetime is shared with the target).
class TweenTarget
{
public:
    TweenTarget() = default;

    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, TweenTarget> && !std::is_pointer_v<T> &&
             !Detail::IsSharedPtr<std::remove_cv_t<T>>::value) TweenTarget(T& target)
    {
        Assign(&target);
    }

    template <class T> TweenTarget(T* target)
    {
        if (target != nullptr)
            Assign(target);
    }

    template <class T> TweenTarget(const std::shared_ptr<T>& target)
    {
        if (target)
        {
            Assign(target.get());
            _weak = std::const_pointer_cast<std::remove_cv_t<T>>(target);
            _weaklyHeld = true;
        }
    }

    TweenTarget(std::nullptr_t) {}

    bool IsEmpty() const { return _identity == nullptr; }
    explicit operator bool() const { return !IsEmpty(); }

    // The address that stops by target compare with (the most derived object's).
    const void* Identity() const { return _identity; }
    std::type_index Type() const { return _type; }

    // Whether the target has gone: a weakly held target that was released, or an
    // engine object marked destroyed.
    bool IsDestroyed() const
    {
        if (_weaklyHeld && _weak.expired())
            return true;
        if (_lifetime && !_lifetime->alive)
            return true;
        return _engineObject != nullptr && _engineObject->IsDestroyed();
    }

    // The engine object behind the target, when it is one and still alive.
    Zenvar::Engine::Object* EngineObject() const
    {
        if (_engineObject == nullptr || IsDestroyed())
            return nullptr;
        return _engineObject;
    }

    // The target as a T when it was given as one (or, for engine objects, when it is
    // one), else null; null too once it has gone.
    template <class T> T* As() const
    {
        if (_object == nullptr || (_weaklyHeld && _weak.expired()) || (_lifetime && !_lifetime->alive))
            return nullptr;
        using U = std::remove_cv_t<T>;
        if (_type == typeid(U))
            return static_cast<T*>(_object);
        if constexpr (std::is_base_of_v<Zenvar::Engine::Object, U>)
        {
            if (_engineObject != nullptr)
                return dynamic_cast<T*>(_engineObject);
        }
        return nullptr;
    }

    friend bool operator==(const TweenTarget& a, const TweenTarget& b) { return a._identity == b._identity; }

private:
    template <class T> void Assign(T* target)
    {
        using U = std::remove_cv_t<T>;
        U* object = const_cast<U*>(target);
        _object = object;
        _type = typeid(U);
        if constexpr (std::is_polymorphic_v<U>)
            _identity = dynamic_cast<const void*>(object);
        else
            _identity = object;
        if constexpr (std::is_base_of_v<Zenvar::Engine::Object, U>)
        {
            // The engine frees its objects once destroyed; the shared lifetime tells.
            _engineObject = object;
            _lifetime = object->Lifetime();
        }
    }

    void* _object = nullptr;
    const void* _identity = nullptr;
    std::type_index _type = typeid(void);
    Zenvar::Engine::Object* _engineObject = nullptr;
    std::shared_ptr<const Zenvar::Engine::ObjectLifetime> _lifetime;
    std::weak_ptr<void> _weak;
    bool _weaklyHeld = false;
};

} // namespace Kiv::Tweening
