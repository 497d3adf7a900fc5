#pragma once

#include "platform/image/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace Zenvar::UIElements
{

// One picture that text can show in place of a character.
struct TextSprite
{
    std::string name;
    uint32_t unicode = 0; // 0: reached by name or index only
    std::shared_ptr<const Imaging::Image> image;
};

// A named set of sprites for text (<sprite> tags and mapped code points).
class SpriteSet
{
public:
    explicit SpriteSet(std::string name) : _name(std::move(name)) {}
    const std::string& Name() const { return _name; }
    void Add(TextSprite sprite) { _sprites.push_back(std::move(sprite)); }
    const TextSprite* FindByName(const std::string& name) const;
    const TextSprite* FindByIndex(int index) const;
    const TextSprite* FindByUnicode(uint32_t codePoint) const;

    // The registry: the first set registered is the default one.
    static void Register(std::shared_ptr<SpriteSet> set);
    static void ClearRegistry();
    static std::shared_ptr<SpriteSet> Find(const std::string& name);
    static std::shared_ptr<SpriteSet> Default();

private:
    std::string _name;
    std::vector<TextSprite> _sprites;
};

} // namespace Zenvar::UIElements
