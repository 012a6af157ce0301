/*
 * Gives the light probes' spherical harmonics at a position by walking from cell to neighbouring
 * cell until the position's weights are all non-negative, then blending the probes at that cell's
 * corners. Inner cells are tetrahedra; outer ones extend a hull triangle along rays and find their
 * weights through a cubic or quadratic equation. The caller's cell hint carries the result of one
 * walk into the next, which keeps walks short for slow-moving positions. Real-time values, when
 * attached, are added to the baked ones with their own scale. A sorted index finds a probe set's
 * offset by hash.
 */
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/Barycentric.h"

namespace
{
bool ProbeCellIndexIsIn(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}

// The sort in RebuildProbeSetIndex and the search in FindProbeSetOffset must share this order, or
// lookups miss.
bool ProbeSetHashLess(const Hash128& a, const Hash128& b)
{
    if (a.u64[0] != b.u64[0])
        return a.u64[0] < b.u64[0];
    return a.u64[1] < b.u64[1];
}

// The walk's weights in one cell; false when the cell names an index
// outside its arrays.
bool ProbeCellWeights(const LightProbeCells& cells, const LightProbeTetrahedron& cell, const Vector3f& position,
                      Vector4f& weights, float& t)
{
    const int32_t* v = cell.indices;
    for (int32_t k = 0; k < 3; ++k)
        if (!ProbeCellIndexIsIn(v[k], cells.positionCount))
            return false;
    const float* m = cell.matrix;
    // A non-negative fourth index marks a tetrahedron. The matrix, stored by columns, turns the
    // offset from vertex 3 into three weights; the fourth is what remains to 1. t is left alone
    // here.
    if (v[3] >= 0)
    {
        if (v[3] >= cells.positionCount)
            return false;
        const Vector3f d = position - cells.positions[v[3]];
        weights.x = m[0] * d.x + m[3] * d.y + m[6] * d.z;
        weights.y = m[1] * d.x + m[4] * d.y + m[7] * d.z;
        weights.z = m[2] * d.x + m[5] * d.y + m[8] * d.z;
        weights.w = 1.0f - weights.x - weights.y - weights.z;
        return true;
    }
    for (int32_t k = 0; k < 3; ++k)
        if (!ProbeCellIndexIsIn(v[k], cells.hullRayCount))
            return false;
    const Vector3f q[3] = {cells.positions[v[0]], cells.positions[v[1]], cells.positions[v[2]]};
    const Vector3f r[3] = {cells.hullRays[v[0]], cells.hullRays[v[1]], cells.hullRays[v[2]]};
    // A fourth index of -1 selects the cubic, any other negative one the quadratic.
    CalculateOuterCellWeights(q, r, m, v[3] == -1, position, weights, t);
    return true;
}

// The real root of t^3 + a2 t^2 + a1 t + a0 (Cardano, double precision).
double SolveProbeCellCubic(double a2, double a1, double a0)
{
    // Substituting t = y - a leaves y^3 + 3by + 2d = 0, and the sign of b^3 + d^2 tells one real
    // root from three. For t^3 - 1: b = 0, d = -0.5, w = 1 and the result is 1.
    const double a = a2 / 3.0;
    const double b = a1 / 3.0 - a * a;
    const double d = a * a * a - a * a1 / 2.0 + a0 / 2.0;
    const double disc = b * b * b + d * d;
    if (disc >= 0.0)
    {
        const double root = std::sqrt(disc);
        double r = root - d;
        // r = 0 leaves w = 0 and B / w undefined: the other root of the
        // resolvent gives the same t.
        if (r == 0.0)
            r = -root - d;
        const double w = std::cbrt(r);
        if (w == 0.0)
            return -a;  // B = D = 0: the triple root
        return w - a - b / w;
    }
    // Three real roots: b is negative here, so q is above zero. The angle's third is at most 60
    // degrees, which picks the largest root: t^3 - t gives 1, not 0 or -1.
    const double q = std::sqrt(-b * b * b);
    // Rounding can push the ratio just past 1, where acos returns NaN.
    const double cosine = std::clamp(-d / q, -1.0, 1.0);
    const double angle = std::acos(cosine);
    const double q3 = std::cbrt(q);
    return (q3 - b / q3) * std::cos(angle / 3.0) - a;
}

float SolveProbeCellQuadratic(float a2, float a1, float a0)
{
    // Nearly linear: dividing by a tiny a2 would blow up. With a1 tiny too, t is 0 and the hull
    // triangle itself is used.
    if (std::fabs(a2) < 1e-5f)
        return std::fabs(a1) > 1e-5f ? -a0 / a1 : 0.0f;
    const float disc = a1 * a1 - 4.0f * a2 * a0;
    if (disc < 0.0f)
        return 0.0f;
    return (std::sqrt(disc) - a1) / (2.0f * a2);
}
}

