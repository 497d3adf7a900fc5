#pragma once

#include "core/Signal.h"

namespace Zenvar
{

// Dispatched by the application root after its module loader has loaded, and after it has unloaded.
struct ModulesLoaded : ISignal
{
};
struct ModulesUnloaded : ISignal
{
};

} // namespace Zenvar
