// Light probe interpolation of 10,000 points in a tetrahedralisation of
// 1,000 cells (a 10 x 5 x 4 grid of unit cubes, five cells each, the split
// alternating so that the faces meet), each point with the hint its walk
// ended at for the point's previous position (a small move away), against
// the same blend found by testing every cell in turn, same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Lighting/LightProbes.h"

namespace
{
// Builds one shared scene and times two ways of blending probes at the same points: the library's
// hinted walk and a plain scan over the cells. The scene's constructor works in a fixed order,
// because each stage reads the one before: lattice positions and their coefficients, then cells,
// then neighbour links, then points and their starting hints. Both benchmarks fetch that scene
// through GetProbeBenchScene and report "cells" and "found", so their counters can be compared.
// The memory manager is initialised in main before any of this runs.
constexpr int32_t kProbeGridX = 10, kProbeGridY = 5, kProbeGridZ = 4;
constexpr int32_t kProbeBenchPoints = 10000;

uint32_t s_ProbeBenchSeed = 7;
float ProbeBenchRandom(float low, float high)
{
    // A linear congruential step on an unsigned value, so overflow wraps modulo 2^32 by definition
    // and the sequence depends only on the seed.
    s_ProbeBenchSeed = s_ProbeBenchSeed * 1664525u + 1013904223u;
    // Drops the low 8 bits, the weakest of such a generator, and keeps 24, which a float holds
    // exactly. The fraction lies in [0, 1).
    return low + (high - low) * float(s_ProbeBenchSeed >> 8) / float(1u << 24);
}

int32_t ProbeGridVertex(int32_t x, int32_t y, int32_t z)
{
    // There is one more vertex than cubes along each axis, so the lattice is 11 x 6 x 5 = 330
    // vertices. For (1, 2, 3) the index is (3 * 6 + 2) * 11 + 1 = 221. The constructor must push
    // positions in this same order, x fastest.
    return (z * (kProbeGridY + 1) + y) * (kProbeGridX + 1) + x;
}

// M maps P - q3 to the weights of vertices 0-2: the inverse of the matrix
// of columns q0 - q3, q1 - q3, q2 - q3, stored column by column.
void SetProbeCellMatrix(LightProbeTetrahedron& cell, const dynamic_array<Vector3f>& positions)
{
    const Vector3f q3 = positions[size_t(cell.indices[3])];
    const Vector3f e0 = positions[size_t(cell.indices[0])] - q3;
    const Vector3f e1 = positions[size_t(cell.indices[1])] - q3;
    const Vector3f e2 = positions[size_t(cell.indices[2])] - q3;
    // Six times the signed volume, so a flat cell would divide by zero below. The corner cells
    // give 1 or -1 and the middle cell 2 or -2; the sign cancels in the rows, so vertex order does
    // not matter.
    const float det = Dot(e0, Cross(e1, e2));
    // Each row is perpendicular to the two edges it must ignore and gives 1 on its own: rows[0]
    // dotted with e0 is det / det = 1, and with e1 or e2 it is 0.
    const Vector3f rows[3] = {Cross(e1, e2) / det, Cross(e2, e0) / det, Cross(e0, e1) / det};
    for (int32_t column = 0; column < 3; ++column)
        for (int32_t row = 0; row < 3; ++row)
        {
            // The column picks the component: matrix[3] is column 1, row 0, the y part of rows[0],
            // which is what the scan multiplies by d.y for the first weight.
            const float values[3] = {rows[row].x, rows[row].y, rows[row].z};
            cell.matrix[column * 3 + row] = values[column];
        }
    for (int32_t k = 9; k < 12; ++k)
        cell.matrix[k] = 0.0f;
}

struct ProbeBenchScene
{
    LightProbes probes;
    std::vector<Vector3f> previous;
    std::vector<Vector3f> points;
    std::vector<int32_t> warmHints;

