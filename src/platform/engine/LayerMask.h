#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Zenvar::Engine
{

// A set of layers as a bit mask, and the table of layer names (read from the
// configuration "config/layers.json" under the resources folder on first use).
struct LayerMask
{
    int value = 0;

    static constexpr int Everything = ~0;

    // The layer's number, or -1 when no layer has the name.
    static int NameToLayer(std::string_view name);
    // The layer's name, or "" for an unnamed layer.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);

    // Reads the table from a file of the form {"layers": {"Default": 0, ...}}.
    static void LoadTable(const std::string& path);

    constexpr bool Contains(int layer) const
    {
        return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0;
    }
};

} // namespace Zenvar::Engine
