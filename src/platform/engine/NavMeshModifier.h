#pragma once

#include "platform/engine/Component.h"

namespace Zenvar::Engine
{

// Changes how the geometry of its object and of everything under it is built into
// navigation meshes: left out, or given another area.
class NavMeshModifier : public Component
{
public:
    bool IgnoreFromBuild() const { return _ignoreFromBuild; }
    void SetIgnoreFromBuild(bool ignore) { _ignoreFromBuild = ignore; }
    bool OverrideArea() const { return _overrideArea; }
    void SetOverrideArea(bool overrideArea) { _overrideArea = overrideArea; }
    int Area() const { return _area; }
    void SetArea(int area) { _area = area; }

private:
    bool _ignoreFromBuild = false;
    bool _overrideArea = false;
    int _area = 0;
};

} // namespace Zenvar::Engine
