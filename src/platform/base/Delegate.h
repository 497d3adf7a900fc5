#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace Zenvar
{

template <class Signature> class Delegate;

// A callable with an identity: its target object and its method. Two delegates
// are equal when both are the same; a delegate made from a lambda is identified
// by the one stored copy of that lambda, which all copies of the delegate share.
template <class R, class... Args> class Delegate<R(Args...)>
{
public:
    Delegate() = default;

    template <class T> Delegate(T* target, R (T::*method)(Args...))
        : _call(std::make_shared<std::function<R(Args...)>>(
              [target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); })),
          _target(target)
    {
        StoreMethod(method);
    }

    template <class T> Delegate(const T* target, R (T::*method)(Args...) const)
        : _call(std::make_shared<std::function<R(Args...)>>(
              [target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); })),
          _target(target)
    {
        StoreMethod(method);
    }

    Delegate(R (*function)(Args...))
        : _call(std::make_shared<std::function<R(Args...)>>(function)), _target(nullptr)
    {
        StoreMethod(function);
    }

    // A closure: its identity is the closure object itself.
    template <class F,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                       !std::is_pointer_v<std::decay_t<F>> && std::is_invocable_r_v<R, F&, Args...>>>
    Delegate(F&& closure) : _call(std::make_shared<std::function<R(Args...)>>(std::forward<F>(closure)))
    {
        _target = _call.get();
    }

    R operator()(Args... args) const { return (*_call)(std::forward<Args>(args)...); }

    explicit operator bool() const { return static_cast<bool>(_call); }

    bool operator==(const Delegate& other) const
    {
        return _target == other._target && _method == other._method && (_call == nullptr) == (other._call == nullptr);
    }

private:
    template <class M> void StoreMethod(M method)
    {
        static_assert(sizeof(M) <= sizeof(_method), "method pointer too large");
        std::memcpy(_method.data(), &method, sizeof(M));
    }

    std::shared_ptr<std::function<R(Args...)>> _call;
    const void* _target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> _method{};
};

} // namespace Zenvar
