// Light probe interpolation: the walk over inner and outer cells (the
// containing cell, the hint, shared faces, the inner side of a hull face,
// the oscillation stop and running out of visits), the outer cells' roots
// (the cubic's 0/0 case included), bad indices ending the walk, the probe
// SH with the real-time term, the probe-set index, and the lightmap
// settings answering from attached data.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// An inner cell of the four probes with M computed from their positions.
LightProbeTetrahedron ProbeTestInnerCell(const dynamic_array<Vector3f>& positions, int32_t a, int32_t b, int32_t c,
                                         int32_t d, int32_t n0 = -1, int32_t n1 = -1, int32_t n2 = -1,
                                         int32_t n3 = -1)
{
    // Vertex d serves as the origin: the first three weights of a point p are M (p - q3), and the
    // fourth is 1 minus their sum. Neighbour i lies across the face opposite vertex i, and -1
    // means that there is none.
    LightProbeTetrahedron cell = {{a, b, c, d}, {n0, n1, n2, n3}, {}};
    const Vector3f q3 = positions[size_t(d)];
    const Vector3f e0 = positions[size_t(a)] - q3, e1 = positions[size_t(b)] - q3, e2 = positions[size_t(c)] - q3;
    // M = [e0 e1 e2]^-1, column by column: row i of the inverse is the
    // cross product of the other two columns over the determinant.
    const float det = Dot(e0, Cross(e1, e2));
    // The cyclic order of the factors keeps the signs right. The four probes must not lie in one
    // plane, or the determinant is zero.
    const Vector3f rows[3] = {Cross(e1, e2) / det, Cross(e2, e0) / det, Cross(e0, e1) / det};
    for (int32_t column = 0; column < 3; ++column)
        for (int32_t row = 0; row < 3; ++row)
        {
            const float values[3] = {rows[row].x, rows[row].y, rows[row].z};
            // Stored column by column, so the nine values are transposed relative to rows. Entries
            // 9 to 11 stay zero, as an inner cell doesn't need them.
            cell.matrix[column * 3 + row] = values[column];
        }
    return cell;
}

// Probes q0..q3 = (1, 0, 0), (0, 1, 0), (0, 0, 1), (0, 0, 0) and q4 = (1, 1, 1):
// cell 0 the unit corner (M the identity), cell 1 across its face q0 q1 q2.
LightProbes ProbeTestTwoCells()
{
    LightProbes data;
    for (const Vector3f& p : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0),
                              Vector3f(1, 1, 1)})
        data.positions.push_back(p);
    // Each cell names the other as its neighbour 3, because the face they share is opposite vertex
    // 3 in both.
    data.tetrahedra.push_back(ProbeTestInnerCell(data.positions, 0, 1, 2, 3, -1, -1, -1, 1));
    data.tetrahedra.push_back(ProbeTestInnerCell(data.positions, 0, 1, 2, 4, -1, -1, -1, 0));
    // Probe k carries k + 1 in one coefficient and ten times that in another, so a blended value
    // shows which probes took part and with what weights.
    for (int32_t k = 0; k < 5; ++k)
    {
        SphericalHarmonicsL2 sh;
        sh.GetCoefficient(0, 0) = float(k + 1);
        sh.GetCoefficient(2, 4) = 10.0f * float(k + 1);
        data.bakedSH.push_back(sh);
    }
    return data;
}

// An outer cell on the face q0 q2 q1 (normal towards +x+y+z) whose
// polynomial coefficients are the constant (a2, a1, a0).
LightProbeTetrahedron ProbeTestOuterCell(int32_t kind, float a2, float a1, float a0)
{
    // A negative fourth index marks an outer cell: -1 selects the cubic, other negative values the
    // quadratic. Neighbour 3 leads back to inner cell 0.
    LightProbeTetrahedron cell = {{0, 2, 1, kind}, {-1, -1, -1, 0}, {}};
    // The last column is the part added whatever the point is. With the other nine entries zero,
    // the coefficients are the same for any position.
    cell.matrix[9] = a2;
    cell.matrix[10] = a1;
    cell.matrix[11] = a0;
    return cell;
}

