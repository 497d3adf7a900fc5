#pragma once

// GL ES 3 declarations for the layer's own sources only; never included by a public header.
#include <GLES3/gl3.h>

#include <string>

namespace Zenvar::Engine::Gl
{

// Fails with GraphicsException naming `what` when GL reported an error.
void Check(const char* what);

} // namespace Zenvar::Engine::Gl
