/*
 * Reads whole streams into memory and encodes vectors, colours and matrices through the binary
 * reader and writer. ReadAllText relies on ReadAllBytes, which takes its size from the argument or
 * the stream's length, or else copies until the end. Each Write emits fields in the order the
 * matching Read takes them, so the two must change together.
 */
#include "core/StreamExtensions.h"

#include "core/MemoryStream.h"
#include "core/Utf16.h"

#include <limits>

namespace Zenvar
{

std::vector<uint8_t> StreamExtensions::ReadAllBytes(Stream& stream, int length)
{
    if (length < 0)
    {
        int64_t total;
        try
        {
            total = stream.Length();
        }
        catch (const NotSupportedException&)
        {
            MemoryStream buffer(1024);
            stream.CopyTo(buffer);
            return buffer.TakeBuffer();
        }
        // Checked before the cast to int, which could not hold a larger length.
        if (total > std::numeric_limits<int>::max())
            throw IOException("Stream is too long to be read into one array.");
        length = static_cast<int>(total);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    size_t got = 0;
    // One Read may deliver less than asked, so got tracks where the next part goes.
    while (got < bytes.size())
    {
        size_t n = stream.Read(std::span<uint8_t>(bytes.data() + got, bytes.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    return bytes;
}

std::string StreamExtensions::ReadAllText(Stream& stream, int length)
{
    // Zero padding from a length beyond the stream's end is decoded along with the text.
    auto bytes = ReadAllBytes(stream, length);
    return Utf16::SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Engine::Vector2 StreamExtensions::ReadVector2(BinaryReader& reader)
{
    float x = reader.ReadSingle();
    float y = reader.ReadSingle();
    return {x, y};
}

Engine::Vector3 StreamExtensions::ReadVector3(BinaryReader& reader)
{
    float x = reader.ReadSingle();
    float y = reader.ReadSingle();
    float z = reader.ReadSingle();
    return {x, y, z};
}

Engine::Color32 StreamExtensions::ReadColor32(BinaryReader& reader)
{
    uint8_t r = reader.ReadByte();
    uint8_t g = reader.ReadByte();
    uint8_t b = reader.ReadByte();
    uint8_t a = reader.ReadByte();
    return {r, g, b, a};
}

Engine::Matrix4x4 StreamExtensions::ReadMatrix4x4(BinaryReader& reader)
{
    Engine::Matrix4x4 m;
    // Element (1, 2) is the seventh float read, 24 bytes after the first.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m(row, column) = reader.ReadSingle();
    return m;
}

void StreamExtensions::Write(BinaryWriter& writer, Engine::Vector2 value)
{
    writer.Write(value.x);
    writer.Write(value.y);
}

void StreamExtensions::Write(BinaryWriter& writer, Engine::Vector3 value)
{
    writer.Write(value.x);
    writer.Write(value.y);
    writer.Write(value.z);
}

void StreamExtensions::Write(BinaryWriter& writer, Engine::Color32 value)
{
    writer.Write(value.r);
    writer.Write(value.g);
    writer.Write(value.b);
    writer.Write(value.a);
}

void StreamExtensions::Write(BinaryWriter& writer, const Engine::Matrix4x4& value)
{
    // Indexing by row and column keeps the written order independent of how the matrix stores its
    // elements.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            writer.Write(value(row, column));
}

} // namespace Zenvar
