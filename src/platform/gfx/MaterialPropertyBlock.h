#pragma once

#include "platform/gfx/ShaderPropertySheet.h"

namespace Zenvar::Engine
{

// Per-renderer values that override its material's without copying the material.
class MaterialPropertyBlock : public ShaderPropertySheet
{
};

} // namespace Zenvar::Engine
