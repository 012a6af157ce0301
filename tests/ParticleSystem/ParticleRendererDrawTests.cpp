// Drawing from a hand-filled draw record on the recording device.
#include "tests/ParticleSystem/ParticleTestSupport.h"

#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/ParticleSystem/ParticleRendererDrawRecord.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
// Puts a recording device in place of the graphics device, so a test can fill a renderer's draw
// record by hand, call Draw, and read back the draws and the log lines.
class ParticleDrawTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        SetGfxDevice(&device);
        device.ClearLog();
    }
    void TearDown() override
    {
        // The device is a member and dies with the fixture, so the global pointer to it has to go
        // first.
        SetGfxDevice(nullptr);
        ParticleSystemTest::TearDown();
    }

    // The chunk the geometry jobs would have written.
    DynamicVBOChunkHandle TakeChunk(uint32_t stride, uint32_t vertices, uint32_t indices)
    {
        DynamicVBOChunkHandle chunk;
        DynamicVBO& vbo = device.GetDynamicVBO();
        EXPECT_TRUE(vbo.GetChunk(stride, vertices, indices, kPrimitiveTriangles, &chunk));
        vbo.ReleaseChunk(chunk, vertices, indices);
        // Drops whatever taking the chunk logged, so the log holds only what Draw adds.
        device.ClearLog();
        return chunk;
    }

    void Draw(ParticleSystemRenderer& renderer)
    {
        BatchInstance instance{};
        instance.renderer = &renderer;
        instance.nodeIndex = -1;
        BatchDrawDescriptor batch{&instance, 1, 0};
        VertexChannelBindings bindings;
        bindings.channelMask = 0x8F;
        renderer.RenderMultiple(batch, bindings);
    }

    size_t CountLog(const char* prefix) const
    {
        size_t count = 0;
        // rfind from position 0 can match only at the start of a line, so the prefix further in
        // doesn't count.
        for (const std::string& line : device.GetLog())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    RecordingGfxDevice device;
};
} // namespace

TEST_F(ParticleDrawTest, BillboardsDrawInChunksOf16384Particles)
{
    ParticleSystem* system = MakeSystem("Emitter");
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    ParticleRendererDrawRecord& record = renderer.GetDrawRecord();
    // 20000 particles at 4 vertices need 80000 vertices of 52 bytes, but the indices cover one
    // draw only, 6 x 16384 = 98304, because both draws read the same ones.
    record.chunk = TakeChunk(52, 80000, 98304);
    record.particleCount = 20000;
    ShaderPropertySheet& custom = renderer.GetOrCreateCustomProperties();
    custom.SetFloat(PropertyToID("_Fade"), false, 0.5f);
    Draw(renderer);
    const std::vector<RecordedDraw>& draws = device.GetDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(4u * 16384, draws[0].vertexCount);
    EXPECT_EQ(6u * 16384, draws[0].indexCount);
    EXPECT_EQ(0u, draws[0].firstVertex);
    // 20000 - 16384 = 3616 particles are left for the second draw.
    EXPECT_EQ(4u * 3616, draws[1].vertexCount);
    EXPECT_EQ(6u * 3616, draws[1].indexCount);
    // 4 x 16384 vertices of 52 bytes are 3407872 bytes, so the second draw starts at vertex 65536
    // while its indices start again at byte 0.
    EXPECT_EQ(3407872u / 52u, draws[1].firstVertex);
    EXPECT_EQ(0u, draws[1].firstIndexByte);
    // The renderer's own properties go to the device before its draws.
    const std::vector<std::string>& log = device.GetLog();
    // log.size() stands for not found, so a missing property line fails the comparison below.
    size_t properties = log.size(), firstDraw = log.size();
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (properties == log.size() && log[i].rfind("SetShaderParameters(", 0) == 0)
            properties = i;
        if (firstDraw == log.size() && log[i].rfind("DynamicVBO::DrawChunk", 0) == 0)
            firstDraw = i;
    }
    EXPECT_LT(properties, firstDraw);
}

TEST_F(ParticleDrawTest, MeshParticlesDrawEachChunkAfterOneWorldMatrix)
{
    ParticleSystem* system = MakeSystem("Emitter");
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    renderer.SetRenderMode(kParticleRenderMesh);
    ParticleRendererDrawRecord& record = renderer.GetDrawRecord();
    record.chunk = TakeChunk(36, 452, 900);
    record.particleCount = 15;
    record.meshCount = 1;
    record.vertexStride = 36;
    // 72 bytes at stride 36 skip 2 vertices, hence 452 vertices in the chunk for the 450 drawn.
    record.vertexByteOffset = 72;
    record.chunkCount = 2;
    // The entries are running totals of particles, vertices and indices: the second adds 5, 150
    // and 300 to the first.
    record.chunks[0] = {10, 300, 600};
    record.chunks[1] = {15, 450, 900};
    Draw(renderer);
    const std::vector<RecordedDraw>& draws = device.GetDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(2u, draws[0].firstVertex);
    EXPECT_EQ(300u, draws[0].vertexCount);
    EXPECT_EQ(600u, draws[0].indexCount);
    // 2 skipped vertices plus the first chunk's 300; the 600 indices before it take 2 bytes each,
    // 1200 in all.
    EXPECT_EQ(302u, draws[1].firstVertex);
    EXPECT_EQ(150u, draws[1].vertexCount);
    EXPECT_EQ(1200u, draws[1].firstIndexByte);
    EXPECT_EQ(300u, draws[1].indexCount);
    // Its world matrix, then the identity for the billboard pass.
    EXPECT_EQ(2u, CountLog("SetWorldMatrix("));
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutAChunkOfThisFrame)
{
    ParticleSystem* system = MakeSystem("Emitter");
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    renderer.GetDrawRecord().particleCount = 10; // the handle was never filled
    Draw(renderer);
    EXPECT_TRUE(device.GetDraws().empty());
    // The reverse case: a filled chunk with room for 10 particles, but a count of zero.
    renderer.GetDrawRecord().chunk = TakeChunk(52, 40, 60);
    renderer.GetDrawRecord().particleCount = 0;
    Draw(renderer);
    EXPECT_TRUE(device.GetDraws().empty());
}
