// Compute on the OpenGL ES device (Mesa at ES 3.1): compute buffers,
// programs and their resources, uniforms, random-write targets, dispatches,
// indirect draws and the memory barriers between them, counted on the GL
// calls the device makes. Under MESA_GLES_VERSION_OVERRIDE=3.0 (or 2.0) the
// device has no compute and only the last test runs.
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/ComputeProgramResources.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
const ColorRGBAf kComputeClear(0.0f, 0.0f, 0.0f, 0.0f);

// A full-screen triangle from the vertex index alone, in green.
const char* const kVertexIndexProgramText = "#version 300 es\n"
                                            "#ifdef VERTEX\n"
                                            "void main() { vec2 p = vec2(float(gl_VertexID & 1), "
                                            "float(gl_VertexID >> 1)) * 4.0 - 1.0; gl_Position = vec4(p, 0.0, 1.0); }\n"
                                            "#endif\n"
                                            "#ifdef FRAGMENT\n"
                                            "precision mediump float;\nout vec4 color;\n"
                                            "void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }\n"
                                            "#endif\n";

// Fills the image at binding 0 with red.
const char* const kFillImageKernel = "#version 310 es\n"
                                     "layout(local_size_x = 4, local_size_y = 4) in;\n"
                                     "layout(rgba8, binding = 0) writeonly uniform highp image2D _Result;\n"
                                     "void main() { imageStore(_Result, ivec2(gl_GlobalInvocationID.xy), "
                                     "vec4(1.0, 0.0, 0.0, 1.0)); }\n";

std::string KernelWithBody(const std::string& declarations, const std::string& body, int32_t localSize = 1)
{
    return "#version 310 es\nlayout(local_size_x = " + std::to_string(localSize) + ") in;\n" + declarations +
           "void main() { " + body + " }\n";
}

// The device never reads uniforms back; the test asks the driver itself.
void GetUniformFloats(GLuint program, GLint location, float* values)
{
    typedef void(GL_APIENTRY * GetUniformfv)(GLuint, GLint, GLfloat*);
    static const GetUniformfv get = reinterpret_cast<GetUniformfv>(dlsym(RTLD_DEFAULT, "glGetUniformfv"));
    ASSERT_NE(get, nullptr);
    get(program, location, values);
}

int32_t ComputeName(const char* text) { return InternShaderPropertyName(text); }

class ComputeTest : public DeviceDrawTest
{
protected:
    int32_t ChooseLevel() override { return GetComputeTestLevel(); }

    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        if (device != nullptr && !Api().GetCaps().hasComputeShaders)
            GTEST_SKIP() << "no compute at this GL level";
    }

    void TearDown() override
    {
        if (device != nullptr)
        {
            for (ComputeProgramHandle& kernel : kernels)
                device->DestroyComputeProgram(kernel);
            for (ComputeBufferID buffer : computeBuffers)
                device->DestroyComputeBuffer(buffer);
            for (RenderSurfaceHandle& surface : surfaces)
                device->DestroyRenderSurface(surface);
        }
        DeviceDrawTest::TearDown();
    }

    ComputeProgramHandle Kernel(const std::string& source)
    {
        ComputeProgramHandle kernel =
            device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source.data()), source.size());
        kernels.push_back(kernel);
        return kernel;
    }

    ComputeBufferID Buffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags = 0)
    {
        device->CreateComputeBuffer(id, count, stride, flags);
        computeBuffers.push_back(id);
        return id;
    }

    // A 4 x 4 render texture of the render-texture format.
    TextureID RenderTexture(int32_t format = 0)
    {
        const TextureID texture = device->CreateTextureID();
        textures.push_back(texture);
        surfaces.push_back(device->CreateRenderColorSurface(texture, 4, 4, 1, 1, kTexDim2D, format, 0));
        return texture;
    }

    // A dispatch of the kernel with its random-write targets.
    void Dispatch(ComputeProgramHandle kernel, std::vector<ComputeRandomWriteBinding> writes, uint32_t groups = 1)
    {
        ComputeResourceBindings bindings;
        bindings.randomWrites = writes.data();
        bindings.randomWriteCount = int32_t(writes.size());
        device->UpdateComputeResources(bindings);
        device->DispatchComputeProgram(kernel, groups, 1, 1);
    }

    static ComputeRandomWriteBinding ImageWrite(TextureID texture, int32_t unit)
    {
        ComputeRandomWriteBinding write;
        write.id = uint32_t(texture);
        write.unit = unit | kComputeImageUnitFlag;
        return write;
    }

    static ComputeRandomWriteBinding BufferWrite(ComputeBufferID buffer, int32_t binding,
                                                 int64_t counter = kNoComputeCounter)
    {
        ComputeRandomWriteBinding write;
        write.id = buffer;
        write.unit = binding;
        write.counter = counter;
        return write;
    }

    std::vector<uint32_t> ReadWords(ComputeBufferID buffer, size_t count)
    {
        std::vector<uint32_t> words(count, 0xDEADBEEFu);
        device->GetComputeBufferData(buffer, words.data(), count * 4);
        return words;
    }

    static std::vector<std::string> Barriers(const GLCallRecorderGLES& recorder)
    {
        return recorder.CallsStartingWith("glMemoryBarrier(");
    }

    std::vector<ComputeProgramHandle> kernels;
    std::vector<ComputeBufferID> computeBuffers;
    std::vector<RenderSurfaceHandle> surfaces;
};

