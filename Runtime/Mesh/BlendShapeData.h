#pragma once
// A mesh's blend shapes: per-shape vertex deltas, the shapes, the named
// channels that group shapes into frames, and each frame's full weight.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ConstantString.h"

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index;  // the mesh vertex it moves
};

struct MeshBlendShape
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    bool hasNormals;
    bool hasTangents;
};

struct MeshBlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemDynamicArray};
    dynamic_array<MeshBlendShape> shapes{kMemDynamicArray};
    std::vector<MeshBlendShapeChannel, StlAllocator<MeshBlendShapeChannel, kMemDynamicArray>> channels;
    dynamic_array<float> fullWeights{kMemDynamicArray};

    // Frees the four arrays (every channel record with its name).
    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        decltype(channels)().swap(channels);
        fullWeights.clear_dealloc();
    }
};
