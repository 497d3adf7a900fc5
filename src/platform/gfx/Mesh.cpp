/*
 * Validates geometry on the CPU side and turns it into one vertex array with a vertex buffer and
 * an index buffer. Setters copy their input and mark the mesh dirty; `BindForDraw` then uploads
 * everything again in one go, or just binds the vertex array if nothing changed. Vertices have to
 * be set first, because the sizes of the other channels and the index values are checked against
 * them. The GL names are created on the first upload and released by `Dispose`.
 */
#include "platform/gfx/Mesh.h"

#include "platform/gfx/GlHeaders.h"
#include "platform/gfx/GraphicsDevice.h"
#include "platform/gfx/GraphicsException.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Zenvar::Engine
{

namespace
{
// Attribute locations every shader declares its inputs at.
constexpr GLuint PositionLocation = 0;
// These numbers must match the locations in the shaders; the four UV channels take 3 to 6, so bone
// data starts at 7.
constexpr GLuint NormalLocation = 1;
constexpr GLuint ColorLocation = 2;
constexpr GLuint UV0Location = 3;
constexpr GLuint BoneIndexLocation = 7;
constexpr GLuint BoneWeightLocation = 8;
} // namespace

Mesh::~Mesh()
{
    Dispose();
}

void Mesh::Dispose()
{
    // Without a device there is no context to delete from, so the names are simply forgotten.
    if (auto* device = GraphicsDevice::Current())
    {
        if (_vao)
        {
            GLuint n = _vao;
            glDeleteVertexArrays(1, &n);
            device->TrackNames(-1);
        }
        GLuint buffers[2] = {_vertexBuffer, _indexBuffer};
        for (GLuint b : buffers)
            if (b)
            {
                glDeleteBuffers(1, &b);
                device->TrackNames(-1);
            }
    }
    // Zeroed names make a second call harmless, and the dirty mark lets a disposed mesh upload
    // again from its CPU copies when it is next drawn.
    _vao = _vertexBuffer = _indexBuffer = 0;
    _dirty = true;
}

void Mesh::SetIndexFormat(IndexFormat format)
{
    // Checked before the format changes, so a mesh that throws keeps its old format. The highest
    // index that passes is 65535.
    if (format == IndexFormat::UInt16)
        for (const auto& sm : _subMeshes)
            for (int i : sm.indices)
                if (i > std::numeric_limits<uint16_t>::max())
                    throw ArgumentException("Indices do not fit a 16-bit index buffer");
    _indexFormat = format;
    _dirty = true;
}

void Mesh::CheckChannel(size_t count, const char* name) const
{
    // An empty array is accepted and removes the channel; otherwise the count must equal the
    // vertex count, since GL reads one element per vertex.
    if (count != 0 && count != _vertices.size())
        throw ArgumentException(
            std::string("Mesh.") + name +
            " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
            "array.");
}

void Mesh::SetVertices(std::span<const Vector3> vertices)
{
    // The other channels, the indices and the bounds are left as they are; set them again after
    // changing the number of vertices.
    _vertices.assign(vertices.begin(), vertices.end());
    _dirty = true;
}

void Mesh::SetNormals(std::span<const Vector3> normals)
{
    CheckChannel(normals.size(), "normals");
    _normals.assign(normals.begin(), normals.end());
    _dirty = true;
}

const std::vector<Vector2>& Mesh::UVs(int channel) const
{
    if (channel < 0 || channel > 3)
        throw ArgumentOutOfRangeException("UV channel must be 0 to 3");
    return _uvs[channel];
}

void Mesh::SetUVs(int channel, std::span<const Vector2> uvs)
{
    if (channel < 0 || channel > 3)
        throw ArgumentOutOfRangeException("UV channel must be 0 to 3");
    CheckChannel(uvs.size(), "uv");
    _uvs[channel].assign(uvs.begin(), uvs.end());
    _dirty = true;
}

void Mesh::SetColors32(std::span<const Color32> colors)
{
    CheckChannel(colors.size(), "colors");
    _colors.assign(colors.begin(), colors.end());
    _dirty = true;
}

void Mesh::SetBoneWeights(std::span<const BoneWeight> weights)
{
    CheckChannel(weights.size(), "boneWeights");
    _boneWeights.assign(weights.begin(), weights.end());
    _dirty = true;
}

void Mesh::SetBindposes(std::span<const Matrix4x4> bindposes)
{
    // Bind poses are not part of the vertex or index buffer, so the mesh need not be uploaded
    // again.
    _bindposes.assign(bindposes.begin(), bindposes.end());
}

void Mesh::SetSubMeshCount(int count)
{
    if (count < 1)
        throw ArgumentOutOfRangeException("A mesh has at least one sub-mesh");
    // Shrinking drops the indices of the last sub-meshes; growing adds empty ones with triangle
    // topology.
    _subMeshes.resize(static_cast<size_t>(count));
    _dirty = true;
}

std::vector<int> Mesh::GetTriangles(int subMesh) const
{
    if (subMesh < 0 || subMesh >= SubMeshCount())
        throw IndexOutOfRangeException();
    return _subMeshes[static_cast<size_t>(subMesh)].indices;
}

void Mesh::SetTriangles(std::span<const int> triangles, int subMesh, bool calculateBounds)
{
    if (triangles.size() % 3 != 0)
        throw ArgumentException("Failed setting triangles. The number of supplied triangle indices must be a "
                                "multiple of 3.");
    SetIndices(triangles, MeshTopology::Triangles, subMesh, calculateBounds);
}

void Mesh::SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh, bool calculateBounds)
{
    if (subMesh < 0 || subMesh >= SubMeshCount())
        throw IndexOutOfRangeException();
    // Each index is checked before anything is stored, so a failed call leaves the sub-mesh
    // unchanged.
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= _vertices.size())
            throw ArgumentException(
                "Failed setting triangles. Some indices are referencing out of bounds vertices.");
    // With 16 bits, 65536 vertices are still allowed, as their highest index is 65535. A larger
    // mesh needs `SetIndexFormat(IndexFormat::UInt32)` before its indices are set.
    if (_indexFormat == IndexFormat::UInt16 && _vertices.size() > std::numeric_limits<uint16_t>::max() + 1u)
        throw ArgumentException("Indices do not fit a 16-bit index buffer");
    auto& sm = _subMeshes[static_cast<size_t>(subMesh)];
    sm.indices.assign(indices.begin(), indices.end());
    sm.topology = topology;
    _dirty = true;
    if (calculateBounds)
        RecalculateBounds();
}