using Calls = std::vector<std::string>;
}

TEST_F(ComputeTest, AWrittenTextureGetsOneFetchBarrierForTwoDrawsAndAnImageBarrierBeforeItIsWrittenAgain)
{
    RenderInto(4, 4, kComputeClear);
    const TextureID image = RenderTexture();
    ComputeProgramHandle kernel = Kernel(kFillImageKernel);
    ASSERT_NE(kernel, nullptr);
    device->SetViewMatrix(Matrix4x4f::identity());
    device->SetProjectionMatrix(Matrix4x4f::identity());
    UseProgram(kTexturedProgramText);

    GLCallRecorderGLES recorder(Api());
    Dispatch(kernel, {ImageWrite(image, 0)});
    EXPECT_EQ(Barriers(recorder), Calls{}) << "nothing wrote the image before";
    EXPECT_EQ(recorder.CallsStartingWith("glDispatchCompute(").size(), 1u);

    recorder.Clear();
    DrawQuad(image);
    DrawQuad(image);
    EXPECT_EQ(Barriers(recorder), Calls{"glMemoryBarrier(0x8)"});

    recorder.Clear();
    Dispatch(kernel, {ImageWrite(image, 0)});
    EXPECT_EQ(Barriers(recorder), Calls{"glMemoryBarrier(0x20)"}) << "the draws' reads before the new writes";
    recorder.Clear();
    DrawQuad(image);
    EXPECT_EQ(Barriers(recorder), Calls{"glMemoryBarrier(0x8)"});

    // What the kernel wrote is what the draws sampled.
    const std::vector<uint8_t> pixels = ReadBack();
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4)),
                  (std::vector<uint8_t>{255, 0, 0, 255}))
            << "pixel " << i / 4;
}

