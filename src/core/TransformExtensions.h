#pragma once

#include "platform/engine/Vector3.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Zenvar
{

namespace Engine
{
class Component;
class Transform;
} // namespace Engine

// Helpers over scene nodes. Main thread only.
struct TransformExtensions
{
    // Turns the node about the vertical axis only, to face `position`; a position straight
    // above or below it (or at it) leaves it as it is.
    static void LookAtXZ(Engine::Transform& node, Engine::Vector3 position);
    // The other node's world position and rotation and its local scale.
    static void CopyFrom(Engine::Transform& node, const Engine::Transform& other);
    // "outer/…/node" up to the top of the hierarchy, or up to just below `root`.
    static std::string GetPath(const Engine::Transform& node, const Engine::Transform* root = nullptr);
    // Whether the node is, or lies under, the node of one of the components (tried in order).
    static bool IsChildOf(const Engine::Transform& node,
                          const std::vector<const Engine::Component*>& components);
};

} // namespace Zenvar
