/*
 * Runs Metal draws through a replay onto GLES and checks the resulting pixels, draw counts and log
 * text. A program's Metal source carries its GLSL twin in a comment block, and two tests cover
 * finding that block and the binding indices without drawing. The fixture starts the replay and
 * sets up programs, parameters and vertices; DrawScene then records a fixed scene between
 * StartFrame and CommitFrame, after which the drawable's bytes are read. Culling and depth are
 * tested by a helper that encodes one triangle straight on the Metal objects, without the device
 * layer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Platform/Metal/ReplayGLES/MetalGlslTwin.h"
#include "Runtime/Platform/Metal/ReplayGLES/ReplayGLES.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/GfxDeviceMetal/MetalDeviceTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// A coloured program: position and colour in, tinted by _Color.
const char kReplayColoredSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct xlatMtlShaderInput { float4 _glesVertex [[attribute(0)]]; float4 _glesColor [[attribute(1)]]; };\n"
    "struct xlatMtlShaderUniform { float4x4 glstate_matrix_mvp; float4 _Color; };\n"
    "vertex float4 xlatMtlMain(xlatMtlShaderInput i [[stage_in]]) { return i._glesVertex; }\n"
    "/*@glsl-twin Replay-Colored.shader.0.glsl\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform lowp vec4 _Color;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    xlv_COLOR = _glesColor * _Color;\n"
    "}\n"
    "#endif\n"
    "\n"
    "#ifdef FRAGMENT\n"
    "precision mediump float;\n"
    "varying lowp vec4 xlv_COLOR;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = xlv_COLOR;\n"
    "}\n"
    "#endif\n"
    "@*/\n";

// Without a twin block the replay has no GLSL to draw this function with.
const char kReplayTwinlessSource[] = "vertex float4 xlatMtlMain(float4 p [[attribute(0)]]) { return p; }";

// Three floats put the colour at byte 12 and make a vertex 16 bytes. The channel layout in SetUp
// and the hand-built vertex descriptor further down both rely on that offset.
struct ReplayTestVertex
{
    float x, y, z;
    uint8_t color[4];
};

// Two triangles in opposite corners: a red one at the top left, a green one
// at the bottom right (in clip space, y up).
const ReplayTestVertex kReplayTriangles[6] = {
    {-1, 1, 0, {255, 0, 0, 255}}, {0, 1, 0, {255, 0, 0, 255}}, {-1, 0, 0, {255, 0, 0, 255}},
    {1, -1, 0, {0, 255, 0, 255}}, {0, -1, 0, {0, 255, 0, 255}}, {1, 0, 0, {0, 255, 0, 255}},
};

