#pragma once

#include <memory>
#include <string>

namespace Zenvar::Engine
{

// Shared by an object and the references to it: reads false once the object is gone.
struct ObjectLifetime
{
    bool alive = true;
};

// An engine object: named, and destroyed explicitly (a destroyed object is skipped
// by those that still refer to it).
class Object
{
public:
    Object() = default;
    // A copy is a new object with a life of its own.
    Object(const Object& other) : _name(other._name) {}
    Object& operator=(const Object& other)
    {
        _name = other._name;
        return *this;
    }
    virtual ~Object() { _lifetime->alive = false; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool IsDestroyed() const { return _destroyed; }
    // Scene objects defer the destruction to the end of the frame.
    virtual void Destroy() { _destroyed = true; }

    const std::shared_ptr<ObjectLifetime>& Lifetime() const { return _lifetime; }

protected:
    void MarkDestroyed() { _destroyed = true; }

private:
    std::string _name;
    bool _destroyed = false;
    std::shared_ptr<ObjectLifetime> _lifetime = std::make_shared<ObjectLifetime>();
};

} // namespace Zenvar::Engine
