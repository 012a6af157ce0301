#pragma once
// The kit's precomputed data objects and their layouts. A data file holds a
// fixed header (its first 16 bytes the object's GUID) and data blocks, each
// {uint16 type, uint16 layout version, uint32 length, bytes}; the engine's
// readers fill an object's header and the block records of the blocks they
// keep, then run the header and object post-read routines, which check the
// layouts below (a mismatch fails). A check never reads outside a block:
// every count and index is tested against the block's length first.
//
// Our layouts (all little-endian; points are indexed 0 .. n - 1):
//   InputWorkspace ("iws", header: GUID; 5 blocks, all kept)
//     0 kBlockInputCounts     {uint32 pointCount n, uint32 0}
//     1 kBlockInputPositions  n x float4 (x, y, z, 1)
//     2 kBlockInputNormals    n x float4 (x, y, z, 0), unit length
//     3 kBlockInputAlbedoUVs  n x float2, the point's place in the albedo texture (0..1)
//     4 kBlockInputMaterials  n x 16 bytes, the instance hash of the point's renderer
//   RadSystemCore ("rsc", header 48 bytes: GUID, uint32 kRadSystemCoreTag,
//   28 bytes 0; 4 blocks, the first and third kept)
//     0 kBlockCoreSizes       {int32 output width, output height, albedo width, albedo height, uint32 flags}
//                             flags bit 0: the system has directional output (output 1)
//     2 kBlockCoreTexelPoints output width x height int32: the input point of
//                             each output texel (row by row), or -1 for none
//     1, 3                    nothing the solver needs (skipped by the readers)
//   ClusterAlbedoWorkspaceMaterialData ("caw", header: GUID; 3 blocks, the
//   second and third kept as object blocks 0 and 1)
//     0 kBlockMaterialList    {uint32 count m, uint32 0}, then m x {instance
//                             GUID, object GUID, material GUID} (48 bytes)
//     1 kBlockMaterialPoints  one uint32 material index (< m) per input point
//   RadProbeSetCore ("rpc", header 128 bytes: GUID, uint32 kRadProbeSetCoreTag,
//   108 bytes 0; 6 blocks, all but the second kept)
//     0 kBlockProbeCounts     {uint32 probeCount p, uint32 referenceCount r}
//     2 kBlockProbeRanges     p x {uint32 first, uint32 count} into block 3
//     3 kBlockProbePoints     r x uint32: the input points each probe sees
//     4, 5                    reserved, any length (the writer leaves them empty)
//   Visibility data ("vis", one allocation): {uint32 kVisibilityTag, uint32
//   point count n}, then n bytes (1 when the point sees the sky).
//
// Threads: the routines are pure.

#include <cstddef>
#include <cstdint>

namespace Geo
{
// 16 bytes, compared as two unsigned 64-bit words (first, then second).
struct GeoGuid
{
    uint64_t a = 0;
    uint64_t b = 0;

    static GeoGuid AllOnes() { return GeoGuid{~uint64_t(0), ~uint64_t(0)}; }
    bool operator==(const GeoGuid& o) const { return a == o.a && b == o.b; }
    bool operator!=(const GeoGuid& o) const { return !(*this == o); }
    bool operator<(const GeoGuid& o) const { return a < o.a || (a == o.a && b < o.b); }
};

struct alignas(16) v128
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};
} // namespace Geo

namespace Enlighten
{
using Geo::GeoGuid;

struct DataBlock
{
    void* m_DataStart = nullptr;
    uint32_t m_Length = 0;
    uint16_t m_Type = 0;
    uint16_t m_Version = 0;
};

enum : uint16_t
{
    kBlockLayoutVersion = 1,

    kBlockInputCounts = 0x101,
    kBlockInputPositions = 0x102,
    kBlockInputNormals = 0x103,
    kBlockInputAlbedoUVs = 0x104,
    kBlockInputMaterials = 0x105,

    kBlockCoreSizes = 0x201,
    kBlockCoreUnused = 0x202,
    kBlockCoreTexelPoints = 0x203,

    kBlockMaterialHeader = 0x301,
    kBlockMaterialList = 0x302,
    kBlockMaterialPoints = 0x303,