// A Metal device drawing through the replay onto Mesa.
class ReplayGLESTest : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        MetalDeviceFixture::SetUp();
        // The property names are global and may already be set up. The flag makes TearDown clean
        // them up only if this fixture initialised them.
        if (!AreShaderPropertyNamesInitialized())
        {
            InitializeShaderPropertyNames();
            m_OwnNames = true;
        }
        ASSERT_TRUE(StartMetalReplayGLES());
        // The counts are global too, and tests compare them with exact numbers, so they start from
        // zero here.
        ResetMetalReplayStats();
        // Both stages use the same source, since its twin holds a VERTEX and a FRAGMENT section.
        m_Vertex = MakeProgram(23, kReplayColoredSource);
        m_Fragment = MakeProgram(24, kReplayColoredSource);
        // The offsets follow the uniform struct: the matrix fills bytes 0 to 63 (16 floats of 4
        // bytes), so _Color starts at 64 and ends at 79, well inside the 128-byte buffer.
        m_Parameters.AddConstantBuffer("Globals", 128);
        m_Parameters.AddMatrixParam(0, kMetalValueFloat, "glstate_matrix_mvp", 4, 4, 0);
        m_Parameters.AddVectorParam(64, kMetalValueFloat, 4, "_Color", 0);
        m_Parameters.MakeReady();
        ChannelLayoutKey layout{};
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
        m_Stream.buffer = m_Device->CreateVertexBuffer();
        m_Stream.stride = sizeof(ReplayTestVertex);
        m_Device->UpdateBuffer(m_Stream.buffer, kGfxBufferUsageStatic, 0, sizeof(kReplayTriangles), kReplayTriangles, 0);
        // Targets 12 and 13 stand for inputs 0 and 1, the attribute indices of _glesVertex and
        // _glesColor in the source.
        m_Bindings.Bind(kShaderChannelVertex, 12);
        m_Bindings.Bind(kShaderChannelColor, 13);
    }
    void TearDown() override
    {
        m_Blit.Reset();
        for (GpuProgramMetal* program : m_Programs)
        {
            m_Device->DestroyGpuProgram(program);
            // With no destroyGpuProgram service installed the program outlives the device call and
            // the fixture deletes it. With one installed, deleting here as well would free it
            // twice.
            if (Seam<GpuProgramServices>().destroyGpuProgram == nullptr)
                TAVIX_DELETE(program, kMemGfxDevice);
        }
        m_Device->DeleteBuffer(m_Stream.buffer);
        StopMetalReplayGLES();
        if (m_OwnNames)
            CleanupShaderPropertyNames();
        MetalDeviceFixture::TearDown();
    }
    // The fixture keeps the program in m_Programs and destroys it in TearDown, so callers must not
    // delete what they get. The source refers to the text by pointer; the callers pass literals,
    // which stay valid throughout.
    GpuProgramMetal* MakeProgram(int32_t type, const char* text)
    {
        GpuProgramSource source;
        source.data = text;
        source.size = uint32_t(std::strlen(text));
        m_Programs.push_back(TAVIX_NEW(GpuProgramMetal, kMemGfxDevice)(type, source));
        return m_Programs.back();
    }
    // The frame's two triangles, tinted by half red (so the constant buffer
    // is read), on a blue clear.
    void DrawScene(GpuProgramMetal* vertex)
    {
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        // With identity matrices the positions in kReplayTriangles are already clip coordinates.
        m_Device->SetWorldMatrix(Matrix4x4f::identity());
        m_Device->SetViewMatrix(Matrix4x4f::identity());
        m_Device->SetProjectionMatrix(Matrix4x4f::identity());
        // Slot 0 is unused; the vertex program goes in slot 1 and the fragment program in slot 2.
        // The parameter and value arrays follow the same order.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, m_Fragment};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &m_Parameters, &m_Parameters};
        // The parameter values form one packed byte stream: an empty list closed by -1, then
        // parameter index 0 (_Color) with its 16 bytes, closed by -1, then a texture count of 0.
        // That makes 4 + 4 + 16 + 4 + 4 = 32 bytes. The matrix is not in it, as it comes from the
        // transforms set above.
        std::vector<uint8_t> values;
        auto put = [&values](const void* bytes, size_t size) {
            values.insert(values.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
        };
        const int32_t end = -1, first = 0, noTextures = 0;
        const float tint[4] = {0.5f, 1.0f, 1.0f, 1.0f};
        put(&end, 4);
        put(&first, 4);
        put(tint, 16);
        put(&end, 4);
        put(&noTextures, 4);
        // The data pointers are taken after the last put, because an insert may reallocate the
        // vector and leave earlier pointers dangling.
        const uint8_t* stageValues[kShaderTypeCount] = {nullptr, values.data(), values.data()};
        m_Device->SetShadersThreadable(programs, parameters, stageValues);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 6;
        m_Device->DrawBuffers(nullptr, &m_Stream, 1, &range, 1, m_Declaration, m_Bindings);
    }
    // Returns a copy, so one frame's pixels can be compared with those of a later frame. Call it
    // after CommitFrame, when the draws have reached the texture.
    std::vector<uint8_t> DrawablePixels() const
    {
        const MTLTexture* texture = AsMetalSurface(m_DisplayColor)->texture;
        const uint8_t* bytes = texture->LevelBytes(0, 0);
        return std::vector<uint8_t>(bytes, bytes + texture->LevelByteCount(0));
    }
    // BGRA of the drawable's pixel (x, y), row 0 at the top.
    static std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // The drawable is 64 pixels wide with 4 bytes each: pixel (62, 30) starts at (30 * 64 +
        // 62) * 4 = 7928.
        const size_t at = size_t(y * 64 + x) * 4;
        return std::vector<uint8_t>(pixels.begin() + ptrdiff_t(at), pixels.begin() + ptrdiff_t(at + 4));
    }

    bool m_OwnNames = false;
    std::vector<GpuProgramMetal*> m_Programs;
    GpuProgramMetal* m_Vertex = nullptr;
    GpuProgramMetal* m_Fragment = nullptr;
    GpuProgramParameters m_Parameters;
    VertexDeclaration* m_Declaration = nullptr;
    VertexStreamSource m_Stream;
    VertexChannelBindings m_Bindings;
    MetalFinalBlitState m_Blit;
};
}

