/*
 * Wraps each test in a device with its texture maps and supplies the steps of a textured draw:
 * target, program, texture, quad, readback. RenderInto comes first, because it sets the target and
 * the size that ReadBack and WritePNG rely on, and UseProgram must precede DrawQuad, which takes
 * its vertex bindings from the newest program. The helpers list the programs, textures and buffers
 * they make in the fixture, and TearDown releases them from those lists while the device still
 * exists.
 */
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

// One text carries both stages. The precision and varying lines stand outside the #ifdef blocks,
// so the vertex and fragment stages see the same declaration of uv.
const char* const kTexturedProgramText = "precision mediump float;\n"
                                         "varying vec2 uv;\n"
                                         "#ifdef VERTEX\n"
                                         "attribute vec4 _glesVertex;\n"
                                         "attribute vec4 _glesMultiTexCoord0;\n"
                                         "uniform mat4 glstate_matrix_mvp;\n"
                                         "void main() { uv = _glesMultiTexCoord0.xy; "
                                         "gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                         "#endif\n"
                                         "#ifdef FRAGMENT\n"
                                         "uniform sampler2D _MainTex;\n"
                                         "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n"
                                         "#endif\n";

TestProgramGLES::TestProgramGLES(const std::string& text)
{
    // The program's constructor receives this output, so the name is set beforehand. The output
    // must live as long as the program is used: UseProgram reads its parameters and DrawQuad its
    // channel assignments.
    output.shaderName = "Test/Draw";
    program = new GlslGpuProgramGLES(text.c_str(), uint32_t(text.size()), output);
}

TestProgramGLES::~TestProgramGLES() { delete program; }

void DeviceDrawTest::SetUp()
{
    // The maps exist before the device and are destroyed after it, so texture IDs can be resolved
    // for the device's whole life.
    CreateNativeTextureMaps();
    // A failed ASSERT in the base SetUp returns only from that function. Execution goes on here
    // with a null device, which is why the loop below tests it.
    DeviceGLESTest::SetUp();
    // The context outlives the devices: forget errors an earlier test's
    // device left (a surfaceless context's framebuffer 0 is incomplete).
    while (device != nullptr && Api().glGetError() != GL_NO_ERROR)
    {
    }
}

