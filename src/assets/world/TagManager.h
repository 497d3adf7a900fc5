#pragma once

#include "assets/world/ITags.h"
#include "core/IModule.h"
#include "core/Module.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zenvar::VirtualWorld
{

// The tag module. The registry holds one reference on every tag it loaded until the
// next rebuild or unload, also on tags that a later tag displaced.
class TagManager final : public Module<TagManager>, public IModule, public ITags
{
public:
    static const ClassInfo& StaticClassInfo()
    {
        static const ClassInfo info =
            ClassInfo::Make<TagManager>(&GenericClassInfo()).ModuleInterface<ITags>();
        return info;
    }

    TagManager();
    ~TagManager() override;

    Task<> MakeCurrentAsync(AsyncContext ctx, std::shared_ptr<Assets::Bundle> bundle) override;
    std::shared_ptr<Tag> GetTag(int32_t tagIndex) const override;
    std::shared_ptr<Tag> GetTag(const std::string& tagName) const override;
    std::vector<std::shared_ptr<Tag>> GetTags() const override;
    std::shared_ptr<Tag> CreateTag() override;

private:
    Task<> LoadAsync(AsyncContext ctx) override;
    void Unload() override;
    void ClearTags();

    std::array<std::shared_ptr<Tag>, Tag::BitCount> _tags;
    std::unordered_map<std::string, std::shared_ptr<Tag>> _tagsByName;
    // Every tag whose reference the registry holds.
    std::vector<std::shared_ptr<Tag>> _held;
};

} // namespace Zenvar::VirtualWorld
