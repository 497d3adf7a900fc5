#pragma once

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/Shader.h"

#include <string>
#include <vector>

namespace Zenvar::Engine
{

// One compiled variant of a shader, with its active uniforms.
struct Shader::Program
{
    struct Uniform
    {
        std::string name;
        GLint location;
        GLenum type;
        GLint size;
        // Texture unit of a sampler, -1 for other uniforms.
        int unit;
    };

    GLuint program = 0;
    std::vector<Uniform> uniforms;
};

} // namespace Zenvar::Engine