void DeviceDrawTest::TearDown()
{
    // Null when initialisation failed; then nothing was made and only the maps are left to remove.
    if (device != nullptr)
    {
        // No current program left behind before the programs go.
        GpuProgram* none[kShaderTypeCount] = {};
        // Null entries for every stage unbind the program that UseProgram made current.
        const GpuProgramParameters* noParameters[kShaderTypeCount] = {};
        const uint8_t* noValues[kShaderTypeCount] = {};
        device->SetShadersThreadable(none, noParameters, noValues);
        for (TestProgramGLES* program : programs)
            delete program;
        // The shared quad index buffer is in this list too, so it needs no release of its own.
        for (GfxBuffer* buffer : buffers)
            device->DeleteBuffer(buffer);
        for (TextureID texture : textures)
            device->DeleteTexture(texture);
        // Valid only when the test called RenderInto. The surface goes before the texture it
        // renders into.
        if (target.IsValid())
        {
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
    }
    DeviceGLESTest::TearDown();
    DestroyNativeTextureMaps();
}

void DeviceDrawTest::RenderInto(int32_t width, int32_t height, const ColorRGBAf& clear)
{
    targetWidth = width;
    targetHeight = height;
    // An earlier target is not released here; a test that calls this twice has to destroy the
    // first surface and texture itself.
    targetTexture = device->CreateTextureID();
    target = device->CreateRenderColorSurface(targetTexture, width, height, 1, 1, kTexDim2D, 0, 0);
    // On failure this leaves RenderInto only, not the test that called it.
    ASSERT_TRUE(target.IsValid());
    GfxRenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    // Clear acts on the current target, so it has to follow SetRenderTargets.
    device->Clear(kGfxClearColor, clear, 1.0f, 0);
    // Both windings drawn, no depth test: the quads are flat.
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthFunc = 0;
    depth.depthWrite = 0;
    device->SetDepthState(device->CreateDepthState(depth));
}

TestProgramGLES& DeviceDrawTest::UseProgram(const std::string& text)
{
    TestProgramGLES* program = new TestProgramGLES(text);
    // Listed before the check, so TearDown deletes the program even if it did not compile.
    programs.push_back(program);
    // EXPECT, not ASSERT: a fatal assertion can only return from a function without a result.
    EXPECT_TRUE(program->program->IsSupported());
    GpuProgram* stagePrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* stageParameters[kShaderTypeCount] = {};
    const uint8_t* stageValues[kShaderTypeCount] = {};
    // The vertex slot alone is filled, since the one GLSL program object holds both stages.
    stagePrograms[kShaderVertex] = program->program;
    stageParameters[kShaderVertex] = program->output.parameters;
    device->SetShadersThreadable(stagePrograms, stageParameters, stageValues);
    return *program;
}

TextureID DeviceDrawTest::Texture2D(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& data,
                                    int32_t mipCount)
{
    const TextureID texture = device->CreateTextureID();
    textures.push_back(texture);
    device->UploadTexture2D(texture, kTexDim2D, data.data(), data.size(), width, height, format, mipCount, 0, 0, 0);
    // The mipmap argument is true only for more than one level; a single-level texture is sampled
    // without mipmaps.
    device->SetTextureParams(texture, kTexDim2D, kTexFilterPoint, kTexWrapClamp, 1, mipCount > 1, 0, 0.0f, 0);
    return texture;
}

VertexBuffer* DeviceDrawTest::Vertices(const std::vector<float>& values)
{
    VertexBuffer* buffer = device->CreateVertexBuffer();
    buffers.push_back(buffer);
    device->UpdateBuffer(buffer, kGfxBufferUsageStatic, 0, values.size() * sizeof(float), values.data(), 0);
    return buffer;
}

IndexBuffer* DeviceDrawTest::Indices(const std::vector<uint16_t>& values)
{
    IndexBuffer* buffer = device->CreateIndexBuffer();
    buffers.push_back(buffer);
    device->UpdateBuffer(buffer, kGfxBufferUsageStatic, 0, values.size() * sizeof(uint16_t), values.data(), 0);
    return buffer;
}

void DeviceDrawTest::DrawQuad(TextureID texture, float x0, float y0, float x1, float y1)
{
    // Position xy, texture coordinate uv: 16 bytes a vertex.
    VertexBuffer* vertices = Vertices({x0, y0, 0.0f, 0.0f, x1, y0, 1.0f, 0.0f, x1, y1, 1.0f, 1.0f, x0, y1, 0.0f, 1.0f});
    // One index buffer serves every quad.
    if (quadIndices == nullptr)
        quadIndices = Indices({0, 1, 2, 0, 2, 3});
    ChannelLayoutKey layout;
    // Both channels read stream 0 as two floats: position at byte 0, texture coordinate at byte 8.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 8, kChannelFormatFloat, 2};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);

    GfxTextureBinding binding;
    binding.texture = texture;
    device->SetTextures(kShaderFragment, 1, &binding);

    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 16;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    // The newest program's assignments tie the channels to its attributes. Without a program the
    // pointer is null and the assertion below returns before drawing.
    const VertexChannelBindings* bindings = programs.empty() ? nullptr : programs.back()->output.channelAssigns;
    ASSERT_NE(bindings, nullptr);
    device->DrawBuffers(quadIndices, &stream, 1, &range, 1, declaration, *bindings);
}

std::vector<uint8_t> DeviceDrawTest::ReadBack()
{
    std::vector<uint8_t> pixels(size_t(targetWidth) * size_t(targetHeight) * 4, 0);
    // The image only describes the vector's memory, in rows of width x 4 bytes, so the readback
    // writes straight into pixels. If it fails, the test is marked failed and the returned bytes
    // are still zero.
    ImageReference image(targetWidth, targetHeight, targetWidth * 4, kTexFormatRGBA32, pixels.data());
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, targetWidth, targetHeight, 0, 0));
    return pixels;
}

bool DeviceDrawTest::WritePNG(const std::vector<uint8_t>& pixels, const std::string& fileName)
{
    ScreenshotImage image;
    image.width = targetWidth;
    image.height = targetHeight;
    image.rgba.resize(pixels.size());
    const size_t row = size_t(targetWidth) * 4;
    // Turns the rows over, since the pixels come bottom row first: with four rows, output row 0 is
    // input row 3. The pixels must have the target's size.
    for (int32_t y = 0; y < targetHeight; ++y)
        std::copy_n(pixels.data() + size_t(targetHeight - 1 - y) * row, row, image.rgba.data() + size_t(y) * row);
    // The store goes through the engine's file system.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    const bool written = WriteScreenshotPNG(image, fileName);
    if (ownFileSystem)
        DestroyFileSystem();
    return written;
}

int32_t DeviceDrawTest::MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int32_t difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference = std::max(difference, std::abs(int32_t(a[i]) - int32_t(b[i])));
    return difference;
}
