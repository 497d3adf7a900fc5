/*
 * Turns, copies and names scene nodes and tests what they lie under. Only GetPath keeps state, a
 * text buffer reused between calls.
 */
#include "core/TransformExtensions.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"

#include <algorithm>

namespace Zenvar
{

void TransformExtensions::LookAtXZ(Engine::Transform& node, Engine::Vector3 position)
{
    Engine::Vector3 direction = position - node.Position();
    direction.y = 0;
    if (direction.SqrMagnitude() < Engine::Mathf::Epsilon)
        return;
    node.SetRotation(Engine::Quaternion::LookRotation(direction.Normalized(), Engine::Vector3::Up()));
}

void TransformExtensions::CopyFrom(Engine::Transform& node, const Engine::Transform& other)
{
    // The pose is in world space but the scale is local, so under parents of different scale the
    // two nodes can differ in size.
    node.SetPositionAndRotation(other.Position(), other.Rotation());
    node.SetLocalScale(other.LocalScale());
}

std::string TransformExtensions::GetPath(const Engine::Transform& node, const Engine::Transform* root)
{
    // One builder for every call, as the helpers are main-thread only.
    static std::string s_builder = []
    {
        std::string s;
        s.reserve(1024);
        return s;
    }();
    std::vector<const Engine::Transform*> chain;
    // Collected from the node upwards and written in reverse. A root that is not an ancestor is
    // never met, so the path starts at the top; a node that is itself the root gives an empty
    // path.
    for (const Engine::Transform* t = &node; t && t != root; t = t->Parent())
        chain.push_back(t);
    s_builder.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!s_builder.empty())
            s_builder += '/';
        s_builder += (*it)->GetGameObject().Name();
    }
    return s_builder;
}

bool TransformExtensions::IsChildOf(const Engine::Transform& node,
                                    const std::vector<const Engine::Component*>& components)
{
    // Null components are skipped, and an empty list gives false.
    for (const Engine::Component* c : components)
        if (c && node.IsChildOf(c->GetTransform()))
            return true;
    return false;
}

} // namespace Zenvar