TEST(MetalGlslTwinTest, TheLastClosedBlockOfASourceIsItsTwin)
{
    struct Case
    {
        const char* source;
        bool found;
        const char* fileName;
        const char* text;
    };
    // The text starts after the file name's line and stops before the newline that precedes the
    // closing mark, so no trailing newline is expected. With two closed blocks the later one wins,
    // and a block that is never closed counts as absent.
    const Case cases[] = {
        {"kernel void f() {}\n/*@glsl-twin A.glsl\nvoid main() {}\n@*/\n", true, "A.glsl", "void main() {}"},
        {"/*@glsl-twin A.glsl\nfirst\n@*/\n/*@glsl-twin B.glsl\nline 1\nline 2\n@*/", true, "B.glsl", "line 1\nline 2"},
        {"/*@glsl-twin A.glsl\nnever closed\n", false, "", ""},
        {"vertex float4 xlatMtlMain() { return 0; }", false, "", ""},
    };
    for (const Case& c : cases)
    {
        MetalGlslTwin twin;
        EXPECT_EQ(c.found, FindMetalGlslTwin(c.source, twin)) << c.source;
        // The twin's fields are compared only after a successful search.
        if (c.found)
        {
            EXPECT_EQ(c.fileName, twin.fileName);
            EXPECT_EQ(c.text, twin.text);
        }
    }
    MetalGlslTwin blit;
    // The final blit is itself drawn through the replay, so its source needs a twin as well.
    ASSERT_TRUE(FindMetalGlslTwin(kMetalFinalBlitSource, blit));
    EXPECT_NE(std::string::npos, blit.text.find("uniform sampler2D source;"));
}

TEST(MetalGlslTwinTest, BindingIndicesAreFoundByWholeName)
{
    // The longer _glesVertex2 comes first on purpose: a plain prefix search for _glesVertex would
    // stop there and return 3 instead of 0. _glesColor has no space before its brackets, which
    // must not matter.
    const char source[] = "struct In { float4 _glesVertex2 [[attribute(3)]]; float4 _glesVertex [[attribute(0)]];\n"
                          "float4 _glesColor[[attribute(12)]]; };\n"
                          "fragment half4 f(texture2d<half> _MainTex [[texture(2)]]) {}";
    EXPECT_EQ(0, FindMetalBindingIndex(source, "_glesVertex", "attribute"));
    EXPECT_EQ(3, FindMetalBindingIndex(source, "_glesVertex2", "attribute"));
    EXPECT_EQ(12, FindMetalBindingIndex(source, "_glesColor", "attribute"));
    EXPECT_EQ(2, FindMetalBindingIndex(source, "_MainTex", "texture"));
    // The name exists but is bound as a texture, so asking for an attribute gives -1, just as for
    // an unknown name.
    EXPECT_EQ(-1, FindMetalBindingIndex(source, "_MainTex", "attribute"));
    EXPECT_EQ(-1, FindMetalBindingIndex(source, "_glesNormal", "attribute"));
}