TEST_F(ComputeTest, AnIndirectDrawFromArgumentsAKernelWroteIssuesOneCommandBarrier)
{
    RenderInto(4, 4, kComputeClear);
    // Created without the indirect-arguments flag: the draw itself asks for
    // the barrier.
    const ComputeBufferID arguments = Buffer(21, 4, 4);
    ComputeProgramHandle kernel = Kernel(KernelWithBody("layout(std430, binding = 0) buffer Args { uint words[]; };\n",
                                                        "words[0] = 3u; words[1] = 1u; words[2] = 0u; words[3] = 0u;"));
    ASSERT_NE(kernel, nullptr);
    Dispatch(kernel, {BufferWrite(arguments, 0)});
    UseProgram(kVertexIndexProgramText);

    GLCallRecorderGLES recorder(Api());
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 0);
    EXPECT_EQ(Barriers(recorder), Calls{"glMemoryBarrier(0x40)"});
    ASSERT_EQ(recorder.CallsStartingWith("glDrawArraysIndirect(").size(), 1u);
    EXPECT_LT(recorder.Text().find("glMemoryBarrier(0x40)"), recorder.Text().find("glDrawArraysIndirect("));

    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)), (std::vector<uint8_t>{0, 255, 0, 255}))
        << "the kernel's three vertices were drawn";

    // Arguments that would run past the buffer draw nothing.
    recorder.Clear();
    LogCapture log;
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 4);
    EXPECT_EQ(recorder.CallsStartingWith("glDrawArraysIndirect(").size(), 0u);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(ComputeTest, ComputeBuffersStartZeroedAndAnIDKeepsItsFirstRecord)
{
    // A recycled GL buffer full of old data (the upload replaces the
    // buffer: a new one counts as in use).
    const std::vector<uint8_t> old(256, 0xAB);
    Buffer(5, 32, 4);
    device->SetComputeBufferData(5, old.data(), old.size());
    const GLuint oldName = device->FindComputeBuffer(5)->buffer->GetBuffer();
    device->DestroyComputeBuffer(5);
    for (int i = 0; i < 5; ++i)
        BufferManagerGLES::Get().AdvanceFrame();

    Buffer(7, 64, 4);
    ASSERT_NE(device->FindComputeBuffer(7), nullptr);
    EXPECT_EQ(device->FindComputeBuffer(7)->buffer->GetBuffer(), oldName) << "the pooled buffer came back";
    EXPECT_EQ(ReadWords(7, 64), std::vector<uint32_t>(64, 0u));

    device->CreateComputeBuffer(7, 8, 4, 0);
    EXPECT_EQ(device->FindComputeBuffer(7)->size, 256u);
    EXPECT_EQ(ReadWords(7, 64), std::vector<uint32_t>(64, 0u));

    // Past the buffer's end nothing is read.
    LogCapture log;
    EXPECT_EQ(ReadWords(7, 65), std::vector<uint32_t>(65, 0xDEADBEEFu));
    EXPECT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(device->FindComputeBuffer(8), nullptr);
    EXPECT_EQ(ReadWords(8, 1), std::vector<uint32_t>(1, 0xDEADBEEFu)) << "an unknown ID reads nothing";
}

// The contents go with a lost context; kept, the buffer's name would be
// handed out again and the buffer would read another object's data.
TEST_F(ComputeTest, ComputeBuffersReadZeroesAfterALostContext)
{
    const std::vector<uint32_t> before(16, 7u);
    Buffer(60, 16, 4);
    device->SetComputeBufferData(60, before.data(), before.size() * 4);
    ASSERT_EQ(ReadWords(60, 16), before);

    ASSERT_TRUE(ReplaceTestShellContextGLES());
    ASSERT_TRUE(device->HandleInvalidState());
    const std::vector<uint32_t> other(16, 0x55u);
    Buffer(61, 16, 4);  // the new context's first buffer names
    device->SetComputeBufferData(61, other.data(), other.size() * 4);

    EXPECT_EQ(ReadWords(60, 16), std::vector<uint32_t>(16, 0u));
    EXPECT_EQ(ReadWords(61, 16), other);
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ComputeTest, KernelsFillBuffersAndAnAppendCounterIsCopiedOut)
{
    const ComputeBufferID values = Buffer(30, 64, 4);
    ComputeProgramHandle doubling = Kernel(KernelWithBody("layout(std430, binding = 0) buffer Values { int v[]; };\n",
                                                          "v[gl_GlobalInvocationID.x] = int(gl_GlobalInvocationID.x) * 2;",
                                                          64));
    ASSERT_NE(doubling, nullptr);
    Dispatch(doubling, {BufferWrite(values, 0)});
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 64; ++i)
        expected.push_back(i * 2);
    EXPECT_EQ(ReadWords(values, 64), expected);

    // The counter's binding and offset come from the program.
    ComputeProgramHandle appending =
        Kernel(KernelWithBody("layout(std430, binding = 1) buffer Items { uint items[]; };\n"
                              "layout(binding = 2, offset = 8) uniform atomic_uint Items_counter;\n",
                              "uint i = atomicCounterIncrement(Items_counter); items[i] = i + 100u;", 10));
    ASSERT_NE(appending, nullptr);
    ComputeProgramResources resources;
    device->ResolveComputeProgramResources(appending, resources, false);
    ASSERT_EQ(resources.buffers.size(), 1u);
    EXPECT_EQ(resources.buffers[0].binding, 1);
    EXPECT_EQ(resources.buffers[0].counter, MakeComputeCounterInfo(2, 8));
    const ComputeBufferID items = Buffer(31, 16, 4);
    const ComputeBufferID counts = Buffer(32, 4, 4);
    Dispatch(appending, {BufferWrite(items, resources.buffers[0].binding, resources.buffers[0].counter)});
    device->CopyComputeBufferCount(items, counts, 8);
    EXPECT_EQ(ReadWords(counts, 4), (std::vector<uint32_t>{0, 0, 10, 0}));
    EXPECT_EQ(ReadWords(items, 1)[0] >= 100u, true);

    // A buffer never bound with a counter has no count to copy.
    device->CopyComputeBufferCount(values, counts, 0);
    EXPECT_EQ(ReadWords(counts, 1)[0], 0u);
}