MeshTopology Mesh::GetTopology(int subMesh) const
{
    if (subMesh < 0 || subMesh >= SubMeshCount())
        throw IndexOutOfRangeException();
    return _subMeshes[static_cast<size_t>(subMesh)].topology;
}

void Mesh::RecalculateBounds()
{
    if (_vertices.empty())
    {
        _bounds = Bounds();
        return;
    }
    // Starting from the first vertex rather than from zero keeps the origin out of the box when
    // the mesh lies away from it. Vertices count here even if no index refers to them.
    Vector3 mn = _vertices[0], mx = _vertices[0];
    for (const auto& v : _vertices)
    {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
    _bounds = Bounds::FromMinMax(mn, mx);
}

void Mesh::Clear()
{
    _vertices.clear();
    _normals.clear();
    for (auto& uv : _uvs)
        uv.clear();
    _colors.clear();
    _boneWeights.clear();
    // Back to a single empty sub-mesh, since there must be at least one. The index format and the
    // bind poses are kept.
    _subMeshes.assign(1, SubMesh{});
    _bounds = Bounds();
    _dirty = true;
}

Mesh::SubMeshRange Mesh::Range(int subMesh) const
{
    if (subMesh < 0 || subMesh >= SubMeshCount())
        throw IndexOutOfRangeException();
    // `Upload` writes the sub-meshes' indices one after another, so a start is the sum of the
    // counts before it: with 6, 3 and 12 indices, sub-mesh 2 starts at 9 and has 12.
    int start = 0;
    for (int i = 0; i < subMesh; ++i)
        start += static_cast<int>(_subMeshes[static_cast<size_t>(i)].indices.size());
    const auto& sm = _subMeshes[static_cast<size_t>(subMesh)];
    return {start, static_cast<int>(sm.indices.size()), sm.topology};
}

uint32_t Mesh::NativeIndexType() const
{
    return _indexFormat == IndexFormat::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

void Mesh::Upload()
{
    // Throws without a device or on another thread, before any GL call is made.
    auto& device = GraphicsDevice::Require();
    if (_vao == 0)
    {
        GLuint n[2];
        glGenVertexArrays(1, n);
        _vao = n[0];
        glGenBuffers(2, n);
        _vertexBuffer = n[0];
        _indexBuffer = n[1];
        // One vertex array and two buffers, matching the three single steps back in `Dispose`.
        device.TrackNames(3);
    }
    // Must come before the attribute and index buffer calls below, because the vertex array
    // records both.
    glBindVertexArray(_vao);

    // Channels one after another in one buffer.
    const size_t count = _vertices.size();
    std::vector<uint8_t> data;
    auto append = [&](const void* p, size_t bytes)
    {
        size_t at = data.size();
        data.resize(at + bytes);
        // An absent channel adds no bytes and may have a null data pointer, which must not reach
        // `memcpy`.
        if (bytes)
            std::memcpy(data.data() + at, p, bytes);
        return at;
    };
    // The order here fixes the offsets. Four vertices with normals, colours and one UV channel
    // give positions at 0, normals at 48, colours at 96 and UVs at 112.
    size_t posAt = append(_vertices.data(), count * sizeof(Vector3));
    size_t normalAt = append(_normals.data(), _normals.size() * sizeof(Vector3));
    size_t colorAt = append(_colors.data(), _colors.size() * sizeof(Color32));
    size_t uvAt[4];
    for (int c = 0; c < 4; ++c)
        uvAt[c] = append(_uvs[c].data(), _uvs[c].size() * sizeof(Vector2));
    std::vector<float> bones;
    // Eight floats per vertex: four bone indices, then four weights. The indices are converted to
    // float because the whole block is read as float attributes.
    for (const auto& w : _boneWeights)
        bones.insert(bones.end(), {static_cast<float>(w.boneIndex0), static_cast<float>(w.boneIndex1),
                                   static_cast<float>(w.boneIndex2), static_cast<float>(w.boneIndex3),
                                   w.weight0, w.weight1, w.weight2, w.weight3});
    size_t boneAt = append(bones.data(), bones.size() * sizeof(float));

    // `glVertexAttribPointer` captures the buffer bound at the time of the call, so this one has
    // to be bound before the attributes are described.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STATIC_DRAW);
    auto attrib = [](GLuint location, bool present, GLint size, GLenum type, GLboolean normalized,
                     GLsizei stride, size_t offset)
    {
        if (!present)
        {
            // The vertex array remembers enabled attributes, so a channel that was removed since
            // the last upload has to be switched off explicitly.
            glDisableVertexAttribArray(location);
            return;
        }
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalized, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attrib(PositionLocation, count > 0, 3, GL_FLOAT, GL_FALSE, 0, posAt);
    attrib(NormalLocation, !_normals.empty(), 3, GL_FLOAT, GL_FALSE, 0, normalAt);
    // Normalized, so a byte of 255 reaches the shader as 1.0.
    attrib(ColorLocation, !_colors.empty(), 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colorAt);
    for (int c = 0; c < 4; ++c)
        attrib(UV0Location + static_cast<GLuint>(c), !_uvs[c].empty(), 2, GL_FLOAT, GL_FALSE, 0, uvAt[c]);
    attrib(BoneIndexLocation, !bones.empty(), 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), boneAt);
    // Indices and weights interleave with a stride of 32 bytes; the weights begin 16 bytes into
    // each vertex's block.
    attrib(BoneWeightLocation, !bones.empty(), 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
           boneAt + 4 * sizeof(float));

    std::vector<uint8_t> indices;
    for (const auto& sm : _subMeshes)
        for (int i : sm.indices)
        {
            if (_indexFormat == IndexFormat::UInt16)
            {
                // The value fits, because `SetIndices` and `SetIndexFormat` reject indices above
                // 65535 for this format.
                uint16_t v = static_cast<uint16_t>(i);
                indices.insert(indices.end(), reinterpret_cast<uint8_t*>(&v),
                               reinterpret_cast<uint8_t*>(&v) + 2);
            }
            else
            {
                uint32_t v = static_cast<uint32_t>(i);
                indices.insert(indices.end(), reinterpret_cast<uint8_t*>(&v),
                               reinterpret_cast<uint8_t*>(&v) + 4);
            }
        }
    // This binding is stored in the vertex array bound above, so draws need not bind the index
    // buffer themselves.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(),
                 GL_STATIC_DRAW);
    Gl::Check("Mesh.Upload");
    // Cleared last: an exception on the way leaves the mesh dirty, and the next draw uploads it
    // again.
    _dirty = false;
}

void Mesh::BindForDraw()
{
    // `Upload` leaves the vertex array bound, so both branches end in the same state.
    if (_dirty || _vao == 0)
        Upload();
    else
        glBindVertexArray(_vao);
    // Constant values of absent channels (not part of the vertex array's state).
    if (_normals.empty())
        glVertexAttrib4f(NormalLocation, 0, 0, -1, 0);
    // White, so a shader that multiplies by the vertex colour shows its other colours unchanged.
    if (_colors.empty())
        glVertexAttrib4f(ColorLocation, 1, 1, 1, 1);
    for (int c = 0; c < 4; ++c)
        if (_uvs[c].empty())
            glVertexAttrib4f(UV0Location + static_cast<GLuint>(c), 0, 0, 0, 1);
    if (_boneWeights.empty())
    {
        glVertexAttrib4f(BoneIndexLocation, 0, 0, 0, 0);
        glVertexAttrib4f(BoneWeightLocation, 0, 0, 0, 0);
    }
}

} // namespace Zenvar::Engine
