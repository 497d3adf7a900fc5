#pragma once

#include "platform/engine/Color32.h"
#include "platform/gfx/Texture.h"
#include "platform/image/Image.h"

#include <memory>

#include <span>
#include <vector>

namespace Zenvar::Engine
{

// Same-sized RGBA32 layers in one texture (the frames of an animated picture).
class Texture2DArray : public Texture
{
public:
    Texture2DArray(int width, int height, int depth, bool mipChain = false);
    // One layer per frame of a decoded animation, uploaded; the frames' rows turn bottom-up.
    static std::unique_ptr<Texture2DArray> FromFrames(const Imaging::AnimatedImage& animation,
                                                      bool mipChain = false,
                                                      bool makeNoLongerReadable = true);

    int Depth() const { return _depth; }
    uint32_t NativeTarget() const override;
    int MipmapCount() const override { return _mipCount; }

    // One layer, rows from the bottom.
    void SetPixels32(std::span<const Color32> colors, int arrayElement);
    std::vector<Color32> GetPixels32(int arrayElement) const;
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    bool IsReadable() const { return _readable; }

private:
    int _depth;
    int _mipCount;
    bool _readable = true;
    std::vector<Color32> _data;
};

} // namespace Zenvar::Engine