TEST_F(ComputeTest, RandomWriteSlotsHoldATextureOrABufferUpToIndexSeven)
{
    const TextureID image = RenderTexture();
    const ComputeBufferID buffer = Buffer(40, 4, 4);
    for (int32_t index : {8, -1})
    {
        LogCapture log;
        device->SetRandomWriteTargetTexture(index, image);
        device->SetRandomWriteTargetBuffer(index, buffer);
        EXPECT_EQ(log.CountMessages("Random write target index out of bounds"), 2) << index;
        EXPECT_FALSE(device->HasRandomWriteTargets()) << index;
    }

    device->SetRandomWriteTargetTexture(3, image);
    device->SetRandomWriteTargetBuffer(3, buffer);
    EXPECT_TRUE(device->HasRandomWriteTargets());
    RenderInto(4, 4, kComputeClear);
    UseProgram(kVertexIndexProgramText);
    {
        GLCallRecorderGLES recorder(Api());
        device->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
        EXPECT_EQ(recorder.CallsStartingWith("glBindImageTexture(").size(), 0u) << "the buffer replaced the texture";
        char bind[64];
        std::snprintf(bind, sizeof(bind), "glBindBufferBase(0x90D2, 0x3, 0x%X)",
                      device->FindComputeBuffer(buffer)->buffer->GetBuffer());
        EXPECT_EQ(recorder.Count(bind), 1) << recorder.Text();
    }
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasRandomWriteTargets());
    GLCallRecorderGLES recorder(Api());
    device->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(recorder.CallsStartingWith("glBindBufferBase(0x90D2").size(), 0u);
}

TEST_F(ComputeTest, UniformsTakeTheirShapesSetterAndExactlyTheExpectedElements)
{
    ComputeProgramHandle kernel =
        Kernel(KernelWithBody("uniform mat4 _M;\nuniform mat2x3 _N;\nuniform uvec3 _U;\nuniform ivec2 _I;\n"
                              "layout(std430, binding = 0) buffer Out { float o[]; };\n",
                              "o[0] = _M[3][2] + _N[1][2] + float(_U.z) + float(_I.y);"));
    ASSERT_NE(kernel, nullptr);
    const GLuint program = GetComputeProgramNameGLES(kernel);
    ComputeProgramResources resources;
    device->ResolveComputeProgramResources(kernel, resources, false);

    struct Case
    {
        const char* name;
        int32_t type, columns, rows;
    };
    for (const Case& c : {Case{"_M", kComputeUniformFloat, 4, 4}, Case{"_U", kComputeUniformUInt, 3, 1},
                          Case{"_I", kComputeUniformInt, 2, 1}})
    {
        ComputeUniformParam param;
        for (const ComputeProgramResources::Uniform& uniform : resources.uniforms)
            if (uniform.name == ComputeName(c.name))
                param = uniform.param;
        ASSERT_GE(param.location, 0) << c.name << " resolved";
        EXPECT_EQ(param.type, c.type) << c.name;
        EXPECT_EQ(param.columns, c.columns) << c.name;
        EXPECT_EQ(param.rows, c.rows) << c.name;
        EXPECT_EQ(param.arraySize, 1) << c.name;

        // Element i holds i + 1, as a float or an integer.
        const int32_t expected = c.columns * c.rows;
        std::vector<uint32_t> data(size_t(expected) + 1);
        std::vector<float> values;
        for (size_t i = 0; i < data.size(); ++i)
        {
            const float value = float(i + 1);
            data[i] = uint32_t(i + 1);
            if (c.type == kComputeUniformFloat)
                std::memcpy(&data[i], &value, 4);
            values.push_back(value);
        }
        values.pop_back();
        {
            LogCapture log;
            device->SetComputeUniform(kernel, param, data.size() * 4, data.data());
            EXPECT_TRUE(log.Contains("ComputeShader: Trying to set uniform with " + std::to_string(expected + 1) +
                                     " elements whereas only " + std::to_string(expected) +
                                     " were expected. The excess data is being discarded."))
                << c.name;
        }
        std::vector<float> read(16, 0.0f);
        GetUniformFloats(program, param.location, read.data());
        read.resize(size_t(expected));
        EXPECT_EQ(read, values) << c.name;

        // One element short: nothing is set.
        std::vector<uint32_t> shorter(size_t(expected) - 1, 0u);
        LogCapture log;
        device->SetComputeUniform(kernel, param, shorter.size() * 4, shorter.data());
        EXPECT_TRUE(log.Contains("ComputeShader: Trying to set uniform with " + std::to_string(expected - 1) +
                                 " elements whereas " + std::to_string(expected) +
                                 " were expected. Could not set uniform."))
            << c.name;
        std::vector<float> after(16, 0.0f);
        GetUniformFloats(program, param.location, after.data());
        after.resize(size_t(expected));
        EXPECT_EQ(after, values) << c.name;
    }

    // A 2-column, 3-row matrix goes to its own setter.
    ComputeUniformParam shape;
    shape.location = Api().glGetUniformLocation(program, "_N");
    shape.columns = 2;
    shape.rows = 3;
    const float six[6] = {1, 2, 3, 4, 5, 6};
    device->SetComputeUniform(kernel, shape, sizeof(six), six);
    float read[6] = {};
    GetUniformFloats(program, shape.location, read);
    EXPECT_EQ(std::vector<float>(read, read + 6), std::vector<float>(six, six + 6));
}

