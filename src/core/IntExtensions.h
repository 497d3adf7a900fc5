#pragma once

#include <cstdint>
#include <string>

namespace Zenvar
{

// Counts and byte sizes for display, in the current culture.
struct IntExtensions
{
    static constexpr int32_t OneKB = 1024;
    static constexpr int32_t OneMB = 1048576;
    static constexpr int32_t OneGB = 1073741824;
    static constexpr int64_t OneTB = 1099511627776;

    // Group separators, no decimals (1234567 gives 1,234,567 in English).
    static std::string WithCommas(int32_t value);
    static std::string WithCommas(uint32_t value);
    static std::string WithCommas(int64_t value);
    static std::string WithCommas(uint64_t value);

    // 2.5M, 12K, 1.2K, 999 (see the thresholds in the source).
    static std::string Abbreviate(int32_t value);

    // The magnitude in B, KB, MB, GB, TB, PB or EB (powers of 1024), with one decimal
    // at most (halves to even): 0B, 500B, 1.5KB, 1MB.
    static std::string ToSizeInBytes(int32_t byteCount);
    static std::string ToSizeInBytes(int64_t byteCount);
    static std::string ToSizeInBytes(uint64_t byteCount);
};

} // namespace Zenvar
