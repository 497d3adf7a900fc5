/*
 * Looks up the pictures that text can show, within one set or across a process-wide list of sets
 * guarded by a mutex. Sets are handed out as shared pointers, so one already found outlives
 * ClearRegistry. Lookups by name or code point scan in insertion order, and the first match wins.
 */
#include "platform/uielements/SpriteSet.h"

#include <mutex>

namespace Zenvar::UIElements
{

namespace
{
std::mutex s_mutex;
std::vector<std::shared_ptr<SpriteSet>>& Registry()
{
    static std::vector<std::shared_ptr<SpriteSet>> sets;
    return sets;
}
} // namespace

// The result points into the set's vector, so a later Add can invalidate it.
const TextSprite* SpriteSet::FindByName(const std::string& name) const
{
    for (auto& s : _sprites)
        if (s.name == name)
            return &s;
    return nullptr;
}

const TextSprite* SpriteSet::FindByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(_sprites.size()))
        return nullptr;
    return &_sprites[static_cast<size_t>(index)];
}

const TextSprite* SpriteSet::FindByUnicode(uint32_t codePoint) const
{
    // Zero marks a sprite without a code point, so it must not match one.
    if (codePoint == 0)
        return nullptr;
    for (auto& s : _sprites)
        if (s.unicode == codePoint)
            return &s;
    return nullptr;
}

// The set must not be null, as Find reads the name of the entries it passes.
void SpriteSet::Register(std::shared_ptr<SpriteSet> set)
{
    std::lock_guard lock(s_mutex);
    Registry().push_back(std::move(set));
}

void SpriteSet::ClearRegistry()
{
    std::lock_guard lock(s_mutex);
    Registry().clear();
}

std::shared_ptr<SpriteSet> SpriteSet::Find(const std::string& name)
{
    std::lock_guard lock(s_mutex);
    for (auto& s : Registry())
        if (s->Name() == name)
            return s;
    return nullptr;
}

std::shared_ptr<SpriteSet> SpriteSet::Default()
{
    std::lock_guard lock(s_mutex);
    return Registry().empty() ? nullptr : Registry().front();
}

} // namespace Zenvar::UIElements