TEST_F(ReplayGLESTest, DrawsLandInTheDrawableWhereMetalPutsThem)
{
    StartFrame();
    DrawScene(m_Vertex);
    CommitFrame();
    const std::vector<uint8_t> pixels = DrawablePixels();
    // Bytes are in BGRA order. Full red times the tint's 0.5 is 127.5, stored as 128; the tint's
    // green is 1, so the other triangle keeps 255.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 128, 255}), PixelAt(pixels, 1, 1));    // half red, top left
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), PixelAt(pixels, 62, 30));  // green, bottom right
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), PixelAt(pixels, 62, 1));   // the clear colour
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), PixelAt(pixels, 1, 30));
    // Both triangles go out in one call, and the clear is not counted as a draw.
    EXPECT_EQ(1, GetMetalReplayStats().draws);  // the scene and nothing else
    EXPECT_EQ(0, GetMetalReplayStats().refusedDraws);
}

TEST_F(ReplayGLESTest, AnOffscreenFrameBlittedEqualsTheFrameDrawnStraightIntoTheDrawable)
{
    StartFrame();
    DrawScene(m_Vertex);
    CommitFrame();
    const std::vector<uint8_t> direct = DrawablePixels();

    StartFrame();
    // The offscreen surface has the drawable's size, 64 x 32, so the blit maps pixel to pixel and
    // the images can be compared exactly. A blit that flipped the image would move the red corner
    // and fail.
    RenderSurfaceHandle color = MakeColorSurface(64, 32, 1);
    RenderSurfaceHandle depth = MakeDepthSurface(64, 32, 1, 2);
    m_Device->SetRenderTargets(Targets(color, depth));
    DrawScene(m_Vertex);
    const TextureID id = m_Device->CreateTextureID();
    MetalBlitToDisplaySurface(m_Blit, *m_Device, color.object, m_DisplayColor, m_DisplayDepth, id);
    CommitFrame();
    EXPECT_EQ(direct, DrawablePixels());
    EXPECT_EQ(0, GetMetalReplayStats().refusedDraws);
    // The ID is released only after the frame that uses it has been committed.
    m_Device->DeleteTexture(id);
}

TEST_F(ReplayGLESTest, ADrawOfAFunctionWithoutATwinIsRefusedAndReported)
{
    // Only the vertex function lacks a twin; the fragment program is the usual one. One missing
    // twin is enough to refuse the draw.
    GpuProgramMetal* twinless = MakeProgram(23, kReplayTwinlessSource);
    StartFrame();
    LogCapture log;
    DrawScene(twinless);
    CommitFrame();
    EXPECT_NE(std::string::npos, log.Stop().find("function 'xlatMtlMain' has no GLSL twin"));
    // A refused draw is counted apart and does not add to draws.
    EXPECT_EQ(1, GetMetalReplayStats().refusedDraws);
    EXPECT_EQ(0, GetMetalReplayStats().draws);
    // The clear still reached the drawable.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), PixelAt(DrawablePixels(), 1, 1));
}

