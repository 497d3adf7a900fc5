/*
 * Fills a table of numbered slots and a name table from the loaded tag assets and answers lookups
 * from them. MakeCurrentAsync is the step that fills both; module load and unload just empty them.
 * The old tags are cleared before the new ones are awaited, so lookups during that wait find no
 * tags.
 */
#include "assets/world/TagManager.h"

#include "assets/IAssetManager.h"
#include "platform/base/Exceptions.h"

namespace Zenvar::VirtualWorld
{

TagManager::TagManager() = default;

TagManager::~TagManager()
{
    try
    {
        ClearTags();
    }
    catch (...)
    {
        // A destructor never throws.
    }
}

Task<> TagManager::LoadAsync(AsyncContext)
{
    ClearTags();
    co_return;
}

void TagManager::Unload()
{
    ClearTags();
}

void TagManager::ClearTags()
{
    _tagsByName.clear();
    for (auto& slot : _tags)
        slot.reset();
    // Moved to a local list first, so the registry is already empty when the first Dispose runs.
    auto held = std::move(_held);
    _held.clear();
    for (auto& tag : held)
        tag->Dispose();
}

Task<> TagManager::MakeCurrentAsync(AsyncContext, std::shared_ptr<Assets::Bundle>)
{
    ClearTags();
    auto load = Module<>::Get<Assets::IAssetManager>().LoadAssetsAsync<Tag>();
    std::vector<std::shared_ptr<Tag>> tags = co_await load;
    // Held at once, so that a tag that cannot be stored still gives its reference back.
    _held = tags;
    for (const auto& tag : tags)
    {
        // A later tag with the same name or number replaces the earlier one in that table. If red
        // and then blue both hold 3, slot 3 ends as blue, while red is still found by name.
        _tagsByName[tag->TagName()] = tag;
        int32_t index = tag->Value();
        if (index < 0 || index >= Tag::BitCount)
            throw IndexOutOfRangeException();
        _tags[static_cast<size_t>(index)] = tag;
    }
}

std::shared_ptr<Tag> TagManager::GetTag(int32_t tagIndex) const
{
    if (tagIndex < 0 || tagIndex >= Tag::BitCount)
        throw IndexOutOfRangeException();
    // An empty slot gives null.
    return _tags[static_cast<size_t>(tagIndex)];
}

std::shared_ptr<Tag> TagManager::GetTag(const std::string& tagName) const
{
    auto it = _tagsByName.find(tagName);
    return it == _tagsByName.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Tag>> TagManager::GetTags() const
{
    std::vector<std::shared_ptr<Tag>> tags;
    for (const auto& slot : _tags)
    {
        if (slot)
            tags.push_back(slot);
    }
    return tags;
}

std::shared_ptr<Tag> TagManager::CreateTag()
{
    throw NotImplementedException();
}

} // namespace Zenvar::VirtualWorld
