#pragma once
// Drawing through the OpenGL ES device on Mesa: a fixture that renders into
// an RGBA8 render texture, makes GLSL programs from test text, textures and
// buffers through the device's own operations, draws quads with DrawBuffers
// and reads the target back with ReadbackImage. Everything it made is
// released in TearDown.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Color.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"

// A GLSL program made the way the GPU program table makes it.
struct TestProgramGLES
{
    explicit TestProgramGLES(const std::string& text);
    ~TestProgramGLES();
    TestProgramGLES(const TestProgramGLES&) = delete;
    TestProgramGLES& operator=(const TestProgramGLES&) = delete;

    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = nullptr;
};

// The textured program: position (xy) through glstate_matrix_mvp, texture
// coordinate 0, fragment = texture(_MainTex) (GLSL ES 1.00, both levels).
extern const char* const kTexturedProgramText;

class DeviceDrawTest : public DeviceGLESTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An RGBA8 render texture of the size, made the active target and
    // cleared to the colour; culling and the depth test off.
    void RenderInto(int32_t width, int32_t height, const ColorRGBAf& clear);
    // The program (kept until TearDown) made current with no values.
    TestProgramGLES& UseProgram(const std::string& text);
    // A texture ID whose texture received the upload (UploadTexture2D), with
    // point sampling and clamping.
    TextureID Texture2D(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& data,
                        int32_t mipCount = 1);
    // Buffers kept until TearDown.
    VertexBuffer* Vertices(const std::vector<float>& values);
    IndexBuffer* Indices(const std::vector<uint16_t>& values);
    // Draws the textured quad from (x0, y0) to (x1, y1) in clip space with
    // the texture on unit 0 through the current program and states.
    void DrawQuad(TextureID texture, float x0 = -1.0f, float y0 = -1.0f, float x1 = 1.0f, float y1 = 1.0f);
    // The active target's pixels, RGBA8, bottom row first.
    std::vector<uint8_t> ReadBack();
    // Writes pixels of the target (bottom row first) as a PNG in the working
    // folder (beside the test's results); false when it could not.
    bool WritePNG(const std::vector<uint8_t>& pixels, const std::string& fileName);
    // The largest difference of any channel between two pixel arrays.
    static int32_t MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    std::vector<TestProgramGLES*> programs;
    std::vector<TextureID> textures;
    std::vector<GfxBuffer*> buffers;
    IndexBuffer* quadIndices = nullptr;
    RenderSurfaceHandle target;
    TextureID targetTexture = 0;
};
