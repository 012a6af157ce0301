/*
 * Drives the device's immediate mode calls and compares the draws that the recording device keeps
 * with worked results. Vertices gather in the builder between ImmediateBegin and ImmediateEnd, go
 * out as one or more draws, and are read back from the recorded bytes. The parameterised cases run
 * on both vertex buffer paths, which are chosen through the process-wide capabilities, so a test
 * that changes these also holds a CapsRestorer. The later cases cover quads without native
 * support, default bindings, a failed reservation and the built-in shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/ImmediateModeBuilder.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"

namespace
{
typedef ImmediateModeBuilder::Vertex Vertex;

// The index is not checked against the draw, so callers assert the vertex count or draw count
// first.
Vertex VertexAt(const RecordedDraw& draw, uint32_t index)
{
    Vertex v;
    // The recorded vertices are addressed as raw bytes, so a copy avoids reading them through a
    // Vertex pointer that may be misaligned.
    std::memcpy(&v, draw.vertices.data() + size_t(index) * sizeof(Vertex), sizeof(Vertex));
    return v;
}

// Both builder paths: the dynamic VBO, or the builder's own vertex buffer.
class ImmediateModeTest : public testing::TestWithParam<bool>
{
protected:
    // Members are constructed before SetUp runs, so m_Restore has already saved the capabilities
    // that this line changes.
    void SetUp() override { GetGraphicsCaps().disableDynamicVBOForImmediate = GetParam(); }
    // Declared before the device, so it is destroyed after it and the device sees the test's
    // capabilities for its whole life.
    CapsRestorer m_Restore;
    RecordingGfxDevice m_Device;
};
}

TEST_P(ImmediateModeTest, AFullChunkIsDrawnAndAStripCarriesItsLastTwoVerticesOver)
{
    m_Device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    // Counting from 1 makes x the vertex's ordinal: index n of the first draw holds x = n + 1. 769
    // is one vertex more than a chunk of 768.
    for (int32_t i = 1; i <= 769; ++i)
        m_Device.ImmediateVertex(float(i), 0.0f, 0.0f);
    m_Device.ImmediateEnd();

    const std::vector<RecordedDraw>& draws = m_Device.GetDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].dynamicVBO, !GetParam());
    EXPECT_EQ(draws[0].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(draws[0].vertexCount, 768u);
    EXPECT_EQ(VertexAt(draws[0], 767).position.x, 768.0f);
    // The second strip starts with vertices 767 and 768, then 769.
    ASSERT_EQ(draws[1].vertexCount, 3u);
    // A strip forms each triangle with the two vertices before it. Without the carried pair,
    // vertex 769 would start a strip of one and the triangle 767, 768, 769 would be lost.
    EXPECT_EQ(VertexAt(draws[1], 0).position.x, 767.0f);
    EXPECT_EQ(VertexAt(draws[1], 1).position.x, 768.0f);
    EXPECT_EQ(VertexAt(draws[1], 2).position.x, 769.0f);
}

TEST_P(ImmediateModeTest, ARequiredChannelTheVertexLacksReadsADefaultStreamAfterIt)
{
    const VertexChannelLayout& layout = m_Device.GetImmediateModeBuilder().GetLayout();
    EXPECT_EQ(layout.GetID(), 1u);
    // Bits 0 to 6 are position, normal, colour and the four texture sets. Bit 7, the tangent, is
    // the one left out.
    EXPECT_EQ(layout.GetChannelMask(), 0x7Fu);

    // The builder's vertex has no tangent; a shader reading one gets the
    // device's normal/tangent default stream as stream 1.
    GetGraphicsCaps().alwaysPresentVertexChannels = 0x86;
    VertexChannelBindings bindings = ImmediateModeBuilder::MakeDefaultBindings(false);
    // The binding is what makes the draw ask for a tangent; the capability mask 0x86 (normal,
    // colour, tangent) only makes it a channel that must have data.
    bindings.Bind(kShaderChannelTangent, 3);
    m_Device.ImmediateBegin(kPrimitiveTriangles, &bindings);
    for (int32_t i = 0; i < 3; ++i)
        m_Device.ImmediateVertex(float(i), 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    ASSERT_EQ(m_Device.GetDraws().size(), 1u);
    if (!GetParam())
        return;  // the recording device's chunk draws keep no declaration
    const RecordedDraw& draw = m_Device.GetDraws()[0];
    const ChannelInfo& tangent = draw.layout.channels[kShaderChannelTangent];
    EXPECT_EQ(tangent.stream, 1);
    // The default stream holds the normal in its first four bytes and the tangent in the next
    // four, so the tangent starts at 4.
    EXPECT_EQ(tangent.offset, 4);
    EXPECT_EQ(tangent.format, kChannelFormatColor);
    EXPECT_EQ(tangent.dimension, 4);
    // Colour is in the required mask as well, but the vertex has one, so it keeps reading the
    // builder's stream 0.
    EXPECT_EQ(draw.layout.channels[kShaderChannelColor].stream, 0);
    ASSERT_EQ(draw.streams.size(), 2u);
    uint32_t stride = 0;
    // Kind 1 is the normal and tangent stream, requested for the three vertices of this draw.
    EXPECT_EQ(draw.streams[1].buffer, m_Device.GetDefaultVertexBuffer(1, 3, &stride));
}

TEST_P(ImmediateModeTest, OtherTopologiesRestartEmptyAndNothingIsDrawnWithoutPrimitives)
{
    m_Device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    // 770 is 768 + 2. The full chunk holds exactly 256 triangles, so a triangle list has nothing
    // to carry over.
    for (int32_t i = 0; i < 770; ++i)
        m_Device.ImmediateVertex(float(i), 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    ASSERT_EQ(m_Device.GetDraws().size(), 1u);  // the two vertices left form no triangle
    EXPECT_EQ(m_Device.GetDraws()[0].vertexCount, 768u);

    m_Device.ImmediateBegin(kPrimitiveLines, nullptr);
    // One vertex makes no line, so the count below stays at the single draw from the triangles.
    m_Device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    EXPECT_EQ(m_Device.GetDraws().size(), 1u);
}

TEST_P(ImmediateModeTest, VerticesCarryTheCurrentAttributesAndUnitFourIsIgnored)
{
    m_Device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    m_Device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    m_Device.ImmediateColor(0.5f, 0.25f, 0.125f, 1.0f);
    // Sets units 0 to 3 together. The next call then overrides unit 2 alone, so the order of the
    // two matters.
    m_Device.ImmediateTexCoordAll(1.0f, 2.0f, 3.0f);
    m_Device.ImmediateTexCoord(2, 7.0f, 8.0f, 9.0f);
    // Units run from 0 to 3. This call and the one with -1 use 5 in every component, so a stray
    // write would show in the values checked below.
    m_Device.ImmediateTexCoord(4, 5.0f, 5.0f, 5.0f);
    m_Device.ImmediateTexCoord(-1, 5.0f, 5.0f, 5.0f);
    // Each position call emits a vertex with the attributes current at that moment, so they have
    // to be set before this loop.
    for (int32_t i = 0; i < 3; ++i)
        m_Device.ImmediateVertex(float(i), 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    ASSERT_EQ(m_Device.GetDraws().size(), 1u);
    const Vertex v = VertexAt(m_Device.GetDraws()[0], 2);
    EXPECT_EQ(v.position.x, 2.0f);
    EXPECT_EQ(v.normal.y, 1.0f);
    EXPECT_EQ(v.color.g, 0.25f);
    EXPECT_EQ(v.texCoords[0].y, 2.0f);
    EXPECT_EQ(v.texCoords[2].x, 7.0f);
    // Unit 3 still has the z given to all units, so the call for unit 4 did not fall back to the
    // last valid one.
    EXPECT_EQ(v.texCoords[3].z, 3.0f);

    // A new primitive starts from the default vertex.
    m_Device.ImmediateBegin(kPrimitivePoints, nullptr);
    m_Device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    // Draws accumulate over Begin and End pairs, so the point is the second entry.
    const Vertex fresh = VertexAt(m_Device.GetDraws()[1], 0);
    // The default vertex is white with a zero normal and zero texture coordinates. The 0.5 red set
    // for the triangles is gone.
    EXPECT_EQ(fresh.color.r, 1.0f);
    EXPECT_EQ(fresh.color.a, 1.0f);
    EXPECT_EQ(fresh.normal.y, 0.0f);
    EXPECT_EQ(fresh.texCoords[2].x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(BuilderPaths, ImmediateModeTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "OwnVertexBuffer" : "DynamicVBO";
                         });

TEST(ImmediateMode, QuadsWithoutQuadSupportUseTheQuadIndexBuffer)
{
    CapsRestorer restore;
    // Selects the builder's own vertex buffer, the path whose recorded draw is checked for indices
    // here.
    GetGraphicsCaps().disableDynamicVBOForImmediate = true;
    GetGraphicsCaps().hasNativeQuad = false;
    RecordingGfxDevice device;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int32_t i = 0; i < 8; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.GetDraws().size(), 1u);
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(draw.topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.vertexCount, 8u);
    // Each quad becomes two triangles that end on its first corner: 1 2 0 and 2 3 0. The second
    // quad repeats the pattern with 4 added.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    // Two quads count as four primitives because the statistics see the triangles that were drawn.
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().primitives, 4u);

    GetGraphicsCaps().hasNativeQuad = true;
    // Empties the recorded draws too, so the native quad is again entry 0.
    device.ClearLog();
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.GetDraws().size(), 1u);
    EXPECT_EQ(device.GetDraws()[0].topology, kPrimitiveQuads);
    EXPECT_TRUE(device.GetDraws()[0].indices.empty());
}

TEST(ImmediateMode, DefaultBindingsFollowTheCapabilities)
{
    const VertexChannelBindings fixed = ImmediateModeBuilder::MakeDefaultBindings(false);
    EXPECT_EQ(fixed.GetChannel(0), kShaderChannelVertex);
    EXPECT_EQ(fixed.GetChannel(1), kShaderChannelColor);
    EXPECT_EQ(fixed.GetChannel(2), kShaderChannelNormal);
    EXPECT_EQ(fixed.GetChannel(7), kShaderChannelTexCoord3);
    const VertexChannelBindings generic = ImmediateModeBuilder::MakeDefaultBindings(true);
    // Generic slots are 12 plus the channel number: position 0 gives 12, colour 2 gives 14 and
    // texture set 3, channel 6, gives 18.
    EXPECT_EQ(generic.GetChannel(12), kShaderChannelVertex);
    EXPECT_EQ(generic.GetChannel(14), kShaderChannelColor);
    EXPECT_EQ(generic.GetChannel(18), kShaderChannelTexCoord3);
    // The low twelve bits are slots 0 to 11, which the generic bindings leave unused.
    EXPECT_EQ(generic.slotMask & 0xFFFu, 0u);
}

TEST(ImmediateMode, AFailedReservationDropsTheVerticesUntilTheNextBegin)
{
    RecordingGfxDevice device;
    device.SetFailDynamicVBOChunks(true);
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    device.ImmediateEnd();
    EXPECT_TRUE(device.GetDraws().empty());
    device.SetFailDynamicVBOChunks(false);
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    device.ImmediateEnd();
    // Exactly one draw: the three vertices dropped earlier are not kept and drawn late.
    EXPECT_EQ(device.GetDraws().size(), 1u);
}

TEST(ImmediateMode, BoxIsSixQuadFacesAroundTheCentre)
{
    RecordingGfxDevice device;
    device.ImmediateShape(0, ImmediateModeBuilder::MakeDefaultBindings(false), 1.0f, 2.0f, 3.0f, 0.5f);
    ASSERT_EQ(device.GetDraws().size(), 1u);
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(draw.topology, kPrimitiveQuads);
    // Six faces of four corners each.
    ASSERT_EQ(draw.vertexCount, 24u);
    const Vertex first = VertexAt(draw, 0);
    // The first corner is the centre plus 0.5 in x and minus 0.5 in y and z: (1.5, 1.5, 2.5).
    EXPECT_EQ(first.position.x, 1.5f);
    EXPECT_EQ(first.position.y, 1.5f);
    EXPECT_EQ(first.position.z, 2.5f);
    for (uint32_t i = 0; i < 24; ++i)
    {
        const Vertex v = VertexAt(draw, i);
        // Exact comparison works because the centre, the 0.5 offset and their sums are all exact
        // in binary floating point.
        EXPECT_EQ(std::fabs(v.position.x - 1.0f), 0.5f);
        EXPECT_EQ(std::fabs(v.position.y - 2.0f), 0.5f);
        EXPECT_EQ(std::fabs(v.position.z - 3.0f), 0.5f);
        EXPECT_EQ(v.normal.x, 0.0f);
    }
}

TEST(ImmediateMode, SphereIsADodecahedronOfOutwardTriangles)
{
    RecordingGfxDevice device;
    device.ImmediateShape(1, ImmediateModeBuilder::MakeDefaultBindings(false), 0.0f, 0.0f, 0.0f, 2.0f);
    ASSERT_EQ(device.GetDraws().size(), 1u);
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(draw.topology, kPrimitiveTriangles);
    // Twelve pentagons, each fanned into three triangles: 12 * 3 * 3 = 108 vertices.
    ASSERT_EQ(draw.vertexCount, 108u);
    // The top face comes first, fanned from its corner at angle 0.
    const Vertex first = VertexAt(draw, 0);
    // The size 2 is the inscribed radius, and 1.258408 scales it to the corners. The z below comes
    // to about 2.001, the height of the top face.
    EXPECT_NEAR(first.position.x, 2.0f * 1.258408f * 0.607f, 1e-5f);
    EXPECT_NEAR(first.position.z, 2.0f * 1.258408f * 0.795f, 1e-5f);
    for (uint32_t t = 0; t < 36; ++t)
    {
        const Vector3f a = VertexAt(draw, t * 3).position;
        const Vector3f b = VertexAt(draw, t * 3 + 1).position;
        const Vector3f c = VertexAt(draw, t * 3 + 2).position;
        // Corners on the circumscribed sphere; faces wound counter-clockwise
        // from outside, at the inscribed sphere's distance.
        EXPECT_NEAR(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 2.0f * 1.258408f, 0.005f) << t;
        const Vector3f u(b.x - a.x, b.y - a.y, b.z - a.z), w(c.x - a.x, c.y - a.y, c.z - a.z);
        const Vector3f n(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // The normal's dot product with a corner, over its length, is the signed distance of the
        // face from the centre. A triangle wound the other way would give about -2, so one check
        // covers winding and distance.
        EXPECT_NEAR((n.x * a.x + n.y * a.y + n.z * a.z) / length, 2.0f, 0.01f) << t;
    }
}

TEST(ImmediateMode, UnknownShapeIsLoggedAndDrawsNothing)
{
    GfxLogCapture log;
    RecordingGfxDevice device;
    // Shapes 0 and 1 are drawn in the tests above, so 2 is the first value past them.
    device.ImmediateShape(2, ImmediateModeBuilder::MakeDefaultBindings(false), 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
    EXPECT_TRUE(device.GetDraws().empty());
}
