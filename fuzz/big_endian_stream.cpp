// Feeds arbitrary bytes to the big-endian binary reader and the stream helpers: the
// input is both the stream and, read back from it, the sequence of reads to make.
#include "core/BigEndianBinaryReader.h"
#include "core/MemoryStream.h"
#include "core/StreamExtensions.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace
{

struct Packed
{
    uint8_t kind;
    uint32_t size;
    uint16_t flags;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zenvar;
    auto stream = MemoryStream::View(std::span<const uint8_t>(data, size));
    BigEndianBinaryReader reader(stream, true);
    try
    {
        for (int step = 0; step < 64; ++step)
        {
            switch (reader.ReadByte() % 16)
            {
            case 0:
                reader.ReadInt16();
                break;
            case 1:
                reader.ReadUInt16();
                break;
            case 2:
                reader.ReadInt32();
                break;
            case 3:
                reader.ReadUInt32();
                break;
            case 4:
                reader.ReadInt64();
                break;
            case 5:
                reader.ReadUInt64();
                break;
            case 6:
                reader.ReadSingle();
                break;
            case 7:
                reader.ReadDouble();
                break;
            case 8:
                reader.ReadString();
                break;
            case 9:
                reader.ReadBytes(reader.ReadUInt16());
                break;
            case 10:
                reader.Read7BitEncodedInt();
                break;
            case 11:
                StreamExtensions::ReadMatrix4x4(reader);
                break;
            case 12:
                StreamExtensions::ReadVector3(reader);
                StreamExtensions::ReadColor32(reader);
                break;
            case 13:
                StreamExtensions::ReadStruct<Packed>(reader);
                break;
            case 14:
                StreamExtensions::ReadAllBytes(stream, reader.ReadByte());
                break;
            default:
                StreamExtensions::ReadAllText(stream);
                break;
            }
        }
    }
    catch (const std::exception&)
    {
        // Running out of bytes or a bad length prefix is an error, never a crash.
    }
    return 0;
}
