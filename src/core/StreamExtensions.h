#pragma once

#include "core/BinaryReader.h"
#include "core/BinaryWriter.h"
#include "core/CoreExceptions.h"
#include "platform/engine/Color32.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace Zenvar
{

// Whole-stream reads, packed-struct reads and writes, and the little-endian
// encodings of vectors (x, y[, z] floats), colours (r, g, b, a bytes) and 4x4
// matrices (sixteen floats, row by row).
struct StreamExtensions
{
    // A negative length means the stream's length. Allocates exactly `length` bytes
    // and reads until they are in or the stream ends (the rest stays zero). A stream
    // that cannot report its length is copied whole into a growable buffer instead.
    static std::vector<uint8_t> ReadAllBytes(Stream& stream, int length = -1);
    // ReadAllBytes decoded as UTF-8 (invalid sequences become U+FFFD).
    static std::string ReadAllText(Stream& stream, int length = -1);

    static Engine::Vector2 ReadVector2(BinaryReader& reader);
    static Engine::Vector3 ReadVector3(BinaryReader& reader);
    static Engine::Color32 ReadColor32(BinaryReader& reader);
    static Engine::Matrix4x4 ReadMatrix4x4(BinaryReader& reader);
    static void Write(BinaryWriter& writer, Engine::Vector2 value);
    static void Write(BinaryWriter& writer, Engine::Vector3 value);
    static void Write(BinaryWriter& writer, Engine::Color32 value);
    static void Write(BinaryWriter& writer, const Engine::Matrix4x4& value);

    // Exactly sizeof(T) bytes reinterpreted as T (declare T packed where its layout
    // must be). Fewer bytes left fail with an end-of-stream error.
    template <class T> static T ReadStruct(BinaryReader& reader)
    {
        static_assert(std::is_trivially_copyable_v<T>, "ReadStruct needs a plain struct");
        uint8_t bytes[sizeof(T)];
        if (reader.Read(bytes) != sizeof(T))
            throw EndOfStreamException();
        T value;
        std::memcpy(static_cast<void*>(&value), bytes, sizeof(T));
        return value;
    }

    template <class T> static void WriteStruct(BinaryWriter& writer, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "WriteStruct needs a plain struct");
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, static_cast<const void*>(&value), sizeof(T));
        writer.Write(std::span<const uint8_t>(bytes, sizeof(T)));
    }
};

} // namespace Zenvar