    kBlockProbeCounts = 0x401,
    kBlockProbeUnused = 0x402,
    kBlockProbeRanges = 0x403,
    kBlockProbePoints = 0x404,
    kBlockProbeReserved = 0x405,
};

enum : uint32_t
{
    kRadSystemCoreTag = 0x43535254u,   // "TRSC"
    kRadProbeSetCoreTag = 0x43505254u, // "TRPC"
    kVisibilityTag = 0x53495654u,      // "TVIS"
    kCoreFlagDirectional = 1u,
};

struct InputWorkspace
{
    GeoGuid m_Guid = GeoGuid::AllOnes();
    DataBlock m_Blocks[5];
};

struct RadSystemCoreHeader
{
    GeoGuid m_Guid;
    uint32_t m_Tag = 0;
    uint32_t m_Reserved[7] = {};
};
static_assert(sizeof(RadSystemCoreHeader) == 48, "the stored header of a system core is 48 bytes");

struct RadSystemCore
{
    RadSystemCoreHeader m_Header;
    DataBlock m_Blocks[4];
};

struct ClusterAlbedoWorkspaceMaterialData
{
    GeoGuid m_Guid = GeoGuid::AllOnes();
    DataBlock m_Blocks[2];
};

struct RadProbeSetCoreHeader
{
    GeoGuid m_Guid;
    uint32_t m_Tag = 0;
    uint32_t m_Reserved[27] = {};
};
static_assert(sizeof(RadProbeSetCoreHeader) == 128, "the stored header of a probe set core is 128 bytes");

struct RadProbeSetCore
{
    RadProbeSetCoreHeader m_Header;
    DataBlock m_Blocks[6];
};

// The stored header sizes (what the readers read before the blocks).
constexpr uint32_t kInputWorkspaceHeaderSize = 16;
constexpr uint32_t kMaterialDataHeaderSize = 16;
constexpr uint32_t kRadSystemCoreHeaderSize = 48;
constexpr uint32_t kRadProbeSetCoreHeaderSize = 128;

struct MaterialGuids
{
    GeoGuid m_InstanceGuid;
    GeoGuid m_ObjectGuid;
    GeoGuid m_MaterialGuid;
};

// Header post-read: the GUID was read (not all ones) and, for the two
// cores, the tag is ours. Object post-read: the kept blocks hold the
// layouts above. flags: 0.
bool HeaderPostRead(InputWorkspace* workspace, int32_t flags);
bool HeaderPostRead(RadSystemCore* core, int32_t flags);
bool HeaderPostRead(ClusterAlbedoWorkspaceMaterialData* materialData, int32_t flags);
bool HeaderPostRead(RadProbeSetCore* probeSetCore, int32_t flags);
bool ObjectPostRead(InputWorkspace* workspace, int32_t flags);
bool ObjectPostRead(RadSystemCore* core, int32_t flags);
bool ObjectPostRead(ClusterAlbedoWorkspaceMaterialData* materialData, int32_t flags);
bool ObjectPostRead(RadProbeSetCore* probeSetCore, int32_t flags);
bool VisibilityPostRead(const void* data, uint32_t length, int32_t flags);

// Texture kinds of GetTextureSize: 0 the output (irradiance), 1 the albedo texture.
enum : int32_t
{
    kTextureKindOutput = 0,
    kTextureKindAlbedo = 1,
};
bool GetTextureSize(const RadSystemCore* core, int32_t kind, int32_t* width, int32_t* height);

// ---- Checked views (null or false when the object does not hold our layout) ----
struct InputWorkspaceView
{
    uint32_t pointCount = 0;
    const Geo::v128* positions = nullptr;
    const Geo::v128* normals = nullptr;
    const float* albedoUVs = nullptr; // 2 per point
    const GeoGuid* instanceHashes = nullptr;
};
bool GetInputWorkspaceView(const InputWorkspace* workspace, InputWorkspaceView& view);

struct RadSystemCoreView
{
    int32_t outputWidth = 0, outputHeight = 0, albedoWidth = 0, albedoHeight = 0;
    uint32_t flags = 0;
    const int32_t* texelPoints = nullptr;
};
// checkTexels: also every texel's point is -1 or more (a full pass).
bool GetRadSystemCoreView(const RadSystemCore* core, RadSystemCoreView& view, bool checkTexels = true);

struct MaterialDataView
{
    uint32_t materialCount = 0;
    const MaterialGuids* materials = nullptr;
    uint32_t pointCount = 0;
    const uint32_t* pointMaterials = nullptr;
};
bool GetMaterialDataView(const ClusterAlbedoWorkspaceMaterialData* materialData, MaterialDataView& view);

struct ProbeSetCoreView
{
    uint32_t probeCount = 0;
    uint32_t referenceCount = 0;
    const uint32_t* ranges = nullptr; // 2 per probe
    const uint32_t* points = nullptr;
};
bool GetProbeSetCoreView(const RadProbeSetCore* core, ProbeSetCoreView& view);

// Largest output or albedo edge the layouts accept.
constexpr int32_t kMaxTextureEdge = 4096;
} // namespace Enlighten
