#pragma once

#include "platform/base/Exceptions.h"

namespace Zenvar::Audio
{

// Sound data that cannot be read, or an output device that cannot be opened.
class AudioException : public Exception
{
public:
    explicit AudioException(std::string message) : Exception(std::move(message)) {}
};

} // namespace Zenvar::Audio