namespace
{
// One triangle over the top-left corner of a 4 x 4 target, encoded by hand
// with the coloured program (white tint): Metal clockwise as seen on the
// target, at depth 0.5. With a clear depth, the pass has a depth target
// cleared to it and the draw tests less-than.
bool ReplayDrawsTopLeftTriangle(MTLCullMode cull, MTLWinding winding, double clearDepth = -1.0)
{
    MTLDevice* device = GetMetalSystemDefaultDevice();
    MetalRef<MTLLibrary> library;
    // Adopt takes over the reference that Metal's new... methods hand to the caller. Set is used
    // below where the local keeps its own reference as well.
    library.Adopt(device->newLibraryWithSource(kReplayColoredSource, sizeof(kReplayColoredSource) - 1, nullptr, nullptr));
    MetalRef<MTLFunction> function;
    function.Adopt(library->newFunctionWithName("xlatMtlMain"));
    // These records tell where the uniforms lie in the constant buffer: the matrix at its start,
    // _Color at byte 64, which is float 16 of the constants array. Both stages share this one
    // function object.
    MetalFunctionValue mvp;
    mvp.name = "glstate_matrix_mvp";
    mvp.count = 16;
    mvp.matrix = true;
    MetalFunctionValue tint;
    tint.name = "_Color";
    tint.offset = 64;
    tint.count = 4;
    function->arguments.values = {mvp, tint};

    MetalRef<MTLRenderPipelineDescriptor> pipelineDescriptor;
    pipelineDescriptor.Adopt(new MTLRenderPipelineDescriptor());
    pipelineDescriptor->vertexFunction.Set(function.Get());
    pipelineDescriptor->fragmentFunction.Set(function.Get());
    MetalRef<MTLVertexDescriptor> vertex;
    vertex.Adopt(new MTLVertexDescriptor());
    vertex->attribute(0)->format = MTLVertexFormatFloat3;
    // Buffer 1 holds the vertices, because buffer 0 is taken by the constants. The encoder calls
    // below must use the same indices.
    vertex->attribute(0)->bufferIndex = 1;
    vertex->attribute(1)->format = MTLVertexFormatUChar4Normalized;
    vertex->attribute(1)->offset = 12;
    vertex->attribute(1)->bufferIndex = 1;
    vertex->layout(1)->stride = sizeof(ReplayTestVertex);
    pipelineDescriptor->vertexDescriptor.Set(vertex.Get());
    MetalRef<MTLRenderPipelineColorAttachmentDescriptor> attachment;
    attachment.Adopt(new MTLRenderPipelineColorAttachmentDescriptor());
    attachment->pixelFormat = MTLPixelFormatRGBA8Unorm;
    pipelineDescriptor->colorAttachments[0].Set(attachment.Get());
    MetalRef<MTLRenderPipelineState> pipeline;
    pipeline.Adopt(device->newRenderPipelineStateWithDescriptor(pipelineDescriptor.Get(), nullptr));

    // The matrix is stored by columns. It is an identity except for element 14, which adds 0.5 to
    // z, so vertices with z = 0 end up at depth 0.5. The last four floats are the white tint.
    float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 1, 1, 1, 1, 1};
    MetalRef<MTLBuffer> constantBuffer, vertexBuffer;
    constantBuffer.Adopt(device->newBufferWithBytes(constants, sizeof(constants), 0));
    vertexBuffer.Adopt(device->newBufferWithBytes(kReplayTriangles, sizeof(kReplayTriangles), 0));
    MetalRef<MTLTextureDescriptor> textureDescriptor;
    textureDescriptor.Adopt(new MTLTextureDescriptor());
    // The pixel format is left at Metal's default, RGBA8Unorm, which matches the pipeline's
    // attachment. Red therefore reads back as 255, 0, 0, 255 here, not in BGRA order.
    textureDescriptor->width = textureDescriptor->height = 4;
    MetalRef<MTLTexture> target;
    target.Adopt(device->newTextureWithDescriptor(textureDescriptor.Get()));
    MetalRef<MTLRenderPassDescriptor> pass;
    pass.Adopt(new MTLRenderPassDescriptor());
    pass->colorAttachments[0].Adopt(new MTLRenderPassColorAttachmentDescriptor());
    pass->colorAttachments[0]->texture.Set(target.Get());
    // No clear colour is given, so Metal's default applies: opaque black, the value the uncovered
    // corner is checked for.
    pass->colorAttachments[0]->loadAction = MTLLoadActionClear;
    pass->colorAttachments[0]->storeAction = MTLStoreActionStore;
    MetalRef<MTLTexture> depth;
    MetalRef<MTLDepthStencilState> depthTest;
    // The negative default stands for no depth target, as valid clear depths run from 0 to 1.
    if (clearDepth >= 0.0)
    {
        // The descriptor is reused with a depth format. This must come after the colour target has
        // been created from it.
        textureDescriptor->pixelFormat = MTLPixelFormatDepth32Float;
        depth.Adopt(device->newTextureWithDescriptor(textureDescriptor.Get()));
        pass->depthAttachment.Adopt(new MTLRenderPassDepthAttachmentDescriptor());
        pass->depthAttachment->texture.Set(depth.Get());
        pass->depthAttachment->loadAction = MTLLoadActionClear;
        pass->depthAttachment->clearDepth = clearDepth;
        MetalRef<MTLDepthStencilDescriptor> less;
        less.Adopt(new MTLDepthStencilDescriptor());
        less->depthCompareFunction = MTLCompareFunctionLess;
        less->depthWriteEnabled = true;
        depthTest.Adopt(device->newDepthStencilStateWithDescriptor(less.Get()));
    }

