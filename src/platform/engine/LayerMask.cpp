/*
 * Translates between layer names and numbers through one process-wide table of 32 slots. Lookups
 * take the table's mutex first and then load the default file if no table has been loaded yet.
 */
#include "platform/engine/LayerMask.h"

#include "platform/base/Exceptions.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <mutex>

namespace Zenvar::Engine
{

namespace
{

struct LayerTable
{
    std::mutex mutex;
    bool loaded = false;
    std::array<std::string, 32> names;
};

LayerTable& Table()
{
    static LayerTable t;
    return t;
}

void Load(LayerTable& t, const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw InvalidOperationException("The layer table cannot be read: " + path);
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.contains("layers") || !json["layers"].is_object())
        throw InvalidOperationException("The layer table is not valid: " + path);
    // Filled aside and moved in once every entry has passed, so a failed load leaves the previous
    // table untouched.
    std::array<std::string, 32> names;
    for (auto& [name, number] : json["layers"].items())
    {
        if (!number.is_number_integer() || number.get<int>() < 0 || number.get<int>() > 31)
            throw InvalidOperationException("The layer table gives " + name + " a number outside 0..31");
        names[static_cast<size_t>(number.get<int>())] = name;
    }
    t.names = std::move(names);
    t.loaded = true;
}

// The caller must hold the table's mutex. If loading throws, `loaded` stays false and the next
// lookup tries again.
LayerTable& Loaded()
{
    auto& t = Table();
    if (!t.loaded)
        Load(t, std::string(ZENVAR_RESOURCES_DIR) + "/config/layers.json");
    return t;
}

} // namespace

void LayerMask::LoadTable(const std::string& path)
{
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    Load(t, path);
}

int LayerMask::NameToLayer(std::string_view name)
{
    std::lock_guard lock(Table().mutex);
    auto& t = Loaded();
    // Unnamed slots are skipped, so an empty name gives -1 rather than the first free slot.
    for (size_t i = 0; i < t.names.size(); ++i)
        if (!t.names[i].empty() && t.names[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer)
{
    if (layer < 0 || layer > 31)
        return {};
    std::lock_guard lock(Table().mutex);
    return Loaded().names[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names)
{
    int mask = 0;
    // NameToLayer locks the mutex for each name; holding it here as well would deadlock, as it is
    // not recursive.
    for (auto name : names)
    {
        int layer = NameToLayer(name);
        // Layers 0 and 3 give 1 | 8 = 9.
        if (layer >= 0)
            mask |= 1 << layer;
    }
    return mask;
}

} // namespace Zenvar::Engine
