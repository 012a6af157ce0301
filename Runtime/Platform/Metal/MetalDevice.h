#pragma once
// The Metal stand-in's device and the objects it makes: errors, buffers in
// CPU memory, libraries and functions (no compiler: a library checks that
// its text is ASCII, a function exists when the text names it as an entry),
// textures in CPU memory, pipeline, depth-stencil and sampler states that
// keep the descriptor they were made from, and the command queue.
//
// "new..." calls hand the caller one reference; an error out-parameter
// receives an autoreleased object.
//
// Threads: the device's thread (the main thread).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Platform/Metal/MetalDescriptors.h"
#include "Runtime/Platform/Metal/MetalObject.h"
#include "Runtime/Platform/Metal/MetalTypes.h"

class MTLCommandQueue;

class NSError : public MTLObject
{
public:
    NSError(const char* description, const char* failureReason);
    // Null when the error has none.
    const char* localizedDescription() const { return m_HasDescription ? m_Description.c_str() : nullptr; }
    const char* localizedFailureReason() const { return m_HasReason ? m_Reason.c_str() : nullptr; }

private:
    std::string m_Description;
    std::string m_Reason;
    bool m_HasDescription;
    bool m_HasReason;
};

class MTLBuffer : public MTLObject
{
public:
    explicit MTLBuffer(uint64_t length);
    void* contents() { return m_Bytes.data(); }
    uint64_t length() const { return m_Length; }
    std::string label;

private:
    std::vector<uint64_t> m_Bytes;  // 8-byte aligned storage
    uint64_t m_Length;
};

// What Metal's compiler knows of a function's arguments and this stand-in
// cannot: the values of the buffer at argument index 0 by name (byte offset,
// value type 0 float, 1 int, 2 bool, 3 half, 4 short, element count, matrix
// flag) and the textures by name with their texture and sampler index. The program that
// made the function fills it from its shader data; the OpenGL ES replay
// reads it.
struct MetalFunctionValue
{
    std::string name;
    uint32_t offset = 0;
    uint32_t type = 0;
    uint32_t count = 0;
    bool matrix = false;
};
struct MetalFunctionTexture
{
    std::string name;
    uint32_t index = 0;
    int32_t samplerIndex = -1;  // -1: the texture's own index
};
struct MetalFunctionArguments
{
    std::vector<MetalFunctionValue> values;
    std::vector<MetalFunctionTexture> textures;
};

class MTLFunction : public MTLObject
{
public:
    MTLFunction(const std::string& name, const std::string& source) : m_Name(name), m_Source(source) {}
    const std::string& name() const { return m_Name; }
    // The text of the library the function came from.
    const std::string& source() const { return m_Source; }
    MetalFunctionArguments arguments;

private:
    std::string m_Name;
    std::string m_Source;
};

class MTLLibrary : public MTLObject
{
public:
    explicit MTLLibrary(const std::string& source) : m_Source(source) {}
    // The entry function of that name, null when the text declares none.
    MTLFunction* newFunctionWithName(const char* name) const;
    const std::string& source() const { return m_Source; }

private:
    std::string m_Source;
};