void ExpectProbeWeights(const Vector4f& weights, float w0, float w1, float w2, float w3)
{
    EXPECT_NEAR(weights.x, w0, 1e-6f);
    EXPECT_NEAR(weights.y, w1, 1e-6f);
    EXPECT_NEAR(weights.z, w2, 1e-6f);
    EXPECT_NEAR(weights.w, w3, 1e-6f);
}
}

TEST(LightProbeWalk, APointInsideTheHintedCellIsFoundAtOnceAndBlendsItsProbes)
{
    LightProbes data = ProbeTestTwoCells();
    // -5 and 7 lie outside the two cells; the walk then starts at cell 0 instead of failing.
    for (const int32_t hint : {0, -5, 7})
    {
        int32_t cell = hint;
        Vector4f weights;
        SphericalHarmonicsL2 sh;
        InterpolateLightProbes(data, Vector3f(0.2f, 0.3f, 0.1f), cell, weights, sh, 1.0f);
        EXPECT_EQ(0, cell) << "hint " << hint << " starts at cell 0";
        // With M the identity and q3 at the origin, the first three weights are the point itself,
        // and the fourth is 1 - 0.6 = 0.4.
        ExpectProbeWeights(weights, 0.2f, 0.3f, 0.1f, 0.4f);
        // 0.2 x 1 + 0.3 x 2 + 0.1 x 3 + 0.4 x 4.
        EXPECT_NEAR(2.7f, sh.GetCoefficient(0, 0), 1e-5f);
        EXPECT_NEAR(27.0f, sh.GetCoefficient(2, 4), 1e-4f);
        EXPECT_EQ(0.0f, sh.GetCoefficient(1, 0));
    }
}

