#pragma once

#include <string>

namespace Zenvar::Skeletal
{

struct AtlasPage;

// Attaches a texture to each page while an atlas is read; may fill a page's size
// when the text leaves it out.
class ITextureLoader
{
public:
    virtual ~ITextureLoader() = default;
    virtual void Load(AtlasPage& page, const std::string& path) = 0;
    virtual void Unload(void* texture) = 0;
};

} // namespace Zenvar::Skeletal