// A texture in CPU memory: for each slice (cube face, array element or 3D
// depth slice of level 0's depth, halved per level) and level, its bytes;
// multisampled textures keep sampleCount copies of every pixel (sample s of
// a pixel at pixel index * sampleCount + s). Regions outside the texture
// are refused with a logged error, as Metal's validation would.
class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);

    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    uint64_t width() const { return m_Width; }
    uint64_t height() const { return m_Height; }
    uint64_t depth() const { return m_Depth; }
    uint64_t mipmapLevelCount() const { return m_LevelCount; }
    uint64_t sampleCount() const { return m_SampleCount; }
    uint64_t arrayLength() const { return m_ArrayLength; }
    uint64_t usage() const { return m_Usage; }
    std::string label;

    // Writes a region of a level and slice from bytes (bytesPerRow: bytes of
    // one row of blocks; bytesPerImage: of one depth slice, for 3D). False,
    // logged, when the region is outside or not on block boundaries.
    bool replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes,
                       uint64_t bytesPerRow, uint64_t bytesPerImage);
    bool replaceRegion(const MTLRegion& region, uint64_t level, const void* bytes, uint64_t bytesPerRow)
    {
        return replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    // Reads a region (sample 0 of multisampled textures).
    bool getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region, uint64_t level,
                  uint64_t slice) const;
    bool getBytes(void* bytes, uint64_t bytesPerRow, const MTLRegion& region, uint64_t level) const
    {
        return getBytes(bytes, bytesPerRow, 0, region, level, 0);
    }

    // --- CPU access for the command executor and tests --------------------------
    uint64_t LevelWidth(uint64_t level) const;
    uint64_t LevelHeight(uint64_t level) const;
    uint64_t LevelDepth(uint64_t level) const;
    // Slices: 6 for cubes, the array length for arrays, 1 otherwise (3D
    // depth lives inside a level).
    uint64_t SliceCount() const;
    // The bytes of one level of one slice (all depth planes, all samples),
    // null outside. The writable form counts as a change of the contents.
    uint8_t* LevelBytes(uint64_t level, uint64_t slice);
    const uint8_t* LevelBytes(uint64_t level, uint64_t slice) const;
    uint64_t LevelByteCount(uint64_t level) const;
    uint64_t RowBytes(uint64_t level) const;
    // Grows with every write access to the contents (copies of the texture
    // elsewhere compare it with the one they copied).
    uint64_t ContentVersion() const { return m_ContentVersion; }

private:
    bool CheckRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const char* call) const;

    MTLTextureType m_Type;
    MTLPixelFormat m_Format;
    uint64_t m_Width, m_Height, m_Depth, m_LevelCount, m_SampleCount, m_ArrayLength, m_Usage;
    // At slice * level count + level.
    std::vector<std::vector<uint8_t>> m_Levels;
    uint64_t m_ContentVersion = 1;
};

class MTLRenderPipelineState : public MTLObject
{
public:
    explicit MTLRenderPipelineState(MTLRenderPipelineDescriptor* descriptor) : m_Descriptor(descriptor) {}
    const MTLRenderPipelineDescriptor* descriptor() const { return m_Descriptor.Get(); }
    const std::string& label() const { return m_Descriptor->label; }

private:
    MetalRef<MTLRenderPipelineDescriptor> m_Descriptor;
};

class MTLDepthStencilState : public MTLObject
{
public:
    explicit MTLDepthStencilState(MTLDepthStencilDescriptor* descriptor) : m_Descriptor(descriptor) {}
    const MTLDepthStencilDescriptor* descriptor() const { return m_Descriptor.Get(); }
    const std::string& label() const { return m_Descriptor->label; }

private:
    MetalRef<MTLDepthStencilDescriptor> m_Descriptor;
};

class MTLSamplerState : public MTLObject
{
public:
    explicit MTLSamplerState(MTLSamplerDescriptor* descriptor) : m_Descriptor(descriptor) {}
    const MTLSamplerDescriptor* descriptor() const { return m_Descriptor.Get(); }
    const std::string& label() const { return m_Descriptor->label; }

private:
    MetalRef<MTLSamplerDescriptor> m_Descriptor;
};

class MTLDevice : public MTLObject
{
public:
    const char* name() const { return "Tavix Metal stand-in"; }

    MTLBuffer* newBufferWithBytes(const void* bytes, uint64_t length, MTLResourceOptions options);
    MTLBuffer* newBufferWithLength(uint64_t length, MTLResourceOptions options);
    // Null (logged) for a zero size, a multisampled texture that is not 2D
    // multisample, or an unknown format.
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    // Source must be ASCII; *error (optional) receives an autoreleased error
    // object for errors (no library) and warnings (with a library).
    MTLLibrary* newLibraryWithSource(const char* source, uint64_t length, const void* options, NSError** error);
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(MTLRenderPipelineDescriptor* descriptor,
                                                                  NSError** error);
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(MTLDepthStencilDescriptor* descriptor);
    MTLSamplerState* newSamplerStateWithDescriptor(MTLSamplerDescriptor* descriptor);
    MTLCommandQueue* newCommandQueue();
};

// The one device of the stand-in, made on first use (the caller does not
// own it).
MTLDevice* GetMetalSystemDefaultDevice();