TEST(LightProbeWalk, ItStopsInTheFirstCellHoldingThePointAndCrossesTheSmallestWeight)
{
    const LightProbes data = ProbeTestTwoCells();
    struct Case
    {
        Vector3f point;
        int32_t hint, cell, steps;
        Vector4f weights;
    };
    // A weight of zero counts as inside, which is why a point on the shared face stays where the
    // walk starts. The third point has weights 0.4, 0.4, 0.4 and -0.2 in cell 0 and so leaves
    // through neighbour 3. In cell 1 it gets 0.3 three times and 0.1.
    const Case cases[] = {
        // On the shared face: whichever cell the walk starts in.
        {{0.25f, 0.25f, 0.5f}, 0, 0, 0, {0.25f, 0.25f, 0.5f, 0.0f}},
        {{0.25f, 0.25f, 0.5f}, 1, 1, 0, {0.25f, 0.25f, 0.5f, 0.0f}},
        // Inside cell 1: cell 0's w3 = -0.2 is the smallest.
        {{0.4f, 0.4f, 0.4f}, 0, 1, 1, {0.3f, 0.3f, 0.3f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        int32_t cell = c.hint;
        Vector4f weights;
        float t = 0.0f;
        // Starts at -1 so that the expected 0 has to be written by the walk.
        int32_t steps = -1;
        FindLightProbeCell(data.GetCells(), c.point, cell, weights, t, steps);
        EXPECT_EQ(c.cell, cell);
        EXPECT_EQ(c.steps, steps);
        ExpectProbeWeights(weights, c.weights.x, c.weights.y, c.weights.z, c.weights.w);
    }
}

TEST(LightProbeWalk, APointOutsideEveryCellEndsOnOscillationOrAfterOneVisitPerCell)
{
    // (2, 0.5, 0.5): cell 0 sends the walk to cell 1, whose every neighbour
    // is cell 0.
    LightProbes data = ProbeTestTwoCells();
    // In cell 1 the smallest weights belong to vertices 1 and 2, whose neighbours were -1.
    // Pointing them to cell 0 keeps the walk going to and fro instead of ending with no cell.
    for (int32_t& neighbor : data.tetrahedra[1].neighbors)
        neighbor = 0;
    int32_t cell = 0;
    Vector4f weights;
    float t = 0.0f;
    int32_t steps = 0;
    FindLightProbeCell(data.GetCells(), Vector3f(2.0f, 0.5f, 0.5f), cell, weights, t, steps);
    // Two cells allow two visits, and the weights returned belong to the cell last visited. Both
    // moves are counted, though the second one isn't followed by a visit.
    EXPECT_EQ(1, cell) << "two cells: out of visits in the last cell visited";
    EXPECT_EQ(2, steps);
    ExpectProbeWeights(weights, 1.0f, -0.5f, -0.5f, 1.0f);

    // Raises the limit to three visits, which lets the walk return to cell 0 and recognise it.
    // Without this copy the visits would run out first, as above.
    data.tetrahedra.push_back(data.tetrahedra[0]);  // a third cell the walk never reaches
    cell = 0;
    FindLightProbeCell(data.GetCells(), Vector3f(2.0f, 0.5f, 0.5f), cell, weights, t, steps);
    EXPECT_EQ(0, cell) << "back in the cell of two steps before";
    EXPECT_EQ(2, steps);
    ExpectProbeWeights(weights, 2.0f, 0.5f, 0.5f, -2.0f);
}

TEST(LightProbeWalk, AnOuterCellSendsAPointOnTheInnerSideOfItsFaceBackInside)
{
    LightProbes data = ProbeTestTwoCells();
    // Keeps cell 0 and drops cell 1. The outer cell then takes index 1, which cell 0 already names
    // as its neighbour 3.
    data.tetrahedra.resize_uninitialized(1);
    data.tetrahedra.push_back(ProbeTestOuterCell(-1, 0.0f, 0.0f, 1.0f));
    for (int32_t k = 0; k < 4; ++k)
        data.hullRays.push_back(Vector3f(1, 1, 1));

    // Corners and rays in the cell's own vertex order, 0, 2, 1; the weights come back in that
    // order too.
    const Vector3f q[3] = {data.positions[0], data.positions[2], data.positions[1]};
    const Vector3f r[3] = {data.hullRays[0], data.hullRays[2], data.hullRays[1]};
    Vector4f weights;
    float t = 0.0f;
    // The point's coordinates add up to 0.6 and the face lies at 1, hence an offset of -0.4. The
    // cell's cubic, t^3 + 1, would give -1, so the offset shows that no root was taken on the
    // inner side.
    CalculateOuterCellWeights(q, r, data.tetrahedra[1].matrix, true, Vector3f(0.2f, 0.3f, 0.1f), weights, t);
    // The weight of -1 makes vertex 3 the smallest, which sends the walk through neighbour 3.
    ExpectProbeWeights(weights, 0.0f, 0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(-0.4f, t, 1e-6f);

    int32_t cell = 1;
    int32_t steps = 0;
    FindLightProbeCell(data.GetCells(), Vector3f(0.2f, 0.3f, 0.1f), cell, weights, t, steps);
    EXPECT_EQ(0, cell) << "across the face opposite vertex 3";
    EXPECT_EQ(1, steps);
    ExpectProbeWeights(weights, 0.2f, 0.3f, 0.1f, 0.4f);
}

TEST(LightProbeWalk, OuterCellsSolveTheirCubicOrQuadraticForTheFaceOffset)
{
    struct Case
    {
        int32_t kind;  // -1 cubic, other negative values quadratic
        float a2, a1, a0;
        float t;
    };
    // The cubic is t^3 + a2 t^2 + a1 t + a0, the quadratic a2 t^2 + a1 t + a0. Where several real
    // roots exist the largest counts: -6, 11, -6 has the roots 1, 2 and 3, and 1, 0, -4 has -2 and
    // 2. A quadratic without a real root, or with both leading coefficients zero, gives 0.
    const Case cases[] = {
        {-1, 0.0f, 0.0f, 1.0f, -1.0f},     // r = 0: the other Cardano root
        {-1, 3.0f, 3.0f, 1.0f, -1.0f},     // (t + 1)^3: B = D = 0
        {-1, -2.0f, 1.0f, -2.0f, 2.0f},    // (t - 2)(t^2 + 1)
        {-1, -6.0f, 11.0f, -6.0f, 3.0f},   // three real roots: the largest
        {-2, 0.0f, 0.0f, 5.0f, 0.0f},      // a2 = a1 = 0: the hull face itself
        {-2, 0.0f, 2.0f, -1.0f, 0.5f},     // linear
        {-3, 1.0f, 0.0f, -4.0f, 2.0f},
        {-2, 1.0f, 0.0f, 4.0f, 0.0f},      // no real root
    };
    const Vector3f q[3] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
    // Rays along the face normal: the moved face never degenerates.
    const Vector3f r[3] = {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)};
    for (const Case& c : cases)
    {
        const LightProbeTetrahedron cell = ProbeTestOuterCell(c.kind, c.a2, c.a1, c.a0);
        Vector4f weights;
        // A value no case expects, so a solver that leaves t alone on one of its paths is noticed,
        // above all where 0 is the answer.
        float t = 99.0f;
        // On the face's plane, on its outer side.
        CalculateOuterCellWeights(q, r, cell.matrix, c.kind == -1, Vector3f(0.5f, 0.25f, 0.25f), weights, t);
        EXPECT_NEAR(c.t, t, 1e-5f) << c.a2 << " " << c.a1 << " " << c.a0;
        EXPECT_TRUE(std::isfinite(weights.x) && std::isfinite(weights.y) && std::isfinite(weights.z));
        EXPECT_EQ(0.0f, weights.w);
        // At offset 0 the face hasn't moved, so the weights are the plain barycentric ones of the
        // point in the triangle.
        if (c.t == 0.0f)
            ExpectProbeWeights(weights, 0.5f, 0.25f, 0.25f, 0.0f);
    }
}

TEST(LightProbeWalk, AnIndexOutsideItsArrayEndsTheWalkWithNoCellAndNoLight)
{
    struct Case
    {
        const char* what;
        void (*corrupt)(LightProbes&);
    };
    // The point used below leaves cell 0 through neighbour 3, so both neighbour cases lie on its
    // path. Indices 5 and 2 equal the probe and cell counts and are the first invalid ones. Only
    // vertex 3 may be negative, and then the cell counts as an outer one and needs hull rays.
    const Case cases[] = {
        {"vertex beyond the probes", [](LightProbes& d) { d.tetrahedra[0].indices[1] = 99; }},
        {"vertex 3 at the probe count", [](LightProbes& d) { d.tetrahedra[0].indices[3] = 5; }},
        {"negative face vertex", [](LightProbes& d) { d.tetrahedra[0].indices[0] = -3; }},
        {"neighbour beyond the cells", [](LightProbes& d) { d.tetrahedra[0].neighbors[3] = 2; }},
        {"neighbour -1 on the way", [](LightProbes& d) { d.tetrahedra[0].neighbors[3] = -1; }},
        {"outer cell without hull rays", [](LightProbes& d) { d.tetrahedra[0].indices[3] = -1; }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so that one broken index is tested at a time.
        LightProbes data = ProbeTestTwoCells();
        c.corrupt(data);
        int32_t cell = 0;
        Vector4f weights;
        SphericalHarmonicsL2 sh;
        // Put there beforehand to show that a failed walk clears the output instead of leaving old
        // light in it.
        sh.GetCoefficient(0, 0) = 5.0f;
        InterpolateLightProbes(data, Vector3f(0.4f, 0.4f, 0.4f), cell, weights, sh, 1.0f);
        EXPECT_EQ(-1, cell) << c.what;
        ExpectProbeWeights(weights, 0.0f, 0.0f, 0.0f, 0.0f);
        for (float value : sh.sh)
            EXPECT_EQ(0.0f, value) << c.what;
    }

    LightProbes empty;
    empty.positions.push_back(Vector3f(0, 0, 0));
    int32_t cell = 3;
    // Ones instead of zeros, so that the zeros expected below must have been written.
    Vector4f weights(1, 1, 1, 1);
    SphericalHarmonicsL2 sh;
    InterpolateLightProbes(empty, Vector3f(0, 0, 0), cell, weights, sh, 1.0f);
    EXPECT_EQ(-1, cell) << "no tetrahedra";
    ExpectProbeWeights(weights, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(LightProbeData, ProbeSHAddsTheScaledRealtimeTermAndKeepsAnOutputOfTheProbeCount)
{
    LightProbes data = ProbeTestTwoCells();
    // Shortens the baked list below the five probes, so that probes 2 to 4 have no baked light.
    data.bakedSH.resize_uninitialized(2);
    // Twelve floats for each probe; probe i starts at 12 x i.
    float values[5 * 12];
    for (int32_t i = 0; i < 5 * 12; ++i)
        values[i] = 0.01f * float(i);
    const LightProbeRealtimeOutput output = {values, 5};
    SetRealtimeProbeOutput(data, &output);
    float other[3 * 12] = {};
    const LightProbeRealtimeOutput wrongCount = {other, 3};
    SetRealtimeProbeOutput(data, &wrongCount);
    // Compares addresses: the probe data points at the caller's array and doesn't copy it, so the
    // array has to outlive the attachment.
    EXPECT_EQ(values, data.realtime.values) << "another probe count leaves the attachment";

    SphericalHarmonicsL2 sh;
    EXPECT_TRUE(GetProbeSH(data, 1, sh, 2.0f));
    // Builds the expected value from the two parts: the baked SH of probe 1, plus its real-time
    // floats, which start at 12, scaled by 2.
    SphericalHarmonicsL2 expected = data.bakedSH[1];
    expected.AddWeightedL1(values + 12, 2.0f);
    for (int32_t k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
        EXPECT_FLOAT_EQ(expected.sh[k], sh.sh[k]);

    // Beyond the baked count: the real-time term alone.
    EXPECT_TRUE(GetProbeSH(data, 4, sh, 0.5f));
    expected.SetZero();
    // Probe 4 starts at 4 x 12 = 48.
    expected.AddWeightedL1(values + 48, 0.5f);
    for (int32_t k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
        EXPECT_FLOAT_EQ(expected.sh[k], sh.sh[k]);

    SetRealtimeProbeOutput(data, nullptr);
    // The index is still below the probe count, so the call succeeds and gives zero; success
    // doesn't mean that there was light to return.
    EXPECT_TRUE(GetProbeSH(data, 4, sh, 0.5f));
    for (float value : sh.sh)
        EXPECT_EQ(0.0f, value) << "no baked SH and nothing attached";
}

TEST(LightProbeData, TheProbeSetIndexIsSortedByHashAndFindsTheFirstOfEqualHashes)
{
    LightProbes data;
    // An index that was never built is empty, and the search must cope with that.
    EXPECT_EQ(-1, FindProbeSetOffset(data.probeSetIndex, Hash128{}));
    // The first word is the leading sort key and the second one breaks ties.
    auto hash = [](uint64_t a, uint64_t b) {
        Hash128 h;
        h.u64[0] = a;
        h.u64[1] = b;
        return h;
    };
    data.probeSets.push_back(LightProbeSet{hash(7, 1), 10, 1});
    // Read as signed, this first word would be -1 and sort to the front.
    data.probeSets.push_back(LightProbeSet{hash(~0ull, 0), 20, 2});  // unsigned: sorts last
    data.probeSets.push_back(LightProbeSet{hash(7, 0), 30, 3});
    data.probeSets.push_back(LightProbeSet{hash(7, 1), 40, 4});  // duplicate of the first
    RebuildProbeSetIndex(data);
    // Offsets in sorted order. The two equal hashes keep the order in which they were added, 10
    // before 40, and so the search for (7, 1) gives 10.
    const int32_t order[] = {30, 10, 40, 20};
    ASSERT_EQ(4u, data.probeSetIndex.size());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(order[i], data.probeSetIndex[i].offset);
        EXPECT_EQ(data.probeSetIndex[i].hash, data.probeSetIndex[i].hashCopy);
    }
    EXPECT_EQ(10, FindProbeSetOffset(data.probeSetIndex, hash(7, 1)));
    EXPECT_EQ(30, FindProbeSetOffset(data.probeSetIndex, hash(7, 0)));
    EXPECT_EQ(20, FindProbeSetOffset(data.probeSetIndex, hash(~0ull, 0)));
    // Falls between two entries, and (0, 0) lies before the first; both misses give -1, not the
    // nearest entry.
    EXPECT_EQ(-1, FindProbeSetOffset(data.probeSetIndex, hash(7, 2)));
    EXPECT_EQ(-1, FindProbeSetOffset(data.probeSetIndex, hash(0, 0)));
}

class LightProbeSettingsTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        settings = static_cast<LightmapSettings*>(
            Object::Produce(kClassLightmapSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // Reset before it becomes the context's manager, so that tests start from default
        // settings.
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        InstallLightingRenderLoop();
    }
    void TearDown() override
    {
        // The attached probes are locals of the test body and no longer exist at this point. The
        // settings must let go of the pointer before the rest of the teardown runs.
        settings->AttachLightProbes(nullptr);
        // Leaves no manager pointer in the context for the tests that follow.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        LightingTest::TearDown();
    }
    LightmapSettings* settings = nullptr;
};

TEST_F(LightProbeSettingsTest, TheSettingsAnswerFromAttachedProbesAndTheLoopsSeeTheirFlags)
{
    // Taken once, before probes are attached. Its functions answer from the current state at each
    // call, so the flags change below without fetching it again.
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    EXPECT_EQ(nullptr, GetLightProbes());
    EXPECT_EQ(0, lighting.getLightProbeFlags());
    SphericalHarmonicsL2 sh;
    EXPECT_FALSE(settings->GetLightProbeSH(0, sh));

    LightProbes data = ProbeTestTwoCells();
    // Attaches by address, as the next check shows; later edits of data take effect without
    // attaching it again.
    settings->AttachLightProbes(&data);
    EXPECT_EQ(&data, GetLightProbes());
    EXPECT_EQ(5, GetLightProbeCount(*GetLightProbes()));
    EXPECT_EQ(kLightSetupProbeTetrahedra | kLightSetupLightProbes, lighting.getLightProbeFlags());

    ASSERT_TRUE(settings->GetLightProbeSH(2, sh));
    // Probe 2 was given 2 + 1 = 3.
    EXPECT_EQ(3.0f, sh.GetCoefficient(0, 0));
    // Five is the probe count and so the first index refused.
    EXPECT_FALSE(settings->GetLightProbeSH(5, sh));
    EXPECT_FALSE(settings->GetLightProbeSH(-1, sh));

    // The GI settings' indirect scale reaches the real-time term.
    float values[5 * 12] = {};
    values[12 * 3] = 1.0f;  // probe 3, red L0
    const LightProbeRealtimeOutput output = {values, 5};
    SetRealtimeProbeOutput(data, &output);
    settings->GetGISettings().m_IndirectOutputScale = 3.0f;
    // Starts in cell 1, where the point's fourth weight is -0.2, so the walk crosses back to cell
    // 0 and writes that into the hint.
    int32_t hint = 1;
    settings->InterpolateLightProbes(Vector3f(0.2f, 0.3f, 0.1f), hint, sh);
    EXPECT_EQ(0, hint);
    SphericalHarmonicsL2 realtime;
    // Probe 3 has weight 0.4 at this point, and the scale of 3 makes its real-time share 1.2. The
    // baked part stays at 2.7, so the scale doesn't touch it.
    realtime.AddWeightedL1(values + 36, 3.0f * 0.4f);
    EXPECT_NEAR(2.7f + realtime.GetCoefficient(0, 0), sh.GetCoefficient(0, 0), 1e-5f);

    // Without cells only the tetrahedra flag goes, as the baked values are still there.
    // Interpolation finds no cell and reports -1.
    data.tetrahedra.clear();
    EXPECT_EQ(kLightSetupLightProbes, lighting.getLightProbeFlags());
    settings->InterpolateLightProbes(Vector3f(0.2f, 0.3f, 0.1f), hint, sh);
    EXPECT_EQ(-1, hint);
    data.bakedSH.clear();
    // The five positions and the attached real-time output remain, but without baked SH they set
    // no flag.
    EXPECT_EQ(0, lighting.getLightProbeFlags());
}
