/*
 * The tests draw through a Metal device and then read back the recorded command list, the frame
 * statistics and the constant buffer ring. SetUp prepares everything a plain draw needs, so that a
 * test changes just the one thing it is about. Commands are compared as text, and the counts cover
 * the whole frame so far, not the last draw alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "tests/GfxDeviceMetal/MetalDeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
const char kDrawMetalSource[] = "vertex float4 xlatMtlMain(float4 p [[attribute(0)]]) { return p; }";

// A device with a vertex and a fragment program, a 4-vertex stream of
// position and colour, and a pass on the back buffer.
class DrawMetalTest : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        MetalDeviceFixture::SetUp();
        GpuProgramSource source;
        source.data = kDrawMetalSource;
        // The terminating zero is not part of the source.
        source.size = uint32_t(sizeof(kDrawMetalSource) - 1);
        m_Vertex = TAVIX_NEW(GpuProgramMetal, kMemGfxDevice)(23, source);
        m_Fragment = TAVIX_NEW(GpuProgramMetal, kMemGfxDevice)(24, source);
        m_Parameters.AddConstantBuffer("Globals", 128);
        m_Parameters.AddMatrixParam(0, kMetalValueFloat, "glstate_matrix_mvp", 4, 4, 0);
        m_Parameters.MakeReady();
        ChannelLayoutKey layout{};
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
        m_Stream.buffer = m_Device->CreateVertexBuffer();
        // Three position floats fill bytes 0 to 11 and the colour bytes 12 to 15, which gives 16
        // bytes per vertex.
        m_Stream.stride = 16;
        // The buffer has room for 64 vertices, 1024 bytes in all; base vertices used by the tests
        // must stay below that unless a range is meant to fail.
        const std::vector<uint8_t> vertices(64 * 16, 0);
        m_Device->UpdateBuffer(m_Stream.buffer, kGfxBufferUsageStatic, 0, vertices.size(), vertices.data(), 0);
        m_Bindings.Bind(kShaderChannelVertex, 12);
        m_Bindings.Bind(kShaderChannelColor, 13);
        StartFrame();
        SetPrograms();
    }
    void TearDown() override
    {
        for (GpuProgramMetal* program : {m_Vertex, m_Fragment})
        {
            m_Device->DestroyGpuProgram(program);  // leaves the stages
            // When a destroyGpuProgram service is installed, freeing the program is left to it;
            // deleting it here as well could free it twice.
            if (Seam<GpuProgramServices>().destroyGpuProgram == nullptr)
                TAVIX_DELETE(program, kMemGfxDevice);
        }
        m_Device->DeleteBuffer(m_Stream.buffer);
        MetalDeviceFixture::TearDown();
    }
    void SetPrograms()
    {
        // Entry 0 has no program; the vertex program is entry 1 and the fragment program entry 2,
        // and the two arrays below follow the same order.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Vertex, m_Fragment};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &m_Parameters, &m_Parameters};
        m_Values.clear();
        // Empty default block, the matrix as a 64-byte entry, no textures.
        auto put = [this](int32_t v) { m_Values.insert(m_Values.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
        put(-1);
        put(-1);
        put(0);
        put(-1);
        // Both stages read the same value stream. It is kept in a member, so the bytes outlast
        // this call.
        const uint8_t* values[kShaderTypeCount] = {nullptr, m_Values.data(), m_Values.data()};
        m_Device->SetShadersThreadable(programs, parameters, values);
    }
    // The pointer value 1 is a marker for "use the fixture's declaration" and is never
    // dereferenced. It leaves nullptr free for a test that really wants to draw without a
    // declaration.
    void Draw(std::vector<DrawBuffersRange> ranges, const VertexChannelBindings* bindings = nullptr,
              VertexDeclaration* declaration = reinterpret_cast<VertexDeclaration*>(1))
    {
        m_Device->DrawBuffers(nullptr, &m_Stream, 1, ranges.data(), int32_t(ranges.size()),
                              declaration == reinterpret_cast<VertexDeclaration*>(1) ? m_Declaration : declaration,
                              bindings != nullptr ? *bindings : m_Bindings);
    }
    static DrawBuffersRange Range(int32_t topology, uint32_t vertexCount, int32_t baseVertex = 0)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.vertexCount = vertexCount;
        range.baseVertex = baseVertex;
        return range;
    }
    std::vector<std::string> Matching(const char* prefix) const
    {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        for (const std::string& line : FrameCommands())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    GpuProgramMetal* m_Vertex = nullptr;
    GpuProgramMetal* m_Fragment = nullptr;
    GpuProgramParameters m_Parameters;
    std::vector<uint8_t> m_Values;
    VertexDeclaration* m_Declaration = nullptr;
    VertexStreamSource m_Stream;
    VertexChannelBindings m_Bindings;
};
}

TEST_F(DrawMetalTest, AnInputTheMeshLacksReadsTheDefaultAttributeBuffer)
{
    // The extra channel goes into a copy: the mesh layout has only position and colour, so nothing
    // in the stream can feed the normal.
    VertexChannelBindings withNormal = m_Bindings;
    withNormal.Bind(kShaderChannelNormal, 14);
    Draw({Range(kPrimitiveTriangles, 3)}, &withNormal);
    const std::vector<std::string> bound = Matching("setVertexBuffer:");
    ASSERT_FALSE(bound.empty());
    EXPECT_EQ("setVertexBuffer:offset:atIndex: buffer 'DefaultAttributes' 0 5", bound.back());
    const std::vector<MetalCommand>& list = GetMetalBackendState().commandBuffer->commands();
    // The loop keeps the last pipeline set, which is the one the draw used.
    const MTLRenderPipelineState* pipeline = nullptr;
    for (const MetalCommand& command : list)
        if (command.kind == kMetalCmdSetRenderPipelineState)
            pipeline = command.Object<MTLRenderPipelineState>(0);
    ASSERT_NE(nullptr, pipeline);
    // With a constant step function every vertex reads the same element, so 16 bytes, one
    // four-float value, serve a mesh of any size.
    EXPECT_EQ(MTLVertexStepFunctionConstant, pipeline->descriptor()->vertexDescriptor->layout(5)->stepFunction);
    EXPECT_EQ(16u, m_Device->GetDefaultAttributeBuffer()->length());
    float ones[4];
    std::memcpy(ones, m_Device->GetDefaultAttributeBuffer()->contents(), 16);
    EXPECT_EQ(1.0f, ones[3]);
}

TEST_F(DrawMetalTest, RangesRebindStreamsOnlyForANewBaseVertexAndCountTheirDraws)
{
    // The stream offset is the base vertex times the stride: 4 * 16 = 64 and 8 * 16 = 128. The
    // second range has the same base vertex as the first, so only two bindings are expected for
    // three ranges.
    Draw({Range(kPrimitiveTriangles, 6, 4), Range(kPrimitiveTriangles, 3, 4), Range(kPrimitiveQuads, 8, 8)});
    const std::vector<std::string> expected = {
        "setVertexBuffer:offset:atIndex: buffer 64 1",
        "setVertexBuffer:offset:atIndex: buffer 128 1",
    };
    std::vector<std::string> streams;
    // Constant buffers are bound with the same command and have to be left out of the comparison.
    for (const std::string& line : Matching("setVertexBuffer:"))
        if (line.find("ConstBuffer") == std::string::npos)
            streams.push_back(line);
    EXPECT_EQ(expected, streams);
    const std::vector<std::string> draws = Matching("drawPrimitives:");
    ASSERT_EQ(3u, draws.size());
    // The vertex start is 0 although the base vertex is 8, because the base is already in the
    // stream's offset.
    EXPECT_EQ("drawPrimitives:vertexStart:vertexCount:instanceCount: 3 0 8 1", draws[2]);  // quads as triangles
    const GfxDrawStats& stats = m_Device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(3u, stats.drawCalls);
    // The three ranges came in one DrawBuffers call and so count as a single batch.
    EXPECT_EQ(1u, stats.batches);
    // Six vertices make 2 triangles, three make 1, and eight quad vertices make 2 quads, counted
    // as 4 triangles. The vertex total is 6 + 3 + 8 = 17.
    EXPECT_EQ(2u + 1u + 4u, stats.primitives);
    EXPECT_EQ(17u, stats.vertices);

    // Without a declaration nothing is encoded and nothing counted.
    const size_t before = FrameCommands().size();
    // The second nullptr replaces the marker default, so this draw really has no declaration.
    Draw({Range(kPrimitiveTriangles, 3)}, nullptr, nullptr);
    EXPECT_EQ(before, FrameCommands().size());
    EXPECT_EQ(3u, m_Device->GetFrameStats().GetDrawStats().drawCalls);
}

TEST_F(DrawMetalTest, RasterStateIsSentOnlyWhenItChanges)
{
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    const DeviceRasterState* state = m_Device->CreateRasterState(raster);
    m_Device->SetRasterState(state);
    Draw({Range(kPrimitiveTriangles, 3)});
    m_Device->SetRasterState(state);
    Draw({Range(kPrimitiveTriangles, 3)});
    // Two draws with the same state give one command of each sort, since the second finds nothing
    // to change.
    EXPECT_EQ((std::vector<std::string>{"setCullMode: 0"}), Matching("setCullMode:"));
    EXPECT_EQ((std::vector<std::string>{"setFrontFacingWinding: 0"}), Matching("setFrontFacingWinding:"));
    // A forced cull mode wins until it is set back.
    m_Device->SetForceCullMode(kCullFront);
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ("setCullMode: 1", Matching("setCullMode:").back());
    // Three draws, one of them with a different cull mode, share one pipeline: culling is encoder
    // state and needs no new one.
    EXPECT_EQ(1, CountCommands("setRenderPipelineState:"));
}

TEST_F(DrawMetalTest, TheViewMatrixResetsTheWorldAndTheMatricesReachTheRing)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    m_Device->SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetIdentity();
    m_Device->SetViewMatrix(view);
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity(), m_Device->GetWorldMatrix()));
    // Setting the view has just put the world back to identity, so the world is set again;
    // otherwise the translation would not reach the draw.
    m_Device->SetWorldMatrix(world);
    Matrix4x4f projection;
    projection.SetIdentity();
    m_Device->SetProjectionMatrix(projection);
    Draw({Range(kPrimitiveTriangles, 3)});
    // The block before the copy forward holds the vertex stage's MVP.
    ConstantBufferRing& ring = m_Device->GetConstantBuffers();
    const uint8_t* copy = ring.StageData(kShaderVertex);
    float mvp[16];
    std::memcpy(mvp, copy, 64);
    // View and projection are identity, so the product is the world matrix, and its translation
    // sits in elements 12 to 14.
    EXPECT_FLOAT_EQ(1.0f, mvp[12]);
    EXPECT_FLOAT_EQ(2.0f, mvp[13]);
    // Metal clips depth to 0..1 instead of -1..1, so z becomes half of z plus half of w: 0.5 * 3 +
    // 0.5 = 2.
    EXPECT_FLOAT_EQ(0.5f * 3.0f + 0.5f, mvp[14]);  // depth taken to 0..1
}

TEST_F(DrawMetalTest, TexturesBindByRegisteredIDWithTheirSampler)
{
    const uint8_t rgba[16] = {};
    const TextureID id = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(id, kTexDim2D, rgba, sizeof(rgba), 2, 2, 4, 1, 0, 0, 0);
    m_Device->SetTextureParams(id, kTexDim2D, 1, 1, 0, false, 0, 0.0f, 2);
    // Only the first entry may produce commands; the second uses 40 where the others have 0 and 1,
    // and the third names a texture ID that was never registered.
    const GfxTextureBinding bindings[] = {{0, 0, id}, {40, 0, id}, {1, 1, 9999}};
    m_Device->SetTextures(kShaderFragment, 3, bindings);
    // The same binding again must send nothing, which keeps the count at 1.
    m_Device->SetTextures(kShaderFragment, 1, bindings);
    EXPECT_EQ(1, CountCommands("setFragmentTexture:atIndex:"));
    EXPECT_EQ((std::vector<std::string>{"setFragmentSamplerState:atIndex: sampler 'Sampler_flt1_wrap1' 0"}),
              Matching("setFragmentSamplerState:"));
    // After invalidation the next draw binds again.
    m_Device->InvalidateState();
    // SetTextures is not called again: the draw itself has to restore the binding the device
    // remembers, which brings the total to two.
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(2, CountCommands("setFragmentTexture:atIndex:"));
    m_Device->DeleteTexture(id);
}

TEST_F(DrawMetalTest, ARefusedPipelineDrawsNothing)
{
    LogCapture log;
    // The refusal must be set up before the draw, because the channel bindings that help choose
    // the pipeline arrive only with that call.
    MetalInjectPipelineRefusal("Vertex attribute missing", "attribute 0");
    VertexChannelBindings other = m_Bindings;
    other.Bind(kShaderChannelTexCoord0, 15);
    Draw({Range(kPrimitiveTriangles, 3)}, &other);
    EXPECT_EQ(0, CountCommands("drawPrimitives:"));
    // A refused draw must not show up in the statistics either.
    EXPECT_EQ(0u, m_Device->GetFrameStats().GetDrawStats().drawCalls);
}

TEST_F(DrawMetalTest, RangesReadingOutsideTheirBuffersAreSkippedAndLoggedOnce)
{
    GfxBuffer* indices = m_Device->CreateIndexBuffer();
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    m_Device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, sizeof(quad), quad, 0);
    // Nine 16-bit indices need 18 bytes, but the index buffer holds 12.
    DrawBuffersRange tooMany = Range(kPrimitiveTriangles, 4);
    tooMany.indexCount = 9;
    // The six indices fit, but vertex 1000 starts at byte 16000 of a 1024-byte stream.
    DrawBuffersRange farBase = Range(kPrimitiveTriangles, 4, 1000);
    farBase.indexCount = 6;
    // Six indices fill the index buffer exactly and reach vertices 0 to 3, so this range is drawn
    // after the two bad ones are skipped.
    DrawBuffersRange fine = Range(kPrimitiveTriangles, 4);
    fine.indexCount = 6;
    fine.firstIndexByte = 0;
    LogCapture log;
    const DrawBuffersRange ranges[] = {tooMany, farBase, fine};
    // The same call is made twice, so each bad range fails twice yet is logged once, while the
    // good range gives two draws.
    for (int frame = 0; frame < 2; ++frame)
        m_Device->DrawBuffers(indices, &m_Stream, 1, ranges, 3, m_Declaration, m_Bindings);
    EXPECT_EQ(2u, log.Messages().size());  // the index buffer and the stream, once each
    EXPECT_EQ(2, CountCommands("drawIndexedPrimitives:"));
    EXPECT_EQ(2u, m_Device->GetFrameStats().GetDrawStats().drawCalls);
    m_Device->DeleteBuffer(indices);
}
