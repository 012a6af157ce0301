#pragma once
// The records that cross the graphics device interface (GfxDevice.h): renderer
// numbers, topologies, render-state descriptions and the state objects made
// from them, render surfaces and render-target setups, draw ranges, vertex
// streams, texture bindings and the small handle types of the interface.
//
// Plain data: any thread may build them; the device that receives them owns
// nothing of the caller's records.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/TransformType.h"

// The renderer number a device carries.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,           // no rendering
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,    // desktop GL levels 6 to 13
};

// Clear flags of GfxDevice::Clear.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Topology of a draw.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount = 6,
};

// Primitives drawn from n vertices (or indices): triangles n/3, strip n-2,
// quads (n/4)*2, lines n/2, line strip n-1, points n; never negative.
uint32_t GetPrimitiveCount(uint32_t count, GfxPrimitiveType topology);

// A rectangle {x, y, width, height} measured from the top of a target of the
// given height, measured from its bottom instead: y' = max(0, height - y - h),
// h' = max(0, (height - y) - y'); x and width stay.
RectInt FlipRectVertically(const RectInt& rect, int32_t targetHeight);

// Cull modes of a raster description.
enum CullMode : int32_t
{
    kCullUnknown = -1,  // "no forced cull mode"
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// Shader stages; the per-stage arrays of the interface hold kShaderTypeCount
// entries, entry 0 unused.
enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

// Texture dimensions, shared by textures, material texture properties and
// the device.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};
// The name messages print: "NONE", "1D", "2D", "3D", "cubemap", "any";
// "unknown" outside 0-5.
const char* GetTextureDimensionName(int32_t dimension);

// The process-wide name of a texture (GfxDevice::CreateTextureID); 0 is none.
typedef int32_t TextureID;
// The name of a compute buffer, chosen by its owner; 0 is none.
typedef uint32_t ComputeBufferID;
// Back-end records behind compute programs and constant buffers (null: none).
typedef void* ComputeProgramHandle;
typedef void* ConstantBufferHandle;
// The index of a geometry job: low 24 bits slot, high 8 bits generation.
typedef uint32_t GeometryJobFence;

// --- Render-state descriptions --------------------------------------------------
// Descriptions are compared byte for byte by the devices' state caches, so
// every byte, padding included, is a member that the constructor zeroes.

struct GfxBlendState
{
    // Bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha; 15 all, 0 none.
    uint32_t renderTargetWriteMask = 15;
    uint8_t srcBlend = 1;       // factors 0 to 10 (1 one, 0 zero)
    uint8_t dstBlend = 0;
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0;        // operations 0 to 35: 3 min, 4 max, 5-20 logical, 21-35 advanced
    uint8_t blendOpAlpha = 0;
    uint8_t padding[2] = {0, 0};
};
static_assert(sizeof(GfxBlendState) == 12);

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 4;      // comparison function; 0 means the depth test is off
};
static_assert(sizeof(GfxDepthState) == 2);

struct GfxStencilState
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t padding = 0;        // compared with the rest; no device gives it a meaning
    uint8_t stencilFuncFront = 8;
    uint8_t stencilPassOpFront = 0;
    uint8_t stencilFailOpFront = 0;
    uint8_t stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8;
    uint8_t stencilPassOpBack = 0;
    uint8_t stencilFailOpBack = 0;
    uint8_t stencilZFailOpBack = 0;
};
static_assert(sizeof(GfxStencilState) == 12);

struct GfxRasterState
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};
static_assert(sizeof(GfxRasterState) == 12);

// The immutable state objects the four creation operations return; back ends
// derive their translated records from them. Equal descriptions give the same
// object, so devices compare state objects by pointer.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// --- Render surfaces ------------------------------------------------------------

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateMipmap = 1u << 1,         // the texture has a full mip chain
    kSurfaceCreateSRGB = 1u << 2,
    kSurfaceCreateShadowmap = 1u << 3,      // a depth texture sampled with hardware comparison
    kSurfaceCreateNeverUsed = 1u << 6,      // no storage behind the surface (the back end's creation failed)
    kSurfaceCreateAutoGenerateMips = 1u << 7,  // with kSurfaceCreateMipmap: mips regenerated after rendering
    kSurfaceCreateNativeStorage = 1u << 10,    // storage may come from a native-texture provider
};

enum RenderSurfaceLoadAction : uint8_t
{
    kLoadActionLoad = 0,
    kLoadActionClear = 1,
    kLoadActionDontCare = 2,
};

// The engine's record of a render surface. Devices allocate it at their own
// record size (GfxDevice::GetRenderSurfaceRecordSize) and keep their fields
// after these.
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t depth;              // depth slices
    int32_t samples;
    uint32_t flags;             // RenderSurfaceFlags
    int32_t dim;                // TextureDimension
    uint8_t loadAction;         // RenderSurfaceLoadAction
    uint8_t storeAction;        // 1: contents may be discarded
    uint8_t colorSurface;
    uint8_t backBuffer;
};

struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const RenderSurfaceHandle& other) const { return object == other.object; }
};

constexpr int kMaxSupportedRenderTargets = 8;

enum RenderTargetSetupFlags : uint32_t
{
    kRenderTargetForceRebind = 0x10,  // bind even when the setup equals the active one
};

// Input of GfxDevice::SetRenderTargets.
struct GfxRenderTargetSetup
{
    RenderSurfaceHandle color[kMaxSupportedRenderTargets];
    RenderSurfaceHandle depth;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;   // -1: not a cube face
    uint32_t flags = 0;         // RenderTargetSetupFlags
    uint8_t colorLoadAction = kLoadActionLoad;
    uint8_t depthLoadAction = kLoadActionLoad;
    // Store actions of colour 0 and depth (1: contents may be discarded);
    // the Metal device reads them, the others keep their targets anyway.
    uint8_t colorStoreAction = 0;
    uint8_t depthStoreAction = 0;
};

// --- Draws -----------------------------------------------------------------------

class GfxBuffer;

// One range of GfxDevice::DrawBuffers (seven 32-bit values).
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;  // GfxPrimitiveType
    uint32_t firstIndexByte = 0;             // byte offset into the 16-bit index buffer
    uint32_t indexCount = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 1;
};

// One vertex stream of a draw.
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// One texture binding of GfxDevice::SetTextures.
struct GfxTextureBinding
{
    int32_t textureUnit = 0;
    int32_t samplerUnit = -1;
    TextureID texture = 0;
};

// A texture's sparse tile size.
struct SparseTextureInfo
{
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
};

// Optional details of a present (GfxDevice::PresentFrameWithInfo).
struct GfxPresentInfo
{
    int32_t displayIndex = 0;
};

// A native plug-in's rendering-event callback.
typedef void (*GfxPluginRenderingEvent)(int32_t eventID);

// --- Types owned elsewhere ---------------------------------------------------------
// Declared here so the interface can name them; the layers that own them
// define them (shaders and programs, images, compute resources).
class GpuProgram;
class GpuProgramParameters;
struct GpuProgramCreationOutput;
class ShaderPropertySheet;
class ImageReference;
class ThreadSharedObject;
namespace Tessary { class SubProgram; }
struct ComputeProgramResources;     // the resource lists a compute kernel declares
struct ComputeUniformParam;         // one loose uniform of a compute program

// The resources of a dispatch: textures read (with the device's built-in
// sampler kind), storage buffers, and random-write targets. Entries are
// packed to 4 bytes so that the threaded device can hand a list on from
// where it sits in its command stream.
constexpr int64_t kNoComputeCounter = -1;
// A random-write target's unit with this bit set names a texture bound as
// image unit (unit & 0x7FFFFFFF); otherwise a compute buffer at that storage
// binding.
constexpr int32_t kComputeImageUnitFlag = int32_t(0x80000000u);
#pragma pack(push, 4)
struct ComputeTextureBinding
{
    TextureID texture = 0;
    int32_t unit = 0;
    // The device's built-in sampler kind (0 point clamp, 1 linear clamp,
    // 2 point repeat, 3 linear repeat; 4 and above: the texture's own).
    int32_t samplerKind = 4;
};
struct ComputeBufferBinding
{
    ComputeBufferID buffer = 0;
    int32_t binding = 0;
    int64_t counter = kNoComputeCounter; // counter information, kNoComputeCounter for none
};
struct ComputeRandomWriteBinding
{
    uint32_t id = 0; // TextureID or ComputeBufferID
    int32_t unit = 0;
    int64_t counter = kNoComputeCounter;
};
#pragma pack(pop)
static_assert(sizeof(ComputeTextureBinding) == 12 && sizeof(ComputeBufferBinding) == 16 &&
              sizeof(ComputeRandomWriteBinding) == 16);
struct ComputeResourceBindings
{
    const ComputeTextureBinding* textures = nullptr;
    int32_t textureCount = 0;
    const ComputeBufferBinding* buffers = nullptr;
    int32_t bufferCount = 0;
    const ComputeRandomWriteBinding* randomWrites = nullptr;
    int32_t randomWriteCount = 0;
};

// One renderer's CPU skinning job: its device handle, its job record (whose
// first word takes the mapped output's address) and the output buffer with
// its byte size.
struct SkinningJobSlot
{
    uint32_t handle = 0;
    void* record = nullptr;
    GfxBuffer* output = nullptr;
    uint32_t outputSize = 0;
};

// A GPU-skinning pose buffer: the bone matrices of one skinned mesh on the GPU.
class GPUSkinPoseBuffer
{
public:
    virtual int32_t GetBoneCount() const = 0;
    virtual ~GPUSkinPoseBuffer() {}
};

// A back end's vertex declaration (one per distinct channel layout).
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() {}
};
