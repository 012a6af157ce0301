// Drawing through the OpenGL ES device on Mesa: the first pixels (a
// textured, alpha-blended quad read back), transforms and the built-in
// matrices, the current program, buffers and their writes, DrawBuffers'
// statistics, render-target switches and texture units.
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/ProcAddressGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The 2x2 texture of the first pixels: bottom row red (opaque) and green
// (half), top row white (clear) and yellow (quarter).
const std::vector<uint8_t> kQuadTexels = {255, 0, 0, 255, 0, 255, 0, 128, 255, 255, 255, 0, 255, 255, 0, 64};
const ColorRGBAf kBackground(0.0f, 0.0f, 1.0f, 1.0f);

GfxBlendState AlphaBlend()
{
    GfxBlendState blend;
    blend.srcBlend = 5;   // source alpha
    blend.dstBlend = 10;  // one minus source alpha
    return blend;
}

// What alpha blending of the texel over opaque blue gives (alpha: the
// source's, the alpha factors being one and zero).
std::vector<uint8_t> BlendedOverBlue(int32_t width, int32_t height)
{
    std::vector<uint8_t> expected(size_t(width) * size_t(height) * 4);
    const uint8_t blue[4] = {0, 0, 255, 255};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* texel = kQuadTexels.data() + ((y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)) * 4;
            uint8_t* pixel = expected.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const float alpha = texel[3] / 255.0f;
            for (int32_t c = 0; c < 3; ++c)
                pixel[c] = uint8_t(std::lround(texel[c] * alpha + blue[c] * (1.0f - alpha)));
            pixel[3] = texel[3];
        }
    return expected;
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.SetTranslate(Vector3f(x, y, 0.0f));
    return matrix;
}

// The pixel (x, y) of read-back pixels of a width-wide target.
const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
{
    return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
}

// GL entries the device never calls, straight from the driver.
void GetUniformfv(GLuint program, GLint location, GLfloat* values)
{
    reinterpret_cast<void (*)(GLuint, GLint, GLfloat*)>(GetGLProcAddress("glGetUniformfv"))(program, location, values);
}

Matrix4x4f Identity()
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    return matrix;
}
}

TEST_F(DeviceDrawTest, FirstPixelsATexturedAlphaBlendedQuadReadsBackWithinOneStep)
{
    RenderInto(8, 8, kBackground);
    device->SetViewMatrix(Identity());
    device->SetProjectionMatrix(Identity());
    device->SetBlendState(device->CreateBlendState(AlphaBlend()));
    UseProgram(kTexturedProgramText);
    DrawQuad(Texture2D(kTexFormatRGBA32, 2, 2, kQuadTexels));

    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_LE(MaxDifference(pixels, BlendedOverBlue(8, 8)), 1);
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(WritePNG(pixels, "first_pixels_level" + std::to_string(level) + ".png"));
}

TEST_F(DeviceDrawTest, SetViewMatrixMakesTheWorldIdentityForTheNextDraw)
{
    RenderInto(8, 8, kBackground);
    device->SetProjectionMatrix(Identity());
    UseProgram(kTexturedProgramText);
    const TextureID white = Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255});

    // The world moves the left half over to the right; the view resets it.
    device->SetWorldMatrix(Translation(1.0f, 0.0f));
    device->SetViewMatrix(Identity());
    EXPECT_EQ(std::memcmp(device->GetWorldMatrix().GetPtr(), Identity().GetPtr(), sizeof(Matrix4x4f)), 0);
    DrawQuad(white, -1.0f, -1.0f, 0.0f, 1.0f);
    std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 1, 4)[0], 255) << "left half drawn";
    EXPECT_EQ(Pixel(pixels, 8, 6, 4)[0], 0) << "right half left alone";

    // A world set after the view applies: the same quad lands on the right.
    device->Clear(kGfxClearColor, kBackground, 1.0f, 0);
    device->SetWorldMatrix(Translation(1.0f, 0.0f));
    DrawQuad(white, -1.0f, -1.0f, 0.0f, 1.0f);
    pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 1, 4)[0], 0);
    EXPECT_EQ(Pixel(pixels, 8, 6, 4)[0], 255);
}

