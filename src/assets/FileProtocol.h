#pragma once

#include <cstdint>

namespace Zenvar
{

enum class FileProtocol : int32_t
{
    // A path of the local file system.
    None = 0,
    // An entry of the built-in archive.
    Builtin = 1,
};

} // namespace Zenvar
