/*
 * Sets a layer on an object and then, through its transform, on its descendants, parents before
 * children.
 */
#include "core/SceneObjectExtensions.h"

namespace Zenvar
{

void SceneObjectExtensions::SetLayerRecursively(Engine::GameObject& object, int layer)
{
    object.SetLayer(layer);
    Engine::Transform& t = object.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        SetLayerRecursively(t.GetChild(i).GetGameObject(), layer);
}

} // namespace Zenvar