TEST_F(DeviceDrawTest, WorldViewIsComputedOnceUntilWorldOrViewChanges)
{
    device->SetViewMatrix(Translation(0.0f, 2.0f));
    device->SetWorldMatrix(Translation(3.0f, 0.0f));
    const Matrix4x4f first = device->GetWorldViewMatrix();
    EXPECT_FLOAT_EQ(first.Get(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(first.Get(1, 3), 2.0f);
    // Changed behind the device's back: a second call does not recompute.
    device->GetBuiltinParamValues().SetMatrixParam(kShaderMatView, Translation(0.0f, 7.0f));
    EXPECT_FLOAT_EQ(device->GetWorldViewMatrix().Get(1, 3), 2.0f);
    // A new world does.
    device->SetWorldMatrix(Translation(3.0f, 0.0f));
    EXPECT_FLOAT_EQ(device->GetWorldViewMatrix().Get(1, 3), 7.0f);
}

TEST_F(DeviceDrawTest, BuiltinMatricesAreWrittenOnlyForDirtyBits)
{
    RenderInto(4, 4, kBackground);
    TestProgramGLES& program = UseProgram(kTexturedProgramText);
    const GLint mvp = Api().glGetUniformLocation(program.program->GetProgram(), "glstate_matrix_mvp");
    ASSERT_GE(mvp, 0);
    const TextureID white = Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255});
    device->SetProjectionMatrix(Identity());
    device->SetViewMatrix(Translation(0.5f, 0.0f));
    DrawQuad(white);
    GLfloat written[16] = {};
    GetUniformfv(program.program->GetProgram(), mvp, written);
    EXPECT_FLOAT_EQ(written[12], 0.5f) << "projection x view x world";

    // Nothing dirty: the uniform is not written again.
    Api().glUniformMatrix4fv(mvp, 1, GL_FALSE, Identity().GetPtr());
    DrawQuad(white);
    GetUniformfv(program.program->GetProgram(), mvp, written);
    EXPECT_FLOAT_EQ(written[12], 0.0f);
    // A projection change writes it.
    device->SetProjectionMatrix(Identity());
    DrawQuad(white);
    GetUniformfv(program.program->GetProgram(), mvp, written);
    EXPECT_FLOAT_EQ(written[12], 0.5f);
}

TEST_F(DeviceDrawTest, ANonGlslProgramClearsTheCurrentProgram)
{
    UseProgram(kTexturedProgramText);
    ASSERT_NE(device->GetCurrentProgram(), nullptr);
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));

    struct OtherProgram : GpuProgram
    {
        void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    } other;
    GpuProgram* stagePrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* stageParameters[kShaderTypeCount] = {};
    const uint8_t* stageValues[kShaderTypeCount] = {};
    GpuProgramParameters parameters;
    stagePrograms[kShaderVertex] = &other;
    stageParameters[kShaderVertex] = &parameters;
    device->SetShadersThreadable(stagePrograms, stageParameters, stageValues);
    EXPECT_EQ(device->GetCurrentProgram(), nullptr);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
}

TEST_F(DeviceDrawTest, ThreeRangesAreThreeDrawCallsInOneBatch)
{
    RenderInto(4, 4, kBackground);
    device->SetViewMatrix(Identity());
    device->SetProjectionMatrix(Identity());
    UseProgram(kTexturedProgramText);
    VertexBuffer* vertices = Vertices({-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1});
    IndexBuffer* indices = Indices({0, 1, 2, 0, 2, 3, 0, 1, 2});
    ChannelLayoutKey layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 8, kChannelFormatFloat, 2};
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 16;
    DrawBuffersRange ranges[3];
    ranges[0].indexCount = 6;
    ranges[0].vertexCount = 4;
    ranges[1].firstIndexByte = 6;
    ranges[1].indexCount = 3;
    ranges[1].vertexCount = 3;
    ranges[2].firstIndexByte = 12;
    ranges[2].indexCount = 3;
    ranges[2].vertexCount = 3;

    const GfxDrawStats before = device->GetFrameStats().GetDrawStats();
    device->DrawBuffers(indices, &stream, 1, ranges, 3, device->GetVertexDeclaration(layout),
                        *programs.back()->output.channelAssigns);
    const GfxDrawStats& after = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(after.drawCalls - before.drawCalls, 3u);
    EXPECT_EQ(after.batches - before.batches, 1u);
    EXPECT_EQ(after.primitives - before.primitives, 4u);
    EXPECT_EQ(after.vertices - before.vertices, 10u);
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));

    // Nothing without a declaration.
    device->DrawBuffers(indices, &stream, 1, ranges, 3, nullptr, *programs.back()->output.channelAssigns);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().drawCalls - before.drawCalls, 3u);
}

