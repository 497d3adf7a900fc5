#pragma once

#include "core/AsyncContext.h"
#include "core/Module.h"
#include "platform/engine/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// A configured list of child loaders and modules. Loading binds the tree's modules
// one at a time, child loaders' modules first, each after the previous one has
// finished; unloading unbinds them in reverse order.
class ModuleLoader : public Engine::Object
{
public:
    ModuleLoader() = default;
    static std::shared_ptr<ModuleLoader> CreateInstance(std::vector<std::shared_ptr<ModuleLoader>> loaders,
                                                        std::vector<std::shared_ptr<Module<>>> modules);

    const std::vector<std::shared_ptr<Module<>>>& Modules() const { return _modules; }
    void SetModules(std::vector<std::shared_ptr<Module<>>> modules) { _modules = std::move(modules); }
    const std::vector<std::shared_ptr<ModuleLoader>>& Loaders() const { return _loaders; }
    bool IsLoaded() const { return _isLoaded; }

    // The loader must outlive the returned task.
    Task<> LoadModulesAsync(AsyncContext ctx);
    void UnloadModules();

    // The tree's live modules in load order. A null child loader is an error when reached.
    class Enumerator
    {
    public:
        explicit Enumerator(const ModuleLoader& root);
        // The next module, or null at the end.
        Module<>* Next();

    private:
        struct Frame
        {
            const ModuleLoader* loader;
            size_t childIndex = 0;
            size_t moduleIndex = 0;
        };
        std::vector<Frame> _stack;
    };
    std::vector<Module<>*> GetAllModules() const;

    // Called when the engine enables the loader asset.
    void OnEnable() { _isLoaded = false; }

private:
    static Task<> Load(ModuleLoader* self, AsyncContext ctx);

    std::vector<std::shared_ptr<ModuleLoader>> _loaders;
    std::vector<std::shared_ptr<Module<>>> _modules;
    bool _isLoaded = false;
};

// Which module classes exist, by name, so that the loader tree can be read from
// the application's configuration.
class ModuleFactory
{
public:
    using Creator = std::function<std::shared_ptr<Module<>>()>;

    template <class T> static void Register(const std::string& name)
    {
        Add(name, [] { return std::static_pointer_cast<Module<>>(std::make_shared<T>()); });
    }
    static void Add(const std::string& name, Creator creator);
    static std::shared_ptr<Module<>> Create(const std::string& name);

    // Reads a loader tree: {"name", "loaders": [...], "modules": ["Name", ...]}.
    // Unknown module names are logged and skipped.
    static std::shared_ptr<ModuleLoader> LoadTree(const std::string& json);
    static std::shared_ptr<ModuleLoader> LoadTreeFile(const std::string& path);
};

} // namespace Zenvar
