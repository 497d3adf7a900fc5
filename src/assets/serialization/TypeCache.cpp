/*
 * Keeps one lazily built TypeRegistry for the process and answers type lookups from it. Subsystems
 * hand in registrars first; the first lookup runs them in the order added, builds the registry and
 * publishes a pointer that later lookups read without taking the lock.
 */
#include "assets/serialization/TypeCache.h"

#include "platform/base/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Zenvar::Serialization
{

namespace
{

struct CacheState
{
    std::mutex lock;
    std::vector<TypeCache::Registrar> registrars;
    std::unique_ptr<TypeRegistry> registry;
    std::atomic<const TypeRegistry*> built{nullptr};
};

CacheState& State()
{
    static CacheState s_state;
    return s_state;
}

} // namespace

void TypeCache::AddRegistrar(Registrar registrar)
{
    auto& state = State();
    std::lock_guard lock(state.lock);
    // Checked before the built flag, so a subsystem that repeats its registration after the build
    // gets a no-op instead of an error.
    if (std::find(state.registrars.begin(), state.registrars.end(), registrar) != state.registrars.end())
        return;
    if (state.built.load(std::memory_order_acquire))
        throw InvalidOperationException("The type cache is already built.");
    state.registrars.push_back(registrar);
}

const TypeRegistry& TypeCache::Registry()
{
    auto& state = State();
    if (const auto* built = state.built.load(std::memory_order_acquire))
        return *built;
    std::lock_guard lock(state.lock);
    if (const auto* built = state.built.load(std::memory_order_acquire))
        return *built;
    // A build that fails leaves nothing behind, so every later use fails the same way.
    auto registry = std::make_unique<TypeRegistry>();
    // Registrars run with the non-recursive lock held, so they must not call back into TypeCache.
    for (auto registrar : state.registrars)
        registrar(*registry);
    registry->Build();
    state.registry = std::move(registry);
    // Stored last, with release order, so a thread that sees the pointer also sees the finished
    // registry.
    state.built.store(state.registry.get(), std::memory_order_release);
    return *state.registry;
}

const AccessorList& TypeCache::GetAccessors(std::type_index type)
{
    return Registry().GetAccessors(type);
}

const SerializedTypeInfo* TypeCache::FindType(std::string_view name)
{
    return Registry().FindType(name);
}

const SerializedTypeInfo* TypeCache::GetType(std::type_index type)
{
    return Registry().GetType(type);
}

} // namespace Zenvar::Serialization
