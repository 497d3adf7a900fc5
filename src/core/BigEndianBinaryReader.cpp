/*
 * Builds big-endian integers by taking exactly the value's width in bytes from the base reader's
 * FillBuffer and folding them together, so disposal and end-of-stream checks stay in the base
 * class.
 */
#include "core/BigEndianBinaryReader.h"

#include <type_traits>

namespace Zenvar
{

namespace
{

template <class T> T BigEndian(const uint8_t* p)
{
    using U = std::make_unsigned_t<T>;
    U v = 0;
    // Earlier bytes move up as each new one enters at the bottom: 0x12, 0x34 gives 0x12, then
    // 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<U>(static_cast<U>(v << 8) | p[i]);
    return static_cast<T>(v);
}

} // namespace

int16_t BigEndianBinaryReader::ReadInt16()
{
    return BigEndian<int16_t>(FillBuffer(2));
}
uint16_t BigEndianBinaryReader::ReadUInt16()
{
    return BigEndian<uint16_t>(FillBuffer(2));
}
int32_t BigEndianBinaryReader::ReadInt32()
{
    return BigEndian<int32_t>(FillBuffer(4));
}
uint32_t BigEndianBinaryReader::ReadUInt32()
{
    return BigEndian<uint32_t>(FillBuffer(4));
}
int64_t BigEndianBinaryReader::ReadInt64()
{
    return BigEndian<int64_t>(FillBuffer(8));
}
uint64_t BigEndianBinaryReader::ReadUInt64()
{
    return BigEndian<uint64_t>(FillBuffer(8));
}

} // namespace Zenvar
