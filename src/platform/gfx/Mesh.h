/*
 * Separates editing a mesh from drawing it: setters change only CPU data, and GL work waits until
 * `BindForDraw`. Drawing code calls that first, then uses `Range` and `NativeIndexType` to draw
 * one sub-mesh from the shared index buffer. A mesh can therefore be filled without a graphics
 * device.
 */
#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Color32.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gfx/BoneWeight.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Zenvar::Engine
{

enum class IndexFormat
{
    UInt16,
    UInt32,
};

enum class MeshTopology
{
    Triangles,
    Lines,
};

// Geometry with CPU copies of its channels; uploaded to GL buffers when first drawn
// after a change. Sub-meshes are index ranges drawn with their own material.
class Mesh : public Object
{
public:
    Mesh() = default;
    ~Mesh() override;
    // The mesh owns its GL names; a copy would delete the same names a second time.
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    IndexFormat GetIndexFormat() const { return _indexFormat; }
    void SetIndexFormat(IndexFormat format);

    int VertexCount() const { return static_cast<int>(_vertices.size()); }
    // Refers to the mesh's own storage, so a later setter or `Clear` changes what the caller sees.
    const std::vector<Vector3>& Vertices() const { return _vertices; }
    void SetVertices(std::span<const Vector3> vertices);
    const std::vector<Vector3>& Normals() const { return _normals; }
    void SetNormals(std::span<const Vector3> normals);
    // Channels 0..3.
    const std::vector<Vector2>& UVs(int channel) const;
    void SetUVs(int channel, std::span<const Vector2> uvs);
    const std::vector<Color32>& Colors32() const { return _colors; }
    void SetColors32(std::span<const Color32> colors);
    const std::vector<BoneWeight>& BoneWeights() const { return _boneWeights; }
    void SetBoneWeights(std::span<const BoneWeight> weights);
    const std::vector<Matrix4x4>& Bindposes() const { return _bindposes; }
    void SetBindposes(std::span<const Matrix4x4> bindposes);

    int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
    void SetSubMeshCount(int count);
    // Returns a copy of the indices as stored, whatever the sub-mesh's topology.
    std::vector<int> GetTriangles(int subMesh = 0) const;
    // Replaces the indices of one existing sub-mesh; raise the count with `SetSubMeshCount` first.
    // By default it also recomputes the bounds, overwriting a box given to `SetBounds`.
    void SetTriangles(std::span<const int> triangles, int subMesh = 0, bool calculateBounds = true);
    void SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh = 0,
                    bool calculateBounds = true);
    MeshTopology GetTopology(int subMesh) const;

    const Bounds& GetBounds() const { return _bounds; }
    void SetBounds(const Bounds& bounds) { _bounds = bounds; }
    void RecalculateBounds();

    void Clear();
    void Dispose();

    // Uploads changed channels and binds the vertex array; for the draw code.
    void BindForDraw();
    // First index (in indices) and count of a sub-mesh in the shared index buffer.
    struct SubMeshRange
    {
        // Counted in indices, not bytes: multiply by 2 or 4, depending on the index format, for
        // the byte offset a GL draw call takes.
        int start;
        int count;
        MeshTopology topology;
    };
    SubMeshRange Range(int subMesh) const;
    uint32_t NativeIndexType() const;

private:
    struct SubMesh
    {
        std::vector<int> indices;
        MeshTopology topology = MeshTopology::Triangles;
    };
    void CheckChannel(size_t count, const char* name) const;
    void Upload();

    IndexFormat _indexFormat = IndexFormat::UInt16;
    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uvs[4];
    std::vector<Color32> _colors;
    std::vector<BoneWeight> _boneWeights;
    std::vector<Matrix4x4> _bindposes;
    // Starts with one empty sub-mesh, so sub-mesh 0 can be filled straight away.
    std::vector<SubMesh> _subMeshes{SubMesh{}};
    Bounds _bounds;

    // Set by changes to uploaded data or the index format, cleared at the end of `Upload`. One
    // flag covers all channels, so changing one uploads them all.
    bool _dirty = true;
    // Zero means no GL name exists yet, here and for the two buffers.
    uint32_t _vao = 0;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
};

} // namespace Zenvar::Engine
