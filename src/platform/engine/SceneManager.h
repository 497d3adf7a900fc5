#pragma once

#include "platform/base/Delegate.h"
#include "platform/engine/Scene.h"

#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Engine
{

class GameObject;

enum class LoadSceneMode
{
    // Unloads every other scene (except the one of objects kept across scene changes).
    Single,
    // Adds the scene beside those already loaded.
    Additive,
};

// The loaded scenes, the active one (where new objects go) and the scene of objects that
// are kept across scene changes. Main thread only.
class SceneManager
{
public:
    static constexpr const char* DefaultSceneName = "Main";
    static constexpr const char* KeptSceneName = "Persistent";

    // An empty scene loaded under the name; with Single the others are unloaded first.
    static Scene& LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Additive);
    static Scene& CreateScene(std::string name)
    {
        return LoadScene(std::move(name), LoadSceneMode::Additive);
    }
    // Destroys every object in the scene and drops it; the active scene passes to the first loaded one.
    static void UnloadScene(Scene& scene);

    static Scene& GetActiveScene();
    static void SetActiveScene(Scene& scene);
    static Scene* GetSceneByName(std::string_view name);
    static int SceneCount();
    static Scene& GetSceneAt(int index);

    // Moves a root object (with its tree) into the scene.
    static void MoveGameObjectToScene(GameObject& object, Scene& scene);
    // Moves the root of the object's tree into the kept scene.
    static void DontDestroyOnLoad(GameObject& object);

    // Called after a scene is loaded and before one is unloaded.
    static void AddSceneLoaded(Delegate<void(Scene&)> listener);
    static void RemoveSceneLoaded(const Delegate<void(Scene&)>& listener);
    static void AddSceneUnloading(Delegate<void(Scene&)> listener);
    static void RemoveSceneUnloading(const Delegate<void(Scene&)>& listener);

    // Destroys everything in every scene (the engine's shutdown).
    static void UnloadAll();
};

} // namespace Zenvar::Engine
