/*
 * Defines the Detour mesh and query behind NavMeshData and frees both with their owner.
 */
#pragma once

// Detour types for the engine's navigation sources only.
#include "platform/engine/NavMeshData.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

namespace Zenvar::Engine
{

struct NavMeshData::Native
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;

    Native() = default;
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    ~Native()
    {
        // The query goes first because it refers to the mesh.
        if (query)
            dtFreeNavMeshQuery(query);
        if (mesh)
            dtFreeNavMesh(mesh);
    }
};

} // namespace Zenvar::Engine