    ProbeBenchScene()
    {
        // Restarts the sequence so that the scene comes out the same whatever was drawn before.
        s_ProbeBenchSeed = 7;
        for (int32_t z = 0; z <= kProbeGridZ; ++z)
            for (int32_t y = 0; y <= kProbeGridY; ++y)
                for (int32_t x = 0; x <= kProbeGridX; ++x)
                {
                    // Positions and bakedSH grow together, so one vertex index addresses both.
                    probes.positions.push_back(Vector3f(float(x), float(y), float(z)));
                    SphericalHarmonicsL2 sh;
                    for (float& value : sh.sh)
                        value = ProbeBenchRandom(0.0f, 1.0f);
                    probes.bakedSH.push_back(sh);
                }
        // Five cells per cube: the corner cells at one parity of corners,
        // the middle one on the other four.
        for (int32_t z = 0; z < kProbeGridZ; ++z)
            for (int32_t y = 0; y < kProbeGridY; ++y)
                for (int32_t x = 0; x < kProbeGridX; ++x)
                {
                    int32_t even[4], odd[4];
                    int32_t evenCount = 0, oddCount = 0;
                    // Parity of the cube's own corner. Matching it below selects the vertices
                    // whose lattice coordinates have an even sum, a property neighbouring cubes
                    // agree on, so a shared square is cut along the same diagonal from both sides.
                    // Cube (1, 0, 0) has flip 1 and takes, for example, its corner (1, 0, 0),
                    // which is lattice vertex (2, 0, 0).
                    const int32_t flip = (x + y + z) & 1;
                    for (int32_t c = 0; c < 8; ++c)
                    {
                        const int32_t dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
                        const int32_t v = ProbeGridVertex(x + dx, y + dy, z + dz);
                        // Four of the eight corners have each parity, so both arrays fill exactly.
                        if (((dx + dy + dz) & 1) == flip)
                            even[evenCount++] = v;
                        else
                            odd[oddCount++] = v;
                    }
                    AddCell({even[0], even[1], even[2], even[3]});
                    for (int32_t corner = 0; corner < 4; ++corner)
                    {
                        // The corner's three neighbours are the even corners
                        // that differ from it in one axis.
                        std::array<int32_t, 4> cell = {0, 0, 0, odd[corner]};
                        int32_t n = 0;
                        const Vector3f p = probes.positions[size_t(odd[corner])];
                        for (int32_t e = 0; e < 4; ++e)
                        {
                            const Vector3f d = probes.positions[size_t(even[e])] - p;
                            // An odd corner lies at squared distance 1 from three even corners and
                            // 3 from the one diagonally opposite. The threshold therefore passes
                            // exactly three, which fill slots 0 to 2 and leave the odd corner in
                            // slot 3.
                            if (Dot(d, d) < 1.5f)
                                cell[size_t(n++)] = even[e];
                        }
                        AddCell(cell);
                    }
                }
        // Needs the complete cell list, and must come before the interpolation calls below, whose
        // walk goes from cell to cell.
        LinkNeighbours();

        previous.resize(kProbeBenchPoints);
        points.resize(kProbeBenchPoints);
        // -1 stands for no known cell; the interpolation call below replaces it with the cell it
        // ends at.
        warmHints.assign(kProbeBenchPoints, -1);
        for (int32_t i = 0; i < kProbeBenchPoints; ++i)
        {
            // The 0.05 margin exceeds the largest move of 0.04 per axis, so a moved point still
            // lies about 0.01 or more inside the grid and has a cell to be found in.
            previous[size_t(i)] = Vector3f(ProbeBenchRandom(0.05f, kProbeGridX - 0.05f),
                                           ProbeBenchRandom(0.05f, kProbeGridY - 0.05f),
                                           ProbeBenchRandom(0.05f, kProbeGridZ - 0.05f));
            points[size_t(i)] = previous[size_t(i)] + Vector3f(ProbeBenchRandom(-0.04f, 0.04f),
                                                               ProbeBenchRandom(-0.04f, 0.04f),
                                                               ProbeBenchRandom(-0.04f, 0.04f));
            Vector4f weights;
            SphericalHarmonicsL2 sh;
            // Run only for the hint it leaves in warmHints; the weights and the blend are
            // discarded.
            InterpolateLightProbes(probes, previous[size_t(i)], warmHints[size_t(i)], weights, sh, 1.0f);
        }
    }

    void AddCell(const std::array<int32_t, 4>& vertices)
    {
        // Neighbours start at -1, which stays in place on the outer faces of the grid. The matrix
        // is computed from positions, so the vertices must have been added already.
        LightProbeTetrahedron cell = {{vertices[0], vertices[1], vertices[2], vertices[3]}, {-1, -1, -1, -1}, {}};
        SetProbeCellMatrix(cell, probes.positions);
        probes.tetrahedra.push_back(cell);
    }

