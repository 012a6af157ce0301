#pragma once
// The fixed records of the command stream: written whole by
// GfxCommandWriter and read whole by the worker, so both halves share one
// definition. Sizes and offsets are the format (static_asserts below);
// padding members carry no value.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Vertex/VertexFormat.h"

// Bit of an upload command's flags word (never an engine upload flag): the
// image travels by pointer, the caller keeping it alive until the upload
// has run. The worker clears it before calling the device.
constexpr uint32_t kGfxUploadDataByPointer = 0x80000000u;

struct GfxCmdClearRecord  // 10004
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(GfxCmdClearRecord) == 28 && offsetof(GfxCmdClearRecord, depth) == 20);

struct GfxCmdRect  // 10023, 10024
{
    int32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdRect) == 16);

struct GfxCmdTextureParamsRecord  // 10027
{
    uint32_t texture, dimension, filterMode, wrapMode, anisoLevel;
    float mipBias;
    uint8_t hasMipMaps;
    uint8_t padding[3];
    uint32_t colorSpace;
    uint32_t shadowCompare;
};
static_assert(sizeof(GfxCmdTextureParamsRecord) == 36 && offsetof(GfxCmdTextureParamsRecord, colorSpace) == 28);

struct GfxCmdCreateGpuProgramRecord  // 10030
{
    uint32_t programType;
    uint32_t padding0;
    uint64_t source;
    uint32_t sourceLength;
    uint32_t padding1;
    uint64_t output;  // GpuProgramCreationOutput*
    uint64_t result;  // GpuProgram** on the writer's stack
};
static_assert(sizeof(GfxCmdCreateGpuProgramRecord) == 40 && offsetof(GfxCmdCreateGpuProgramRecord, result) == 32);

struct GfxCmdShadersRecord  // 10031
{
    uint64_t programs[kShaderTypeCount];    // GpuProgram*
    uint64_t parameters[kShaderTypeCount];  // const GpuProgramParameters*
};
static_assert(sizeof(GfxCmdShadersRecord) == 96);

struct GfxCmdBeginBatchingRecord  // 10038
{
    VertexChannelBindings bindings;
    uint32_t channelMask;
    uint32_t stride;
    uint32_t padding;
    uint64_t declaration;
    uint64_t maxVertices;
    uint64_t maxIndices;
    uint32_t topology;
    uint32_t padding1;
};
static_assert(sizeof(GfxCmdBeginBatchingRecord) == 80 && offsetof(GfxCmdBeginBatchingRecord, declaration) == 48 &&
              offsetof(GfxCmdBeginBatchingRecord, topology) == 72);

struct GfxCmdStatsRecord  // 10039, 10042
{
    uint32_t primitives, vertices, objects;
};
static_assert(sizeof(GfxCmdStatsRecord) == 12);

struct GfxCmdBatchMeshRecord  // 10040
{
    float matrix[16];
    uint8_t mesh[96];  // a DynamicBatchMeshData at its start
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint64_t indices;
    uint32_t indexCount;
    uint32_t flags;
};
static_assert(sizeof(GfxCmdBatchMeshRecord) == 184 && offsetof(GfxCmdBatchMeshRecord, firstVertex) == 160 &&
              offsetof(GfxCmdBatchMeshRecord, indices) == 168);

struct GfxCmdStreamSource  // 10050, 10101
{
    uint64_t buffer;
    uint32_t stride;
    uint32_t padding;
};
static_assert(sizeof(GfxCmdStreamSource) == 16);

struct GfxCmdSkinRecord  // 10050
{
    GfxCmdStreamSource source;
    uint64_t influences;
    uint64_t poseBuffer;
    uint64_t destination;
    uint32_t vertexCount;
    uint32_t bonesPerVertex;
    uint32_t channelMask;
    uint8_t lastThisFrame;
    uint8_t padding[3];
};
static_assert(sizeof(GfxCmdSkinRecord) == 56 && offsetof(GfxCmdSkinRecord, lastThisFrame) == 52);

struct GfxCmdRenderTargetsRecord  // 10055
{
    uint64_t color[kMaxSupportedRenderTargets];
    uint64_t depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace;
    uint32_t padding0;
    uint32_t flags;
    uint8_t colorLoadAction;
    uint8_t depthLoadAction;
    uint8_t padding1[18];
};
static_assert(sizeof(GfxCmdRenderTargetsRecord) == 112 && offsetof(GfxCmdRenderTargetsRecord, colorCount) == 72 &&
              offsetof(GfxCmdRenderTargetsRecord, flags) == 88);

struct GfxCmdTwoPointers  // 10057, 10163 and others
{
    uint64_t first, second;
};

struct GfxCmdSurfaceOptionRecord  // 10058
{
    uint64_t surface;
    uint32_t value0, value1;
};
static_assert(sizeof(GfxCmdSurfaceOptionRecord) == 16);

struct GfxCmdNativeTextureRecord  // 10059
{
    uint32_t texture;
    uint32_t padding0;
    uint64_t nativeTexture;
    uint32_t dimension;
    uint8_t zero;
    uint8_t padding1[3];
};
static_assert(sizeof(GfxCmdNativeTextureRecord) == 24);

struct GfxCmdUpload2DRecord  // 10061
{
    uint32_t texture, dimension, dataSize, width, height, format, mipCount, uploadFlags, textureKind, colorSpace;
};
static_assert(sizeof(GfxCmdUpload2DRecord) == 40);

struct GfxCmdUploadSubRecord  // 10062
{
    uint32_t texture, dataSize, mipLevel, x, y, width, height, format, colorSpace;
};
static_assert(sizeof(GfxCmdUploadSubRecord) == 36);

