#pragma once

#include <functional>
#include <map>
#include <memory>

namespace Kiv::Tweening
{

template <class TKey, class TProvider> class ProviderCache;

// Lets only the provider cache call the constructors of cached providers.
class ProviderKey
{
    ProviderKey() = default;
    template <class TKey, class TProvider> friend class ProviderCache;
};

// The one provider per key (a member name or a property id) and provider type, made
// on first use and kept for the rest of the run. A provider whose constructor fails
// is not kept, so a later Get tries again. Main thread only.
template <class TKey, class TProvider> class ProviderCache
{
public:
    template <class K> static const TProvider& Get(const K& key)
    {
        auto& cache = Cache();
        auto it = cache.find(key);
        if (it != cache.end())
            return *it->second;
        TKey stored(key);
        auto provider = std::make_unique<TProvider>(ProviderKey{}, stored);
        const TProvider& result = *provider;
        cache.emplace(std::move(stored), std::move(provider));
        return result;
    }

private:
    static std::map<TKey, std::unique_ptr<TProvider>, std::less<>>& Cache()
    {
        static std::map<TKey, std::unique_ptr<TProvider>, std::less<>> cache;
        return cache;
    }
};

} // namespace Kiv::Tweening
