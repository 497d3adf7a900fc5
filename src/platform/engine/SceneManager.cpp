/*
 * Keeps the list of loaded scenes, which one is active, and the listeners told of loads and
 * unloads. The list owns the scenes; `active` and `kept` only point into it and are cleared before
 * their scene is erased. Listeners run in the middle of loading and unloading and may call back
 * in, so the code copies lists and rechecks references around them. The scene in `kept` is passed
 * over when a load in Single mode unloads the others.
 */
#include "platform/engine/SceneManager.h"

#include "platform/base/Exceptions.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneRuntime.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Zenvar::Engine
{

namespace
{

struct SceneState
{
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* active = nullptr;
    Scene* kept = nullptr;
    std::vector<Delegate<void(Scene&)>> loaded;
    std::vector<Delegate<void(Scene&)>> unloading;
};

SceneState& S()
{
    static SceneState s;
    return s;
}

void Notify(const std::vector<Delegate<void(Scene&)>>& listeners, Scene& scene)
{
    // A copy, since a listener may add or remove listeners while the loop runs.
    auto copy = listeners;
    for (auto& l : copy)
        SceneRuntime::Invoke([&] { l(scene); });
}

} // namespace

Scene& SceneManager::LoadScene(std::string name, LoadSceneMode mode)
{
    auto& s = S();
    if (mode == LoadSceneMode::Single)
    {
        // Unloading one scene runs listeners that may unload another, so the list is taken
        // beforehand and each reference is checked before use.
        std::vector<ObjectRef<Scene>> others;
        for (auto& scene : s.scenes)
            if (scene.get() != s.kept)
                others.emplace_back(scene.get());
        for (auto& ref : others)
            if (Scene* scene = ref.Get())
                UnloadScene(*scene);
    }
    std::unique_ptr<Scene> scene(new Scene(std::move(name)));
    Scene& ref = *scene;
    s.scenes.push_back(std::move(scene));
    // An additive load leaves the active scene alone, unless there is none or the kept one holds
    // that place.
    if (!s.active || s.active == s.kept || mode == LoadSceneMode::Single)
        s.active = &ref;
    Notify(s.loaded, ref);
    return ref;
}

void SceneManager::UnloadScene(Scene& scene)
{
    auto& s = S();
    ObjectRef<Scene> ref(scene);
    Notify(s.unloading, scene);
    // A listener may have unloaded this scene already, in which case `scene` no longer exists.
    if (!ref)
        return;
    scene._loaded = false;
    // Roots in reverse order, each with everything under it.
    while (!scene._roots.empty())
    {
        GameObject& root = *scene._roots.back();
        // Shows whether DestroyNow() removed the root; without this check a root it leaves in
        // place would keep the loop running forever.
        size_t before = scene._roots.size();
        SceneRuntime::DestroyNow(root);
        if (scene._roots.size() == before)
        {
            // Already being destroyed further up the stack: drop it here.
            auto owned = std::move(scene._roots.back());
            scene._roots.pop_back();
        }
    }
    if (s.kept == &scene)
        s.kept = nullptr;
    if (s.active == &scene)
        s.active = nullptr;
    // Destroys the scene, so the caller's reference is dead after this.
    std::erase_if(s.scenes, [&](auto& p) { return p.get() == &scene; });
    if (!s.active)
        for (auto& other : s.scenes)
            if (other.get() != s.kept)
            {
                s.active = other.get();
                break;
            }
}

Scene& SceneManager::GetActiveScene()
{
    auto& s = S();
    // Asking can itself load a scene: the default one is then created and the loaded listeners
    // run.
    if (!s.active)
        return LoadScene(DefaultSceneName, LoadSceneMode::Additive);
    return *s.active;
}

void SceneManager::SetActiveScene(Scene& scene)
{
    if (!scene.IsLoaded())
        throw ArgumentException("The scene is not loaded");
    S().active = &scene;
}

Scene* SceneManager::GetSceneByName(std::string_view name)
{
    // Names need not be unique; the first in load order wins.
    for (auto& scene : S().scenes)
        if (scene->Name() == name)
            return scene.get();
    return nullptr;
}

int SceneManager::SceneCount()
{
    return static_cast<int>(S().scenes.size());
}

Scene& SceneManager::GetSceneAt(int index)
{
    auto& scenes = S().scenes;
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        throw ArgumentOutOfRangeException("Scene index out of range");
    return *scenes[static_cast<size_t>(index)];
}

void SceneManager::MoveGameObjectToScene(GameObject& object, Scene& scene)
{
    Transform& t = object.GetTransform();
    if (t.Parent())
        throw ArgumentException("Only a root object can be moved to another scene");
    if (!scene.IsLoaded())
        throw ArgumentException("The scene is not loaded");
    if (&object.GetScene() == &scene)
        return;
    auto owned = t.Detach();
    Transform::Attach(std::move(owned), nullptr, &scene, -1);
}

void SceneManager::DontDestroyOnLoad(GameObject& object)
{
    auto& s = S();
    if (!s.kept)
    {
        Scene* previousActive = s.active;
        // Made directly rather than through LoadScene(), so no loaded listener hears of it.
        std::unique_ptr<Scene> scene(new Scene(KeptSceneName));
        s.kept = scene.get();
        s.scenes.push_back(std::move(scene));
        s.active = previousActive;
    }
    // Only roots can move, so the whole tree that holds the object is kept.
    MoveGameObjectToScene(object.GetTransform().Root().GetGameObject(), *s.kept);
}

void SceneManager::AddSceneLoaded(Delegate<void(Scene&)> listener)
{
    S().loaded.push_back(std::move(listener));
}

void SceneManager::RemoveSceneLoaded(const Delegate<void(Scene&)>& listener)
{
    auto& l = S().loaded;
    // Removes one entry; a listener added twice needs two removals.
    auto it = std::find(l.begin(), l.end(), listener);
    if (it != l.end())
        l.erase(it);
}

void SceneManager::AddSceneUnloading(Delegate<void(Scene&)> listener)
{
    S().unloading.push_back(std::move(listener));
}

void SceneManager::RemoveSceneUnloading(const Delegate<void(Scene&)>& listener)
{
    auto& l = S().unloading;
    auto it = std::find(l.begin(), l.end(), listener);
    if (it != l.end())
        l.erase(it);
}

void SceneManager::UnloadAll()
{
    auto& s = S();
    // The kept scene goes too, while the listeners stay registered.
    while (!s.scenes.empty())
        UnloadScene(*s.scenes.back());
    s.active = nullptr;
    s.kept = nullptr;
    SceneRuntime::Reset();
}

} // namespace Zenvar::Engine
