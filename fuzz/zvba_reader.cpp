// Arbitrary bytes as a binary asset stream: indexed, then the chunks the asset
// kinds use (ids 0 to 4) read as bytes, through the reader and as JSON.

#include "assets/BinaryAssetReader.h"
#include "core/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace
{
volatile size_t g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zenvar;
    try
    {
        Assets::BinaryAssetReader reader(
            std::make_unique<MemoryStream>(MemoryStream::View(std::span<const uint8_t>(data, size))));
        g_sink = g_sink + static_cast<size_t>(reader.AssetType()) + reader.AssetVersion();
        for (uint32_t id = 0; id < 5; ++id)
        {
            try
            {
                g_sink = g_sink + reader.ReadBytes(id).size();
                if (BinaryReader* chunk = reader.TryRead(id))
                    g_sink = g_sink + chunk->ReadByte();
                g_sink = g_sink + reader.ReadJson(id).size();
            }
            catch (const std::exception&)
            {
            }
        }
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