TEST_F(DeviceDrawTest, BeginBufferWriteWithSizeZeroWritesTheWholeBuffer)
{
    RenderInto(8, 8, kBackground);
    device->SetViewMatrix(Identity());
    device->SetProjectionMatrix(Identity());
    UseProgram(kTexturedProgramText);

    // A dynamic buffer of the full-screen quad's size, written whole through
    // the write mapping (or its staging copy) and drawn.
    const float quad[16] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    VertexBuffer* vertices = device->CreateVertexBuffer();
    buffers.push_back(vertices);
    device->UpdateBuffer(vertices, kGfxBufferUsageDynamic, 0, sizeof(quad), nullptr, 0);
    void* mapped = device->BeginBufferWrite(vertices, 0, 0);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, quad, sizeof(quad));
    device->EndBufferWrite(vertices, sizeof(quad));

    IndexBuffer* indices = Indices({0, 1, 2, 0, 2, 3});
    ChannelLayoutKey layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 8, kChannelFormatFloat, 2};
    GfxTextureBinding binding;
    binding.texture = Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255});
    device->SetTextures(kShaderFragment, 1, &binding);
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 16;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device->DrawBuffers(indices, &stream, 1, &range, 1, device->GetVertexDeclaration(layout),
                        *programs.back()->output.channelAssigns);
    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 0, 0)[0], 255);
    EXPECT_EQ(Pixel(pixels, 8, 7, 7)[0], 255);
}

TEST_F(DeviceDrawTest, WritesOutsideTheBufferAreRefusedAndLogged)
{
    VertexBuffer* vertices = Vertices(std::vector<float>(16, 0.0f));
    LogCapture log;
    EXPECT_EQ(device->BeginBufferWrite(vertices, 60, 8), nullptr);
    EXPECT_EQ(device->BeginBufferWrite(vertices, 65, 0), nullptr);
    EXPECT_EQ(int32_t(log.Messages().size()), 2);

    // Ending past what was begun keeps nothing.
    float* mapped = static_cast<float*>(device->BeginBufferWrite(vertices, 32, 16));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(device->BeginBufferWrite(vertices, 0, 0), nullptr) << "one write at a time";
    device->EndBufferWrite(vertices, 32);
    EXPECT_EQ(int32_t(log.Messages().size()), 4);
    device->EndBufferWrite(vertices, 0);
    EXPECT_EQ(int32_t(log.Messages().size()), 5) << "no write open";
}

TEST_F(DeviceDrawTest, AUsageChangeReleasesTheGLBufferAtAnUnchangedSize)
{
    VertexBuffer* vertices = Vertices(std::vector<float>(16, 0.0f));
    DrawBufferCommonGLES* buffer = GetDrawBufferGLES(vertices);
    ASSERT_NE(buffer->GetDataBuffer(), nullptr);
    const GLuint firstName = buffer->GetGLName();

    device->UpdateBuffer(vertices, kGfxBufferUsageStream, 0, 64, nullptr, 0);
    EXPECT_EQ(buffer->GetGLUsage(), 2);
    EXPECT_NE(buffer->GetGLName(), firstName);
    EXPECT_EQ(vertices->GetUsage(), kGfxBufferUsageStream);
}

TEST_F(DeviceDrawTest, TheSameTargetTwiceCountsNoChangeAndFlag0x10Rebinds)
{
    RenderInto(4, 4, kBackground);
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    const uint32_t before = device->GetFrameStats().GetDrawStats().renderTargetChanges;
    device->SetRenderTargets(setup);
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().renderTargetChanges, before);
    setup.flags = kRenderTargetForceRebind;
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().renderTargetChanges, before + 1);
}

