#pragma once

#include "platform/engine/Object.h"

#include <memory>
#include <vector>

namespace Zenvar::Engine
{

class GameObject;

// A loaded set of root objects. Unloading a scene destroys everything in it.
class Scene final : public Object
{
public:
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool IsLoaded() const { return _loaded; }
    int RootCount() const { return static_cast<int>(_roots.size()); }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Transform;

    explicit Scene(std::string name);

    std::vector<std::unique_ptr<GameObject>> _roots;
    bool _loaded = true;
};

} // namespace Zenvar::Engine
