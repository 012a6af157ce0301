#pragma once
// Light probe data and its interpolation: probe positions with baked
// spherical harmonics, a tetrahedralisation of the positions (inner cells,
// and outer cells open along the hull rays), the probe sets real-time GI
// updates with their index sorted by hash, and the real-time probe output
// GI attaches. A renderer without lightmaps takes the SH blended from the
// cell around its position (InterpolateLightProbes), found by walking from
// a hint cell (FindLightProbeCell).
//
// No class loads the data: it is built in memory (tests, the GI glue) and
// attached to the lightmap settings (LightmapSettings::AttachLightProbes),
// whose probe queries answer from it. The data is outside input once GI
// attaches it: a walk that meets a vertex or neighbour index outside its
// array ends with hint -1 and zero weights, never reading past an array.
//
// Reads (the walk, the SH) on any thread while nothing writes; writes on
// the main thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

// One cell. indices[3] < 0 marks an outer cell: -1 solved by a cubic, any
// other negative value by a quadratic. Neighbour k lies across the face
// opposite vertex k. Inner cell: matrix[0..8] is the 3 x 3 matrix M (column
// by column) mapping P - q3 to the weights of vertices 0-2. Outer cell: all
// 12 are the 3 x 4 matrix C (column by column) mapping (P, 1) to the
// polynomial coefficients (a2, a1, a0).
struct LightProbeTetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4];
    float matrix[12];
};

// A probe set: its hash and the offset and count of its probes.
struct LightProbeSet
{
    Hash128 hash;
    int32_t offset;
    int32_t count;
};

// A record of the probe-set index, sorted by hash.
struct LightProbeSetIndexRecord
{
    Hash128 hash;
    Hash128 hashCopy;
    int32_t offset;
    int32_t count;
};

// GI's real-time probe values: 12 floats per probe (per colour channel L0
// and the three L1 terms, channel after channel).
struct LightProbeRealtimeOutput
{
    const float* values;
    int32_t count;
};

// The cells with the arrays they index, as the walk reads them.
struct LightProbeCells
{
    const LightProbeTetrahedron* tetrahedra;
    int32_t tetrahedronCount;
    const Vector3f* positions;
    int32_t positionCount;
    const Vector3f* hullRays;
    int32_t hullRayCount;
};

class LightProbes final : public LightProbeSource
{
public:
    dynamic_array<LightProbeTetrahedron> tetrahedra{kMemDefault};
    dynamic_array<Vector3f> hullRays{kMemDefault};
    dynamic_array<Vector3f> positions{kMemDefault};
    dynamic_array<LightProbeSet> probeSets{kMemDefault};
    dynamic_array<LightProbeSetIndexRecord> probeSetIndex{kMemDefault};
    dynamic_array<SphericalHarmonicsL2> bakedSH{kMemDefault};
    LightProbeRealtimeOutput realtime = {nullptr, 0};

    LightProbeCells GetCells() const;

    int32_t GetProbeCount() const override { return int32_t(positions.size()); }
    int32_t GetBakedProbeCount() const override { return int32_t(bakedSH.size()); }
    int32_t GetTetrahedronCount() const override { return int32_t(tetrahedra.size()); }
    void GetProbeSH(int32_t probeIndex, float indirectScale, SphericalHarmonicsL2& sh) const override;
    void InterpolateProbes(const Vector3f& position, float indirectScale, int32_t& cellHint,
                           SphericalHarmonicsL2& sh) const override;
};

// The light probe data of the current lightmap settings; null without
// lightmap settings or without attached probes.
const LightProbes* GetLightProbes();
int32_t GetLightProbeCount(const LightProbes& data);

// SH = 0; with at least one cell and one probe, the walk from the hint and,
// when it ends in a valid cell, the blend of that cell's probes; otherwise
// the hint becomes -1 and the weights 0.
void InterpolateLightProbes(const LightProbes& data, const Vector3f& position, int32_t& cellHint, Vector4f& weights,
                            SphericalHarmonicsL2& sh, float indirectScale);

// The walk: from the hint (0 when it is not a cell), at most one visit per
// cell; stops in a cell whose four weights are all >= 0, or when it would
// go back to the cell visited two steps before; otherwise moves across the
// face opposite the smallest weight. Out of visits: the last cell visited
// and its weights. A bad vertex or neighbour index: hint -1, weights 0.
// t receives the outer cell's polynomial root (or its face test value);
// steps the number of moves.
void FindLightProbeCell(const LightProbeCells& cells, const Vector3f& position, int32_t& cellHint, Vector4f& weights,
                        float& t, int32_t& steps);

// The weights of P in an outer cell whose face is q[0..2] with hull rays
// r[0..2] and polynomial matrix C. P on the inner side of the face:
// (0, 0, 0, -1) and t = the face test value. Otherwise the root t of the
// cell's cubic (in double) or quadratic (in float) and P's barycentric
// weights in the face moved out along the rays by t, w3 = 0.
void CalculateOuterCellWeights(const Vector3f* q, const Vector3f* r, const float* matrix, bool cubic,
                               const Vector3f& position, Vector4f& weights, float& t);

// SH += weight x the probe's SH for the cell's 3 (outer) or 4 vertices.
void GetInterpolatedProbeSH(const LightProbes& data, int32_t cell, const Vector4f& weights, SphericalHarmonicsL2& sh,
                            float indirectScale);
// The baked SH (zero beyond the baked count), plus the real-time L0/L1
// values times the indirect scale when attached and the index is below
// their count. Always true.
bool GetProbeSH(const LightProbes& data, int32_t probeIndex, SphericalHarmonicsL2& sh, float indirectScale);

// Attaches an output of exactly the probe count; null detaches; any other
// count is ignored and the previous attachment stays.
void SetRealtimeProbeOutput(LightProbes& data, const LightProbeRealtimeOutput* output);

// The index rebuilt: one record per probe set in order, sorted by hash
// (first half, then second; equal hashes keep their order).
void RebuildProbeSetIndex(LightProbes& data);
// The offset of the first record with the hash; -1 when none has it.
int32_t FindProbeSetOffset(const dynamic_array<LightProbeSetIndexRecord>& index, const Hash128& hash);
