/*
 * Gives streams their defaults: seeking and writing fail unless a subclass overrides them, while
 * ReadByte and CopyTo are built on the subclass's Read.
 */
#include "core/Stream.h"

#include "core/CoreExceptions.h"

namespace Zenvar
{

int64_t Stream::Length() const
{
    throw NotSupportedException("Stream does not support seeking.");
}

int64_t Stream::Position() const
{
    throw NotSupportedException("Stream does not support seeking.");
}

void Stream::SetPosition(int64_t)
{
    throw NotSupportedException("Stream does not support seeking.");
}

void Stream::Write(std::span<const uint8_t>)
{
    throw NotSupportedException("Stream does not support writing.");
}

int Stream::ReadByte()
{
    uint8_t b;
    return Read(std::span<uint8_t>(&b, 1)) == 1 ? b : -1;
}

void Stream::CopyTo(Stream& destination)
{
    uint8_t buffer[81920];
    for (;;)
    {
        // Read may fill only part of the buffer, so a short read continues the copy and only zero
        // ends it.
        size_t n = Read(buffer);
        if (n == 0)
            return;
        destination.Write(std::span<const uint8_t>(buffer, n));
    }
}

} // namespace Zenvar