struct GfxCmdUploadCubeRecord  // 10063
{
    uint32_t texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace;
};
static_assert(sizeof(GfxCmdUploadCubeRecord) == 32);

struct GfxCmdUpload3DRecord  // 10064
{
    uint32_t texture, dataSize, width, height, depth, format, mipCount, uploadFlags;
};
static_assert(sizeof(GfxCmdUpload3DRecord) == 32);

struct GfxCmdSparseTextureRecord  // 10066
{
    uint32_t texture, width, height, format, mipCount, colorSpace;
    uint64_t result;  // SparseTextureInfo*
};
static_assert(sizeof(GfxCmdSparseTextureRecord) == 32);

struct GfxCmdSparseTileRecord  // 10067
{
    uint32_t texture, tileX, tileY, mipLevel, dataSize, dataPitch;
};
static_assert(sizeof(GfxCmdSparseTileRecord) == 24);

// 10070's 8-byte field.
struct GfxCmdPresentField
{
    uint8_t signal;
    uint8_t hasRegion;
    uint8_t padding[2];
    uint32_t frameNumber;
};
static_assert(sizeof(GfxCmdPresentField) == 8);
// 10070's region record.
struct GfxCmdPresentRegion
{
    uint8_t bytes[36];  // a GfxPresentInfo at its start
};
static_assert(sizeof(GfxPresentInfo) <= 36 && sizeof(DynamicBatchMeshData) <= 96);
static_assert(sizeof(GfxCmdPresentRegion) == 36);

struct GfxCmdTexCoordRecord  // 10078
{
    uint32_t unit;
    float x, y, z;
};

struct GfxCmdScreenshotRecord  // 10081
{
    int32_t left, bottom, width, height;
    uint64_t destination;
    uint64_t result;  // bool* (one byte)
};
static_assert(sizeof(GfxCmdScreenshotRecord) == 32);

struct GfxCmdReadbackRecord  // 10082
{
    uint64_t image;  // ImageReference*
    int32_t left, bottom, width, height, destX, destY;
    uint64_t result;
};
static_assert(sizeof(GfxCmdReadbackRecord) == 40 && offsetof(GfxCmdReadbackRecord, result) == 32);

struct GfxCmdGrabRecord  // 10083
{
    uint64_t color, depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdGrabRecord) == 32);

struct GfxCmdUpdateBufferRecord  // 10098
{
    uint64_t buffer;
    int32_t usage;
    int32_t mode;
    uint64_t size;
    uint32_t flags;
    uint32_t hasData;
};
static_assert(sizeof(GfxCmdUpdateBufferRecord) == 32);

struct GfxCmdBufferWriteRecord  // 10099
{
    uint64_t buffer;
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(GfxCmdBufferWriteRecord) == 24);

struct GfxCmdDrawBuffersRecord  // 10101
{
    uint64_t indexBuffer;
    uint32_t streamCount;
    uint32_t rangeCount;
    uint64_t declaration;
    VertexChannelBindings bindings;
    uint32_t padding;
};
static_assert(sizeof(GfxCmdDrawBuffersRecord) == 64 && offsetof(GfxCmdDrawBuffersRecord, bindings) == 24);
static_assert(sizeof(DrawBuffersRange) == 28 && sizeof(GfxTextureBinding) == 12 && sizeof(ChannelLayoutKey) == 32 &&
              sizeof(GeometryJobInstruction) == 80 && sizeof(DynamicVBOChunkHandle) == 24);

// A released dynamic-geometry chunk; its vertex bytes, then its index
// bytes (when indexCount is not 0), follow as streamed blocks.
struct GfxCmdDynamicVBOChunkRecord  // 10102
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t topology;
    DynamicVBOChunkHandle chunk;
};
static_assert(sizeof(GfxCmdDynamicVBOChunkRecord) == 40 && offsetof(GfxCmdDynamicVBOChunkRecord, chunk) == 16);

struct GfxCmdDynamicVBODrawRecord  // 10103
{
    VertexChannelBindings bindings;
    uint32_t channelMask;
    uint64_t declaration;  // ThreadedVertexDeclaration*
    DynamicVBOChunkHandle chunk;
    DynamicVBODrawParams params;
    uint8_t hasParams;
    uint8_t padding[3];
};
static_assert(sizeof(GfxCmdDynamicVBODrawRecord) == 96 && offsetof(GfxCmdDynamicVBODrawRecord, declaration) == 40 &&
              offsetof(GfxCmdDynamicVBODrawRecord, chunk) == 48 && offsetof(GfxCmdDynamicVBODrawRecord, params) == 72 &&
              offsetof(GfxCmdDynamicVBODrawRecord, hasParams) == 92);

struct GfxCmdResolveResourcesRecord  // 10137
{
    uint64_t program;    // ComputeProgramRecord*
    uint64_t resources;  // ComputeProgramResources*
    uint64_t unused0;
    uint64_t unused1;
    uint8_t keepExisting;
    uint8_t padding[7];
};
static_assert(sizeof(GfxCmdResolveResourcesRecord) == 40);

struct GfxCmdNameRecord  // 10157, 10158, 10159
{
    uint64_t object;
    uint32_t length;
    uint32_t padding;
};
static_assert(sizeof(GfxCmdNameRecord) == 16);

inline uint64_t GfxCmdPointerBits(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}
template<class T> T GfxCmdPointer(uint64_t bits)
{
    return reinterpret_cast<T>(uintptr_t(bits));
}
