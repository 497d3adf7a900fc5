#include "tween/ShaderPropertyIds.h"

#include <deque>
#include <functional>
#include <map>

namespace Kiv::Tweening
{

namespace
{
struct Table
{
    std::map<std::string, int, std::less<>> ids;
    // A deque keeps each name at its address as the table grows.
    std::deque<std::string> names;
};

Table& Ids()
{
    static Table table;
    return table;
}
} // namespace

int ShaderPropertyIds::PropertyToId(std::string_view name)
{
    Table& table = Ids();
    auto it = table.ids.find(name);
    if (it != table.ids.end())
        return it->second;
    // Ids start at 1, so that 0 never names a property.
    int id = static_cast<int>(table.names.size()) + 1;
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id);
    return id;
}

const std::string& ShaderPropertyIds::NameOf(int id)
{
    static const std::string none;
    Table& table = Ids();
    if (id < 1 || static_cast<size_t>(id) > table.names.size())
        return none;
    return table.names[static_cast<size_t>(id) - 1];
}

} // namespace Kiv::Tweening
