/*
 * Reads a four-character code from a byte buffer and turns one back into text.
 */
#include "core/FourCC.h"

#include "core/Utf16.h"
#include "platform/base/Exceptions.h"

namespace Zenvar
{

FourCC FourCC::Create(std::span<const uint8_t> bytes, int byteOffset)
{
    // The size test must precede the subtraction, which would wrap around for fewer than four
    // bytes; with six bytes, offsets 0 to 2 pass.
    if (byteOffset < 0 || bytes.size() < 4 || static_cast<size_t>(byteOffset) > bytes.size() - 4)
        throw IndexOutOfRangeException();
    auto p = bytes.subspan(static_cast<size_t>(byteOffset), 4);
    return FourCC(p[0], p[1], p[2], p[3]);
}

std::string FourCC::ToString() const
{
    std::string out;
    // 0x41424344 comes out as "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8)
        Utf16::AppendUtf8(out, (_value >> shift) & 0xFF);
    return out;
}

} // namespace Zenvar