LightProbeCells LightProbes::GetCells() const
{
    // Holds pointers into the arrays, so it is good only until one of them is resized.
    return LightProbeCells{tetrahedra.data(), int32_t(tetrahedra.size()), positions.data(), int32_t(positions.size()),
                           hullRays.data(), int32_t(hullRays.size())};
}

// The :: is needed: inside the class a plain GetProbeSH finds this member, which hides the free
// function.
void LightProbes::GetProbeSH(int32_t probeIndex, float indirectScale, SphericalHarmonicsL2& sh) const
{
    ::GetProbeSH(*this, probeIndex, sh, indirectScale);
}

void LightProbes::InterpolateProbes(const Vector3f& position, float indirectScale, int32_t& cellHint,
                                    SphericalHarmonicsL2& sh) const
{
    Vector4f weights;
    InterpolateLightProbes(*this, position, cellHint, weights, sh, indirectScale);
}

const LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    // Only the lighting area's data is ever attached.
    return static_cast<const LightProbes*>(settings->GetLightProbes());
}

int32_t GetLightProbeCount(const LightProbes& data)
{
    return data.GetProbeCount();
}

void InterpolateLightProbes(const LightProbes& data, const Vector3f& position, int32_t& cellHint, Vector4f& weights,
                            SphericalHarmonicsL2& sh, float indirectScale)
{
    // Cleared first because GetInterpolatedProbeSH only adds. When no cell is found the result
    // stays zero and the hint becomes -1, from which the next walk starts at cell 0.
    sh.SetZero();
    if (!data.tetrahedra.empty() && !data.positions.empty())
    {
        float t = 0.0f;
        int32_t steps = 0;
        FindLightProbeCell(data.GetCells(), position, cellHint, weights, t, steps);
        if (ProbeCellIndexIsIn(cellHint, int32_t(data.tetrahedra.size())))
        {
            GetInterpolatedProbeSH(data, cellHint, weights, sh, indirectScale);
            return;
        }
    }
    cellHint = -1;
    weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// Each step leaves through the face opposite the corner with the lowest weight, towards the
// position. On success cellHint and weights describe the same cell. A failed walk sets the hint to
// -1 and the weights to zero; steps counts the moves tried.
void FindLightProbeCell(const LightProbeCells& cells, const Vector3f& position, int32_t& cellHint, Vector4f& weights,
                        float& t, int32_t& steps)
{
    const int32_t count = cells.tetrahedronCount;
    if (!ProbeCellIndexIsIn(cellHint, count))
        cellHint = 0;
    steps = 0;
    t = 0.0f;
    weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    while (steps < count)
    {
        const int32_t cell = cellHint;
        const LightProbeTetrahedron& tetrahedron = cells.tetrahedra[cell];
        if (!ProbeCellWeights(cells, tetrahedron, position, weights, t))
            break;
        const float w[4] = {weights.x, weights.y, weights.z, weights.w};
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            return;
        // The walk has bounced between two cells, as rounding near a shared face can cause. In 4,
        // 7, 4 the third visit stops and keeps cell 4, even with a slightly negative weight.
        if (cell == beforePrevious)
            return;
        // An outer cell's answer for a position inside the hull, (0, 0, 0, -1), keeps face 3 and
        // so leads back inwards.
        int32_t face = 3;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            face = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            face = 1;
        else if (w[2] < w[3])
            face = 2;
        ++steps;
        if (steps >= count)
            return;  // out of visits: the last cell visited
        const int32_t next = tetrahedron.neighbors[face];
        // No neighbour across that face: the walk fails rather than keeping this cell.
        if (!ProbeCellIndexIsIn(next, count))
            break;
        beforePrevious = previous;
        previous = cell;
        cellHint = next;
    }
    cellHint = -1;
    weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

void CalculateOuterCellWeights(const Vector3f* q, const Vector3f* r, const float* m, bool cubic,
                               const Vector3f& position, Vector4f& weights, float& t)
{
    // 1. P on the inner side of the hull face.
    const float s = Dot(position - q[0], Cross(q[2] - q[0], q[1] - q[0]));
    if (s < 0.0f)
    {
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        t = s;
        return;
    }
    // 2.
    const float a2 = m[0] * position.x + m[3] * position.y + m[6] * position.z + m[9];
    const float a1 = m[1] * position.x + m[4] * position.y + m[7] * position.z + m[10];
    const float a0 = m[2] * position.x + m[5] * position.y + m[8] * position.z + m[11];
    // 3-4.
    t = cubic ? float(SolveProbeCellCubic(a2, a1, a0)) : SolveProbeCellQuadratic(a2, a1, a0);
    // 5.
    const Vector3f triangle[3] = {q[0] + r[0] * t, q[1] + r[1] * t, q[2] + r[2] * t};
    float w[3];
    // Meaningful only with the position in the triangle's plane, which the t above provides. The
    // zero fourth weight lets the walk accept the cell when the other three are non-negative.
    TriangleBarycentric(triangle, position, w);
    weights = Vector4f(w[0], w[1], w[2], 0.0f);
}

// Adds to sh without clearing it, so the caller must start from zero.
void GetInterpolatedProbeSH(const LightProbes& data, int32_t cell, const Vector4f& weights, SphericalHarmonicsL2& sh,
                            float indirectScale)
{
    if (!ProbeCellIndexIsIn(cell, int32_t(data.tetrahedra.size())))
        return;
    const LightProbeTetrahedron& tetrahedron = data.tetrahedra[size_t(cell)];
    const int32_t vertices = tetrahedron.indices[3] < 0 ? 3 : 4;
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    // weight x (baked + scale x real-time), added term by term: no copy of
    // each probe's SH.
    const int32_t bakedCount = int32_t(data.bakedSH.size());
    const bool realtime = data.realtime.values != nullptr;
    for (int32_t k = 0; k < vertices; ++k)
    {
        const int32_t probe = tetrahedron.indices[k];
        // Baked and real-time ranges are tested separately, so a probe found in just one still
        // contributes. With weight 0.25 and scale 2, baked values count 0.25 and real-time ones
        // 0.5.
        if (ProbeCellIndexIsIn(probe, bakedCount))
            sh.AddWeighted(data.bakedSH[size_t(probe)], w[k]);
        if (realtime && ProbeCellIndexIsIn(probe, data.realtime.count))
            sh.AddWeightedL1(data.realtime.values + size_t(probe) * 12, w[k] * indirectScale);
    }
}

bool GetProbeSH(const LightProbes& data, int32_t probeIndex, SphericalHarmonicsL2& sh, float indirectScale)
{
    if (ProbeCellIndexIsIn(probeIndex, int32_t(data.bakedSH.size())))
        sh = data.bakedSH[size_t(probeIndex)];
    else
        sh.SetZero();
    // Real-time values take 12 floats per probe: probe 2 starts at float 24.
    if (data.realtime.values != nullptr && ProbeCellIndexIsIn(probeIndex, data.realtime.count))
        sh.AddWeightedL1(data.realtime.values + size_t(probeIndex) * 12, indirectScale);
    return true;
}

void SetRealtimeProbeOutput(LightProbes& data, const LightProbeRealtimeOutput* output)
{
    if (output == nullptr || output->values == nullptr)
    {
        data.realtime = LightProbeRealtimeOutput{nullptr, 0};
        return;
    }
    // An output whose count differs from the probe count is ignored and the previous one stays
    // attached. Only the pointer is taken, so the values must outlive their use here.
    if (output->count == data.GetProbeCount())
        data.realtime = *output;
}

// Must run again after probeSets changes, since lookups read only this index.
void RebuildProbeSetIndex(LightProbes& data)
{
    data.probeSetIndex.clear();
    data.probeSetIndex.reserve(data.probeSets.size());
    for (const LightProbeSet& set : data.probeSets)
        data.probeSetIndex.push_back(LightProbeSetIndexRecord{set.hash, set.hash, set.offset, set.count});
    // Stable, so sets with equal hashes keep their order and FindProbeSetOffset returns the first.
    std::stable_sort(data.probeSetIndex.begin(), data.probeSetIndex.end(),
                     [](const LightProbeSetIndexRecord& a, const LightProbeSetIndexRecord& b) {
                         return ProbeSetHashLess(a.hash, b.hash);
                     });
}

int32_t FindProbeSetOffset(const dynamic_array<LightProbeSetIndexRecord>& index, const Hash128& hash)
{
    const LightProbeSetIndexRecord* found =
        std::lower_bound(index.begin(), index.end(), hash, [](const LightProbeSetIndexRecord& record, const Hash128& h) {
            return ProbeSetHashLess(record.hash, h);
        });
    // lower_bound gives the first record not below the hash, which may be a different one, hence
    // the equality test.
    if (found == index.end() || found->hash != hash)
        return -1;
    return found->offset;
}
