// The light probe walk over untrusted probe data: any cells (vertex and
// neighbour indices inside, outside and negative; any matrices, NaN and
// infinities included), any positions and hull rays, any point and hint.
// The walk ends within one visit per cell with a hint that is -1 or a
// cell, reads nothing outside its arrays (each is allocated to its exact
// size), and with hint -1 reports zero weights; the interpolated SH of the
// same data is zero whenever the walk found no cell.
//
// Input: a header of four bytes (cells 1-64, probes 0-31, hull rays 0-31,
// baked SH 0-31), the point (3 floats) and the hint (int32), then per cell
// 8 index bytes (byte - 8: indices from -8 to 247, past every array) and
// 12 floats, then the
// positions and hull rays (3 floats each). Missing bytes read as zero.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Lighting/LightProbes.h"

namespace
{
struct ProbeWalkInput
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte()
    {
        return at < size ? data[at++] : uint8_t(0);
    }
    float Float()
    {
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    int32_t Int()
    {
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        int32_t value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    int32_t Index()
    {
        return int32_t(Byte()) - 8;
    }
    Vector3f Vector()
    {
        const float x = Float(), y = Float(), z = Float();
        return Vector3f(x, y, z);
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProbeWalkInput input{data, size};
    const int32_t cellCount = 1 + input.Byte() % 64;
    const int32_t probeCount = input.Byte() % 32;
    const int32_t rayCount = input.Byte() % 32;
    const int32_t bakedCount = input.Byte() % 32;
    const Vector3f point = input.Vector();
    const int32_t hint = input.Int();

    std::vector<LightProbeTetrahedron> cells(static_cast<size_t>(cellCount));
    for (LightProbeTetrahedron& cell : cells)
    {
        for (int32_t& index : cell.indices)
            index = input.Index();
        for (int32_t& neighbor : cell.neighbors)
            neighbor = input.Index();
        for (float& value : cell.matrix)
            value = input.Float();
    }
    std::vector<Vector3f> positions(static_cast<size_t>(probeCount));
    for (Vector3f& p : positions)
        p = input.Vector();
    std::vector<Vector3f> rays(static_cast<size_t>(rayCount));
    for (Vector3f& r : rays)
        r = input.Vector();

    // The walk over arrays of exactly their sizes.
    const LightProbeCells view = {cells.data(), cellCount, positions.data(), probeCount, rays.data(), rayCount};
    int32_t cell = hint;
    Vector4f weights;
    float t = 0.0f;
    int32_t steps = -1;
    FindLightProbeCell(view, point, cell, weights, t, steps);
    if (steps < 0 || steps > cellCount)
        std::abort();
    if (cell < -1 || cell >= cellCount)
        std::abort();
    if (cell == -1 && (weights.x != 0.0f || weights.y != 0.0f || weights.z != 0.0f || weights.w != 0.0f))
        std::abort();

    // The same data as the lightmap settings would hold it.
    LightProbes probes;
    probes.tetrahedra.assign(cells.data(), cells.data() + cells.size());
    probes.positions.assign(positions.data(), positions.data() + positions.size());
    probes.hullRays.assign(rays.data(), rays.data() + rays.size());
    for (int32_t i = 0; i < bakedCount; ++i)
    {
        SphericalHarmonicsL2 sh;
        for (float& value : sh.sh)
            value = float(i + 1);
        probes.bakedSH.push_back(sh);
    }
    int32_t interpolatedCell = hint;
    SphericalHarmonicsL2 sh;
    InterpolateLightProbes(probes, point, interpolatedCell, weights, sh, 1.0f);
    if (interpolatedCell != (probeCount == 0 ? -1 : cell))
        std::abort();
    if (interpolatedCell == -1)
        for (float value : sh.sh)
            if (value != 0.0f)
                std::abort();
    return 0;
}
