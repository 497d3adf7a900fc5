#pragma once

#include "core/BinaryReader.h"

namespace Zenvar
{

// A binary reader whose integer reads are big-endian: the stream's most
// significant byte comes first. Bytes, floats, doubles and texts are read as the
// base reader reads them (little-endian).
class BigEndianBinaryReader final : public BinaryReader
{
public:
    using BinaryReader::BinaryReader;

    int16_t ReadInt16() override;
    uint16_t ReadUInt16() override;
    int32_t ReadInt32() override;
    uint32_t ReadUInt32() override;
    int64_t ReadInt64() override;
    uint64_t ReadUInt64() override;
};

} // namespace Zenvar
