/*
 * Owns the root objects of a scene and destroys them last to first.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/GameObject.h"

namespace Zenvar::Engine
{

Scene::Scene(std::string name)
{
    SetName(std::move(name));
}

Scene::~Scene()
{
    while (!_roots.empty())
    {
        // Taken out of the list first, so code run by the root's destruction does not find it
        // among the roots.
        auto root = std::move(_roots.back());
        _roots.pop_back();
        root.reset();
    }
}

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    std::vector<GameObject*> roots;
    roots.reserve(_roots.size());
    for (auto& r : _roots)
        roots.push_back(r.get());
    return roots;
}

} // namespace Zenvar::Engine