    MetalRef<MTLCommandQueue> queue;
    queue.Adopt(device->newCommandQueue());
    // The command buffer and the encoder are not adopted: Metal's methods without new in their
    // name do not pass ownership to the caller.
    MTLCommandBuffer* buffer = queue->commandBuffer();
    MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass.Get());
    encoder->setRenderPipelineState(pipeline.Get());
    // Only the vertex stage gets the constants, since the twin applies the tint there and passes
    // the result on as a varying.
    encoder->setVertexBuffer(constantBuffer.Get(), 0, 0);
    encoder->setVertexBuffer(vertexBuffer.Get(), 0, 1);
    encoder->setCullMode(cull);
    encoder->setFrontFacingWinding(winding);
    if (depthTest)
        encoder->setDepthStencilState(depthTest.Get());
    // Draws the first three of the six vertices, the red triangle.
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3, 1);
    encoder->endEncoding();
    buffer->commit();
    // One covered and one uncovered corner are checked, so a target filled entirely with either
    // colour returns false. A culled or depth-rejected triangle leaves the first corner black.
    return MetalPixel(target.Get()) == std::vector<uint8_t>{255, 0, 0, 255} &&
           MetalPixel(target.Get(), 0, 3, 3) == std::vector<uint8_t>{0, 0, 0, 255};
}
}

TEST_F(ReplayGLESTest, CullingFollowsMetalsWindingOnTheTarget)
{
    struct Case
    {
        MTLCullMode cull;
        MTLWinding winding;
        bool drawn;
    };
    // The vertices run top left, top right, bottom left, which is clockwise. With clockwise as the
    // front winding the triangle faces front, so culling back keeps it and culling front drops it;
    // the other winding reverses both results.
    const Case cases[] = {
        {MTLCullModeNone, MTLWindingCounterClockwise, true},
        {MTLCullModeBack, MTLWindingClockwise, true},
        {MTLCullModeBack, MTLWindingCounterClockwise, false},
        {MTLCullModeFront, MTLWindingClockwise, false},
        {MTLCullModeFront, MTLWindingCounterClockwise, true},
    };
    for (const Case& c : cases)
    {
        ResetMetalReplayStats();
        EXPECT_EQ(c.drawn, ReplayDrawsTopLeftTriangle(c.cull, c.winding)) << c.cull << " " << c.winding;
        // A culled triangle still counts as a draw: it was submitted, and the culling happens
        // later during rasterisation.
        EXPECT_EQ(1, GetMetalReplayStats().draws);
    }
}

// Metal's depth runs 0 to 1: a triangle at 0.5 passes a less-than test
// against 0.6 and fails against 0.4.
TEST_F(ReplayGLESTest, DepthIsComparedInMetalsRange)
{
    // This case catches a missing range conversion. With GL's default mapping, clip z 0.5 becomes
    // 0.5 * 0.5 + 0.5 = 0.75, which would fail against 0.6.
    EXPECT_TRUE(ReplayDrawsTopLeftTriangle(MTLCullModeNone, MTLWindingClockwise, 0.6));
    EXPECT_FALSE(ReplayDrawsTopLeftTriangle(MTLCullModeNone, MTLWindingClockwise, 0.4));
}
