#pragma once
// What a compute program declares and what a dispatch binds, as the graphics
// devices' compute operations read and fill them:
// - ComputeUniformParam: one loose uniform (outside constant buffers).
// - ComputeProgramResources: the resource lists of one kernel, filled by
//   GfxDevice::ResolveComputeProgramResources from the program's reflection
//   (names are ShaderPropertyName IDs). The caller owns the lists; a resolve
//   with "keep" updates the entries already there instead of appending.
// - ComputeResourceBindings (GfxDeviceTypes.h): the resources of one
//   dispatch, as views of the caller's arrays (the device copies nothing and
//   allocates nothing).
//
// Counter information (64-bit): the low 32 bits are the storage-counter
// binding of an append/consume buffer, the high 32 bits the counter's byte
// offset in it; a negative half means the buffer has no counter.
//
// Threads: whichever thread drives the device.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

inline int64_t MakeComputeCounterInfo(int32_t binding, int32_t offset)
{
    return int64_t((uint64_t(uint32_t(offset)) << 32) | uint64_t(uint32_t(binding)));
}
inline int32_t GetComputeCounterBinding(int64_t counter) { return int32_t(uint32_t(uint64_t(counter))); }
inline int32_t GetComputeCounterOffset(int64_t counter) { return int32_t(uint32_t(uint64_t(counter) >> 32)); }

// Value kinds of ComputeUniformParam::type.
enum ComputeUniformType : int32_t
{
    kComputeUniformFloat = 0,
    kComputeUniformInt = 1,
    kComputeUniformUInt = 2,
};

struct ComputeUniformParam
{
    int32_t type = kComputeUniformFloat;  // ComputeUniformType
    int32_t location = -1;                // GL location (a byte offset inside a constant buffer)
    int32_t arraySize = 1;
    int32_t columns = 1;
    int32_t rows = 1;                     // 1: a vector; 2-4: a matrix of columns x rows
};

struct ComputeProgramResources
{
    struct Uniform
    {
        int32_t name;
        ComputeUniformParam param;
    };
    // A constant buffer's description: its size and its members (locations
    // are byte offsets).
    struct ConstantBuffer
    {
        int32_t name;
        int32_t size;
        dynamic_array<Uniform> uniforms{kMemShader};
    };
    struct ConstantBufferBinding
    {
        int32_t name;
        int32_t bindPoint;
    };
    struct Texture
    {
        int32_t name;
        int32_t unit;
        int32_t sampler;    // -1: the texture's own sampling
        int32_t dimension;  // TextureDimension
    };
    // GL combines samplers with their textures, so a GL program's separate
    // entries here are its image uniforms, each with its binding unit.
    struct Sampler
    {
        int32_t name;
        int32_t value;
    };
    struct Buffer
    {
        int32_t name;
        int32_t binding;  // the storage binding in the low 16 bits
        int64_t counter;  // counter information, kNoComputeCounter for none
    };
    // The parameter entry kept beside each buffer: its kind (4, a buffer, as
    // in property sheets) and its binding in the low 16 bits.
    struct BufferParam
    {
        int32_t kind;
        int32_t value;
    };

    dynamic_array<Uniform> uniforms{kMemShader};
    std::vector<ConstantBuffer, StlAllocator<ConstantBuffer, kMemShader>> constantBuffers;
    dynamic_array<ConstantBufferBinding> constantBufferBindings{kMemShader};
    dynamic_array<Texture> textures{kMemShader};
    dynamic_array<Sampler> samplers{kMemShader};
    dynamic_array<Buffer> buffers{kMemShader};
    dynamic_array<BufferParam> bufferParams{kMemShader};
};

