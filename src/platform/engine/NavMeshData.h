#pragma once

#include "platform/engine/Bounds.h"

#include <memory>

namespace Zenvar::Engine
{

// A built navigation mesh and its query object. Only the engine's navigation code sees
// inside it.
class NavMeshData
{
public:
    struct Native;

    explicit NavMeshData(std::unique_ptr<Native> native, Bounds sourceBounds);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    const Bounds& SourceBounds() const { return _sourceBounds; }
    int PolygonCount() const;
    Native& GetNative() const { return *_native; }

private:
    std::unique_ptr<Native> _native;
    Bounds _sourceBounds;
};

} // namespace Zenvar::Engine