TEST_F(DeviceDrawTest, DeletingATextureBoundToUnits0And3ClearsBoth)
{
    const TextureID texture = Texture2D(kTexFormatRGBA32, 1, 1, {1, 2, 3, 4});
    const GLuint name = GetTextureNameGLES(texture);
    ASSERT_NE(name, 0u);
    GfxTextureBinding bindings[2];
    bindings[0].texture = texture;
    bindings[1].texture = texture;
    bindings[1].textureUnit = 3;
    device->SetTextures(kShaderFragment, 2, bindings);
    EXPECT_EQ(State().units[0].texture, name);
    EXPECT_EQ(State().units[3].texture, name);

    device->DeleteTexture(texture);
    EXPECT_EQ(State().units[0].texture, 0u);
    EXPECT_EQ(State().units[3].texture, 0u);
    EXPECT_EQ(FindTextureRecordGLES(texture), nullptr);
    EXPECT_EQ(device->GetNativeTexturePointer(texture), 0);
    EXPECT_FALSE(reinterpret_cast<GLboolean (*)(GLuint)>(GetGLProcAddress("glIsTexture"))(name));
}

TEST_F(DeviceDrawTest, DynamicVBOChunksDrawQuadsAndIndexedTrianglesThroughTheDevice)
{
    RenderInto(8, 8, kBackground);
    device->SetViewMatrix(Identity());
    device->SetProjectionMatrix(Identity());
    UseProgram(kTexturedProgramText);
    GfxTextureBinding binding;
    binding.texture = Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255});
    device->SetTextures(kShaderFragment, 1, &binding);
    ChannelLayoutKey layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 8, kChannelFormatFloat, 2};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    const VertexChannelBindings& bindings = *programs.back()->output.channelAssigns;
    DynamicVBO& vbo = device->GetDynamicVBO();

    // The left half as one quad without indices (two triangles on GL).
    const float left[16] = {-1, -1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 1, 0, 0};
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 0, kPrimitiveQuads, &chunk));
    std::memcpy(chunk.vertexData, left, sizeof(left));
    vbo.ReleaseChunk(chunk, 4, 0);
    vbo.DrawChunk(chunk, bindings, layout.GetChannelMask(), declaration);

    // The top-right quarter as two indexed triangles, in a second chunk.
    const float quarter[16] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    DynamicVBOChunkHandle second;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, &second));
    std::memcpy(second.vertexData, quarter, sizeof(quarter));
    std::memcpy(second.indexData, indices, sizeof(indices));
    vbo.ReleaseChunk(second, 4, 6);
    vbo.DrawChunk(second, bindings, layout.GetChannelMask(), declaration);

    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 1, 1)[0], 255) << "left half";
    EXPECT_EQ(Pixel(pixels, 8, 3, 6)[0], 255) << "left half";
    EXPECT_EQ(Pixel(pixels, 8, 6, 6)[0], 255) << "top-right quarter";
    EXPECT_EQ(Pixel(pixels, 8, 6, 1)[0], 0) << "bottom-right quarter left alone";
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DeviceDrawTest, BuiltinMatricesInAUniformBlockAreWrittenIntoTheDevicesBufferCopy)
{
    if (level == 1)
        GTEST_SKIP() << "uniform blocks need ES 3";
    const std::string text = "#version 300 es\nprecision mediump float;\n"
                             "layout(std140) uniform PerDraw { mat4 glstate_matrix_mvp; };\n"
                             "#ifdef VERTEX\nin vec4 in_POSITION0;\nin vec4 in_TEXCOORD0;\nout vec2 uv;\n"
                             "void main() { uv = in_TEXCOORD0.xy; gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
                             "#endif\n#ifdef FRAGMENT\nin vec2 uv;\nout vec4 color;\nuniform sampler2D _MainTex;\n"
                             "void main() { color = texture(_MainTex, uv); }\n#endif\n";
    RenderInto(8, 8, kBackground);
    TestProgramGLES& program = UseProgram(text);
    ASSERT_EQ(program.output.parameters->GetConstantBuffers().size(), 1u);
    const GpuProgramParameters::ConstantBuffer& block = program.output.parameters->GetConstantBuffers()[0];
    const GpuProgramParameters::BuiltinMatrixParam& mvp =
        program.output.parameters->GetBuiltinMatrixParam(kShaderInstanceMatMVP);
    EXPECT_EQ(mvp.constantBufferKey, uint32_t(block.name) | uint32_t(block.size) << 16);
    // The shader layer announces the block; the program's values (none in
    // either block, no textures, no storage buffers) give it its slot.
    device->SetConstantBufferInfo(block.name, block.size);
    const int32_t noValues[4] = {-1, -1, 0, -1};
    GpuProgram* stagePrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* stageParameters[kShaderTypeCount] = {};
    const uint8_t* stageValues[kShaderTypeCount] = {};
    stagePrograms[kShaderVertex] = program.program;
    stageParameters[kShaderVertex] = program.output.parameters;
    stageValues[kShaderVertex] = reinterpret_cast<const uint8_t*>(noValues);
    device->SetShadersThreadable(stagePrograms, stageParameters, stageValues);

    // The world moves the left-half quad over to the right half.
    device->SetProjectionMatrix(Identity());
    device->SetViewMatrix(Identity());
    device->SetWorldMatrix(Translation(1.0f, 0.0f));
    DrawQuad(Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255}), -1.0f, -1.0f, 0.0f, 1.0f);
    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 1, 4)[0], 0);
    EXPECT_EQ(Pixel(pixels, 8, 6, 4)[0], 255);
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DeviceDrawTest, DynamicVBOChunksOfTwoStridesPackAtTheSecondStrideAndBothDraw)
{
    RenderInto(8, 8, kBackground);
    device->SetViewMatrix(Identity());
    device->SetProjectionMatrix(Identity());
    UseProgram(kTexturedProgramText);
    GfxTextureBinding binding;
    binding.texture = Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255});
    device->SetTextures(kShaderFragment, 1, &binding);
    const VertexChannelBindings& bindings = *programs.back()->output.channelAssigns;
    auto declare = [&](uint8_t positionDimension, uint8_t uvOffset)
    {
        ChannelLayoutKey layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, positionDimension};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, uvOffset, kChannelFormatFloat, 2};
        return device->GetVertexDeclaration(layout);
    };
    GenericDynamicVBO& vbo = static_cast<GenericDynamicVBO&>(device->GetDynamicVBO());

    // The bottom-left quarter as a quad of 20-byte vertices (x, y, z, u, v),
    // then the top-right quarter of 24-byte ones (x, y, z, w, u, v).
    const float bottomLeft[20] = {-1, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0};
    const float topRight[24] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0};
    DynamicVBOChunkHandle first, second;
    ASSERT_TRUE(vbo.GetChunk(20, 4, 0, kPrimitiveQuads, &first));
    std::memcpy(first.vertexData, bottomLeft, sizeof(bottomLeft));
    vbo.ReleaseChunk(first, 4, 0);
    ASSERT_TRUE(vbo.GetChunk(24, 4, 0, kPrimitiveQuads, &second));
    std::memcpy(second.vertexData, topRight, sizeof(topRight));
    vbo.ReleaseChunk(second, 4, 0);
    const GenericDynamicVBO::ChunkRecord* firstRecord = vbo.FindChunkRecord(first);
    const GenericDynamicVBO::ChunkRecord* secondRecord = vbo.FindChunkRecord(second);
    ASSERT_NE(nullptr, firstRecord);
    ASSERT_NE(nullptr, secondRecord);
    EXPECT_EQ(0u, secondRecord->vertexOffset % 24);
    if (vbo.GetUsageMode() == 2 && firstRecord->vertexBuffer == secondRecord->vertexBuffer)
    {
        EXPECT_EQ((firstRecord->vertexOffset + 80 + 23) / 24 * 24, secondRecord->vertexOffset);
    }
    vbo.DrawChunk(first, bindings, 0x09, declare(3, 12));
    vbo.DrawChunk(second, bindings, 0x09, declare(4, 16));

    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 1, 1)[0], 255) << "bottom-left quarter";
    EXPECT_EQ(Pixel(pixels, 8, 6, 6)[0], 255) << "top-right quarter";
    EXPECT_EQ(Pixel(pixels, 8, 6, 1)[0], 0) << "bottom-right quarter left alone";
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));

    // The frame ends: a handle kept from it is no longer valid.
    device->SetDynamicVBOFrameIndex(DynamicVBO::AdvanceFrame());
    EXPECT_FALSE(vbo.IsHandleValid(first));
}
