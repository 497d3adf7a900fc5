#pragma once

#include "platform/engine/Component.h"

namespace Zenvar::Engine
{

class Mesh;

// Holds the mesh its object's mesh renderer draws (borrowed; its owner outlives it).
class MeshFilter : public Component
{
public:
    Mesh* SharedMesh() const { return _mesh; }
    void SetSharedMesh(Mesh* mesh) { _mesh = mesh; }

private:
    Mesh* _mesh = nullptr;
};

} // namespace Zenvar::Engine
