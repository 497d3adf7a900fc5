#pragma once

#include <string>

namespace Zenvar::Engine
{

// An engine object: named, and destroyed explicitly (a destroyed object is skipped
// by those that still refer to it).
class Object
{
public:
    virtual ~Object() = default;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool IsDestroyed() const { return _destroyed; }
    void Destroy() { _destroyed = true; }

private:
    std::string _name;
    bool _destroyed = false;
};

} // namespace Zenvar::Engine