TEST_F(ComputeTest, RefusedFormatsAndFailedProgramsBindAndDispatchNothing)
{
    const GraphicsCaps& caps = Api().GetCaps();
    int32_t refused = -1;
    // Formats 1 and 3 are depth formats, no colour surfaces.
    for (int32_t format = 4; format < kGraphicsCapsRenderTextureFormatCount && refused < 0; ++format)
        if (caps.SupportsRenderTextureFormat(format) && !caps.SupportsRandomWrite(format))
            refused = format;
    ASSERT_GE(refused, 0) << "a renderable format that is no image format";
    const TextureID image = RenderTexture(refused);
    {
        GLCallRecorderGLES recorder(Api());
        LogCapture log;
        device->BindImageTexture(image, 0);
        EXPECT_TRUE(log.Contains("Bad render texture format for random writes: Not supported as GL image unit "
                                 "format."));
        EXPECT_EQ(recorder.CallsStartingWith("glBindImageTexture(").size(), 0u);
        EXPECT_EQ(FindTextureRecordGLES(image)->lastWrite, 0u);
    }
    {
        // Textures that are no render texture, or have no record, bind nothing.
        GLCallRecorderGLES recorder(Api());
        device->BindImageTexture(Texture2D(kTexFormatRGBA32, 1, 1, {1, 2, 3, 4}), 0);
        device->BindImageTexture(device->CreateTextureID(), 0);
        EXPECT_EQ(recorder.CallsStartingWith("glBindImageTexture(").size(), 0u);
    }

    {
        LogCapture log;
        EXPECT_EQ(Kernel(KernelWithBody("", "this does not compile;")), nullptr);
    }
    // Compiles, but a kernel without a work-group size does not link.
    LogCapture log;
    ComputeProgramHandle unlinked = Kernel("#version 310 es\nvoid main() {}\n");
    ASSERT_NE(unlinked, nullptr);
    EXPECT_TRUE(log.Contains("ERROR: Unable to link compute shader!"));
    GLCallRecorderGLES recorder(Api());
    ComputeProgramResources resources;
    resources.uniforms.push_back(ComputeProgramResources::Uniform{1, ComputeUniformParam()});
    device->ResolveComputeProgramResources(unlinked, resources, false);
    device->DispatchComputeProgram(unlinked, 1, 1, 1);
    EXPECT_EQ(recorder.calls, Calls{}) << "no GL call for program 0";
    EXPECT_EQ(resources.uniforms.size(), 1u);
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ComputeTest, AnUploadOverAKernelsWritesWaitsForThemFirst)
{
    const TextureID image = RenderTexture();
    ComputeProgramHandle kernel = Kernel(kFillImageKernel);
    Dispatch(kernel, {ImageWrite(image, 0)});
    GLCallRecorderGLES recorder(Api());
    const uint8_t texel[4] = {1, 2, 3, 4};
    device->UploadTextureSubData2D(image, texel, sizeof(texel), 0, 0, 0, 1, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ(Barriers(recorder), Calls{"glMemoryBarrier(0x100)"});
    const std::string text = recorder.Text();
    EXPECT_LT(text.find("glMemoryBarrier(0x100)"), text.find("glTexSubImage2D("));
    recorder.Clear();
    device->UploadTextureSubData2D(image, texel, sizeof(texel), 0, 1, 1, 1, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ(Barriers(recorder), Calls{}) << "no shader wrote it since";
}

TEST_F(ComputeTest, AResolveThatKeepsItsListsFollowsTheNewProgram)
{
    ComputeProgramHandle first = Kernel(KernelWithBody(
        "uniform highp sampler2D _Tex;\n"
        "layout(std430, binding = 0) buffer Dropped { float d[]; };\n"
        "layout(std430, binding = 1) buffer Kept { float k[]; };\n",
        "d[0] = texture(_Tex, vec2(0.0)).x; k[0] = 1.0;"));
    ComputeProgramHandle second = Kernel(KernelWithBody(
        "uniform highp sampler2D _Other;\nuniform highp sampler2D _Tex;\n"
        "layout(std430, binding = 3) buffer Kept { float k[]; };\n",
        "k[0] = texture(_Other, vec2(0.0)).x + texture(_Tex, vec2(0.0)).x;"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ComputeProgramResources resources;
    device->ResolveComputeProgramResources(first, resources, false);
    ASSERT_EQ(resources.buffers.size(), 2u);
    ASSERT_EQ(resources.bufferParams.size(), 2u);
    ASSERT_EQ(resources.textures.size(), 1u);
    EXPECT_EQ(resources.textures[0].unit, 0);

    device->ResolveComputeProgramResources(second, resources, true);
    ASSERT_EQ(resources.buffers.size(), 1u) << "the buffer the program lost leaves";
    ASSERT_EQ(resources.bufferParams.size(), 1u);
    EXPECT_EQ(resources.buffers[0].name, ComputeName("Kept"));
    EXPECT_EQ(resources.buffers[0].binding, 3);
    EXPECT_EQ(resources.bufferParams[0].kind, 4);
    EXPECT_EQ(resources.bufferParams[0].value, 3);
    ASSERT_EQ(resources.textures.size(), 1u) << "a kept list gains nothing";
    EXPECT_EQ(resources.textures[0].name, ComputeName("_Tex"));
    const GLuint program = GetComputeProgramNameGLES(second);
    GLint otherUnit = -1;
    Api().glGetUniformiv(program, Api().glGetUniformLocation(program, "_Tex"), &otherUnit);
    EXPECT_EQ(resources.textures[0].unit, otherUnit);
    EXPECT_NE(otherUnit, 0) << "the second program puts _Tex on another unit";
}

// Runs at every level: without compute (ES 2.0, ES 3.0) nothing is made,
// kept, bound or issued.
class ComputeAbsentTest : public ComputeTest
{
protected:
    void SetUp() override { DeviceDrawTest::SetUp(); }
};

TEST_F(ComputeAbsentTest, WithoutComputeNothingIsMadeOrIssued)
{
    if (Api().GetCaps().hasComputeShaders)
        GTEST_SKIP() << "the device has compute (run under MESA_GLES_VERSION_OVERRIDE=3.0)";
    GLCallRecorderGLES recorder(Api());
    EXPECT_EQ(Kernel(kFillImageKernel), nullptr);
    ConstantBufferHandle constants[2] = {&recorder, &recorder};
    const uint32_t sizes[2] = {16, 32};
    device->CreateComputeConstantBuffers(2, sizes, constants);
    EXPECT_EQ(constants[0], nullptr);
    EXPECT_EQ(constants[1], nullptr);
    Buffer(50, 4, 4);
    EXPECT_EQ(device->FindComputeBuffer(50), nullptr);
    device->SetRandomWriteTargetTexture(0, 1);
    EXPECT_FALSE(device->HasRandomWriteTargets());
    ComputeProgramHandle none = nullptr;
    device->DispatchComputeProgram(none, 1, 1, 1);
    RenderInto(4, 4, kComputeClear);
    UseProgram(kTexturedProgramText);
    DrawQuad(RenderTexture());
    for (const char* call : {"glMemoryBarrier(", "glDispatchCompute(", "glBindImageTexture(", "glBindBufferBase("})
        EXPECT_EQ(recorder.CallsStartingWith(call).size(), 0u) << call;
}
