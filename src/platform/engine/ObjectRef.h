#pragma once

#include "platform/base/Exceptions.h"
#include "platform/engine/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Zenvar::Engine
{

// A reference to an engine object that reads as null once the object is destroyed,
// so that code holding it never touches a destroyed object.
template <class T> class ObjectRef
{
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(T* object)
    {
        if (object)
        {
            _object = object;
            _lifetime = object->Lifetime();
        }
    }
    ObjectRef(T& object) : ObjectRef(&object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ObjectRef(const ObjectRef<U>& other) : ObjectRef(other.Get())
    {
    }

    // The object, or null once it is destroyed.
    T* Get() const { return _lifetime && _lifetime->alive ? _object : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    // Two references are equal when both name the same live object or both read null.
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.Get() == b.Get(); }
    friend bool operator==(const ObjectRef& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T& Checked() const
    {
        T* object = Get();
        if (!object)
            throw NullReferenceException("The referenced object has been destroyed or was never set.");
        return *object;
    }

    T* _object = nullptr;
    std::shared_ptr<const ObjectLifetime> _lifetime;
};

} // namespace Zenvar::Engine
