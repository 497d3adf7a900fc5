#pragma once

#include "platform/skeleton/AtlasPage.h"
#include "platform/skeleton/AtlasRegion.h"
#include "platform/skeleton/ITextureLoader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Skeletal
{

// Pages and regions of packed pictures. Read from the text atlas format (see
// FORMATS.md beside this file) or put together in code. Region addresses stay valid
// for the atlas's life, so attachments may point at them.
class Atlas
{
public:
    Atlas() = default;
    Atlas(std::vector<std::unique_ptr<AtlasPage>> pages, std::vector<std::unique_ptr<AtlasRegion>> regions,
          ITextureLoader* textureLoader = nullptr);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // `directory` is put before each page's file name (with a '/' between) for the
    // loader. Fails with `SkeletonException` on bad syntax, bad numbers or a region
    // outside its page.
    static std::unique_ptr<Atlas> Parse(std::string_view text, const std::string& directory,
                                        ITextureLoader* textureLoader);

    const std::vector<std::unique_ptr<AtlasPage>>& Pages() const { return _pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& Regions() const { return _regions; }

    // First region of that name, or null.
    AtlasRegion* FindRegion(std::string_view name) const;

    // Turns the vertical texture coordinates upside down (v becomes 1 - v), for
    // textures whose rows run from the bottom.
    void FlipV();

    // Hands each page's texture back to the loader; done by the destructor too.
    void Dispose();

private:
    std::vector<std::unique_ptr<AtlasPage>> _pages;
    std::vector<std::unique_ptr<AtlasRegion>> _regions;
    ITextureLoader* _textureLoader = nullptr;
};

} // namespace Zenvar::Skeletal