    // Neighbour k shares the face opposite vertex k.
    void LinkNeighbours()
    {
        // Faces seen once so far, keyed by their vertices, with the cell and the local face number
        // that wait for a partner.
        std::map<std::array<int32_t, 3>, std::pair<int32_t, int32_t>> open;
        for (int32_t c = 0; c < int32_t(probes.tetrahedra.size()); ++c)
            for (int32_t k = 0; k < 4; ++k)
            {
                std::array<int32_t, 3> face;
                int32_t n = 0;
                for (int32_t v = 0; v < 4; ++v)
                    if (v != k)
                        face[size_t(n++)] = probes.tetrahedra[size_t(c)].indices[v];
                // Two cells list a shared face's vertices in different orders; sorting gives both
                // the same key.
                std::sort(face.begin(), face.end());
                auto found = open.find(face);
                if (found == open.end())
                {
                    open.emplace(face, std::make_pair(c, k));
                    continue;
                }
                // The second sighting links both cells at once. A face belongs to at most two
                // cells, so the entry can go; what remains in the map at the end is the outer
                // boundary.
                probes.tetrahedra[size_t(c)].neighbors[k] = found->second.first;
                probes.tetrahedra[size_t(found->second.first)].neighbors[found->second.second] = c;
                open.erase(found);
            }
    }
};

ProbeBenchScene& GetProbeBenchScene()
{
    // Constructed on the first call, which comes before a benchmark's timed loop and after main
    // has initialised memory. A namespace-scope object would be constructed before main.
    static ProbeBenchScene scene;
    return scene;
}

void BM_InterpolateLightProbes_10000Points1000CellsWarmHints(benchmark::State& state)
{
    ProbeBenchScene& scene = GetProbeBenchScene();
    std::vector<int32_t> hints;
    int64_t found = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The calls below write to the hints. Without a fresh copy, later iterations would start
        // in the cell of the final position and skip the walk being measured. The copy itself is
        // kept out of the timing.
        hints = scene.warmHints;
        state.ResumeTiming();
        found = 0;
        for (int32_t i = 0; i < kProbeBenchPoints; ++i)
        {
            Vector4f weights;
            SphericalHarmonicsL2 sh;
            InterpolateLightProbes(scene.probes, scene.points[size_t(i)], hints[size_t(i)], weights, sh, 1.0f);
            found += hints[size_t(i)] >= 0 ? 1 : 0;
            benchmark::DoNotOptimize(sh.sh[0]);
        }
    }
    state.counters["cells"] = double(scene.probes.tetrahedra.size());
    state.counters["found"] = double(found);
}
BENCHMARK(BM_InterpolateLightProbes_10000Points1000CellsWarmHints)->UseRealTime();

// The first cell whose four weights are all >= 0, then the same blend.
void BM_LightProbeEveryCellLoop_10000Points1000Cells(benchmark::State& state)
{
    ProbeBenchScene& scene = GetProbeBenchScene();
    const LightProbes& probes = scene.probes;
    int64_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (int32_t i = 0; i < kProbeBenchPoints; ++i)
        {
            const Vector3f& p = scene.points[size_t(i)];
            SphericalHarmonicsL2 sh;
            sh.SetZero();
            for (size_t c = 0; c < probes.tetrahedra.size(); ++c)
            {
                const LightProbeTetrahedron& cell = probes.tetrahedra[c];
                const float* m = cell.matrix;
                const Vector3f d = p - probes.positions[size_t(cell.indices[3])];
                // The first three weights are the matrix times d. The fourth is 1 minus their sum,
                // written out by component, so the four add up to 1 apart from rounding.
                const float w[4] = {m[0] * d.x + m[3] * d.y + m[6] * d.z, m[1] * d.x + m[4] * d.y + m[7] * d.z,
                                    m[2] * d.x + m[5] * d.y + m[8] * d.z,
                                    1.0f - (m[0] + m[1] + m[2]) * d.x - (m[3] + m[4] + m[5]) * d.y -
                                        (m[6] + m[7] + m[8]) * d.z};
                // A negative weight puts the point beyond the face opposite that vertex. Zero is
                // accepted, so a point on a shared face goes to the cell with the lowest index.
                if (w[0] < 0.0f || w[1] < 0.0f || w[2] < 0.0f || w[3] < 0.0f)
                    continue;
                for (int32_t k = 0; k < 4; ++k)
                    sh.AddWeighted(probes.bakedSH[size_t(cell.indices[k])], w[k]);
                ++found;
                break;
            }
            benchmark::DoNotOptimize(sh.sh[0]);
        }
    }
    state.counters["cells"] = double(probes.tetrahedra.size());
    state.counters["found"] = double(found);
}
BENCHMARK(BM_LightProbeEveryCellLoop_10000Points1000Cells)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
