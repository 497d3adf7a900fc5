/*
 * Builds a tree of loaders from JSON and binds or unbinds the modules in it. ModuleFactory turns
 * configured names into objects, and the Enumerator walks the tree depth first on its own stack.
 * Loading awaits one bind before taking the next module, so a module can look up those registered
 * ahead of it. A module that throws is logged and the walk goes on. The loaded flag belongs to the
 * loader that was asked to load; its child loaders' flags stay as they were.
 */
#include "core/ModuleLoader.h"

#include "platform/engine/Debug.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <sstream>

namespace Zenvar
{

std::shared_ptr<ModuleLoader> ModuleLoader::CreateInstance(std::vector<std::shared_ptr<ModuleLoader>> loaders,
                                                           std::vector<std::shared_ptr<Module<>>> modules)
{
    auto loader = std::make_shared<ModuleLoader>();
    loader->_loaders = std::move(loaders);
    loader->_modules = std::move(modules);
    return loader;
}

ModuleLoader::Enumerator::Enumerator(const ModuleLoader& root) { _stack.push_back({&root}); }

// A loader's children are finished before its own modules: a root with module C and children
// holding A and B yields A, B, C.
Module<>* ModuleLoader::Enumerator::Next()
{
    while (!_stack.empty())
    {
        auto& top = _stack.back();
        if (top.childIndex < top.loader->_loaders.size())
        {
            // The index advances before the push, because the push may reallocate the stack and
            // leave top dangling. On return to this frame the walk resumes at the next child.
            auto& child = top.loader->_loaders[top.childIndex++];
            if (!child)
                throw NullReferenceException();
            _stack.push_back({child.get()});
            continue;
        }
        if (top.moduleIndex < top.loader->_modules.size())
        {
            auto& module = top.loader->_modules[top.moduleIndex++];
            // Null and destroyed modules are passed over without an error.
            if (module && !module->IsDestroyed())
                return module.get();
            continue;
        }
        _stack.pop_back();
    }
    return nullptr;
}

std::vector<Module<>*> ModuleLoader::GetAllModules() const
{
    std::vector<Module<>*> all;
    Enumerator e(*this);
    while (auto* m = e.Next())
        all.push_back(m);
    return all;
}

Task<> ModuleLoader::LoadModulesAsync(AsyncContext ctx) { return Load(this, std::move(ctx)); }

Task<> ModuleLoader::Load(ModuleLoader* self, AsyncContext ctx)
{
    if (self->_isLoaded)
        co_return;
    // An error from walking the tree is held until the loaded flag is set, then passed to the
    // awaiting caller.
    std::exception_ptr enumerationError;
    try
    {
        Enumerator modules(*self);
        while (auto* module = modules.Next())
        {
            // Cancellation is tested between modules. Those already bound stay bound and the
            // loader still counts as loaded, so a second load returns at once.
            if (ctx.IsCancelled())
                break;
            try
            {
                co_await module->BindAsync(ctx);
            }
            catch (...)
            {
                Engine::Debug::LogException(std::current_exception());
            }
        }
    }
    catch (...)
    {
        enumerationError = std::current_exception();
    }
    self->_isLoaded = true;
    if (enumerationError)
        std::rethrow_exception(enumerationError);
}

void ModuleLoader::UnloadModules()
{
    if (!_isLoaded)
        return;
    // The whole list is gathered first because the Enumerator runs forwards only. It can include
    // modules a cancelled load did not reach; Unbind returns at once for a class with no bound
    // instance.
    auto modules = GetAllModules();
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
    {
        // Tested again, since an earlier Unbind in this loop may have destroyed the module.
        if ((*it)->IsDestroyed())
            continue;
        try
        {
            (*it)->Unbind();
        }
        catch (...)
        {
            Engine::Debug::LogException(std::current_exception());
        }
    }
    _isLoaded = false;
}

namespace
{
std::mutex s_factoryMutex;
std::map<std::string, ModuleFactory::Creator>& Creators()
{
    // Built on first use, so classes can be added during static initialisation.
    static std::map<std::string, ModuleFactory::Creator> creators;
    return creators;
}

// Recurses into child objects before reading this node's modules. Missing arrays and entries of
// the wrong type are skipped, so a malformed part shrinks the tree instead of failing it.
std::shared_ptr<ModuleLoader> ReadLoader(const nlohmann::json& node)
{
    std::vector<std::shared_ptr<ModuleLoader>> loaders;
    std::vector<std::shared_ptr<Module<>>> modules;
    if (node.contains("loaders") && node["loaders"].is_array())
        for (auto& child : node["loaders"])
            if (child.is_object())
                loaders.push_back(ReadLoader(child));
    if (node.contains("modules") && node["modules"].is_array())
    {
        for (auto& entry : node["modules"])
        {
            if (!entry.is_string())
                continue;
            auto name = entry.get<std::string>();
            auto module = ModuleFactory::Create(name);
            if (!module)
            {
                Engine::Debug::LogError("ModuleLoader: unknown module '" + name + "'");
                continue;
            }
            module->SetName(name);
            modules.push_back(std::move(module));
        }
    }
    auto loader = ModuleLoader::CreateInstance(std::move(loaders), std::move(modules));
    if (node.contains("name") && node["name"].is_string())
        loader->SetName(node["name"].get<std::string>());
    return loader;
}
} // namespace

void ModuleFactory::Add(const std::string& name, Creator creator)
{
    std::lock_guard lock(s_factoryMutex);
    // Adding a name again replaces its creator.
    Creators()[name] = std::move(creator);
}

std::shared_ptr<Module<>> ModuleFactory::Create(const std::string& name)
{
    // The creator is copied out and run after the lock is released, so it may itself call Add or
    // Create without deadlocking.
    Creator creator;
    {
        std::lock_guard lock(s_factoryMutex);
        auto it = Creators().find(name);
        if (it == Creators().end())
            return nullptr;
        creator = it->second;
    }
    return creator();
}

std::shared_ptr<ModuleLoader> ModuleFactory::LoadTree(const std::string& json)
{
    // The false argument turns parse exceptions off; bad text comes back as a discarded value.
    auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object())
    {
        Engine::Debug::LogError("ModuleLoader: the module configuration is not a JSON object");
        // Callers get an empty loader instead of null, and loading it binds nothing.
        return std::make_shared<ModuleLoader>();
    }
    return ReadLoader(root);
}

std::shared_ptr<ModuleLoader> ModuleFactory::LoadTreeFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
    {
        Engine::Debug::LogError("ModuleLoader: cannot read " + path);
        return std::make_shared<ModuleLoader>();
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadTree(ss.str());
}

} // namespace Zenvar
