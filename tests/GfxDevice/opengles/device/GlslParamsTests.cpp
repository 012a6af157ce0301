// GLSL program parameters: read back from programs Mesa linked (and, for
// GL's reserved names, from a scripted uniform list), and written from
// parameter buffers through the uniform cache.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/GfxDevice/opengles/device/DeviceTestSupport.h"
#include "tests/GfxDevice/opengles/support/GLCallRecorderGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
int32_t Name(const char* text) { return InternShaderPropertyName(text); }

// Both stages are built from this one text, with the VERTEX and FRAGMENT macros choosing the body.
// The shared part goes first because a "#version" line must precede everything else in GLSL. Each
// body must end in a newline, or the "#endif" after it would not start its own line.
std::string Program(const std::string& shared, const std::string& vertex, const std::string& fragment)
{
    return shared + "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
}

// Keeps a program together with the output it was created from. The output points at this object's
// own usedNames and the destructor deletes the program, so an instance must stay where it was
// built and not be copied.
struct ProgramUnderTest
{
    explicit ProgramUnderTest(const std::string& text)
    {
        output.shaderName = "Test/Params";
        output.usedNames = &usedNames;
        // Comes after the two assignments because creation reads the output as well as filling it.
        program = new GlslGpuProgramGLES(text.c_str(), uint32_t(text.size()), output);
    }
    ~ProgramUnderTest() { delete program; }

    // Dereferences what creation left in the output, so the tests assert IsSupported() before they
    // come here.
    const GpuProgramParameters& Parameters() const { return *output.parameters; }
    // The value parameter of a name in its list: position, record and list.
    int32_t Position(const char* name, const GpuProgramParameters::ValueParameter** value = nullptr) const
    {
        int32_t list = -2;
        const GpuProgramParameters::ValueParameter* found = Parameters().FindValueParam(Name(name), &list);
        if (value != nullptr)
            *value = found;
        // The same -1 ends a value list in a parameter buffer, so a misspelt name written through
        // ValueBuffer::Int would cut the list short instead of raising an error.
        if (found == nullptr)
            return -1;
        // A negative list means the parameter lies outside any uniform block; otherwise it is the
        // index of the constant buffer holding it. Positions count from the start of the owning
        // list, so they mean nothing without knowing which list that is.
        const GpuProgramParameters::ValueParameterList& values =
            list < 0 ? Parameters().GetValueParams() : Parameters().GetConstantBuffers()[size_t(list)].values;
        return int32_t(found - values.data());
    }

    dynamic_array<int32_t> usedNames;
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = nullptr;
};

// A parameter buffer written by hand, in the layout GpuProgramParameters
// prepares.
struct ValueBuffer
{
    void Int(int32_t value) { Append(&value, sizeof(value)); }
    // Takes 16 bytes whatever the uniform's type: a single int such as _I is still written as four
    // floats, with zeros after the first.
    void Vector(float x, float y = 0.0f, float z = 0.0f, float w = 0.0f)
    {
        const float values[4] = {x, y, z, w};
        Append(values, sizeof(values));
    }
    // Bytes are packed end to end with no padding, so the order of the calls is the layout.
    // Growing the vector may move it, so data() should be taken once the buffer is complete.
    void Append(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The local pointer hides the member of the same name, hence the explicit this.
        this->bytes.insert(this->bytes.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> bytes;
};

// Reads back a vec4 array uniform as GL sees it: the three-element case of
// the shader texts below.
const char* const kArrayVertex = "attribute vec4 _glesVertex;\n"
                                 "uniform vec4 C[3];\n"
                                 "void main() { gl_Position = _glesVertex + C[int(_glesVertex.x)]; }\n";
const char* const kPlainFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
}

using GlslParamsTest = DeviceGLESTest;

TEST(GlslParamsAliases, LegacyNamesStandForBuiltinsAndTheDepthComparePrefixForItsTexture)
{
    // A null alias marks a name that must not be translated. Light indices 0, 2 and 3 have aliases
    // while index 4 does not, and an ordinary material name such as _Color gets none either.
    const struct
    {
        const char* name;
        const char* alias;
    } cases[] = {
        {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
        {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
        {"gl_ProjectionMatrix", "glstate_matrix_projection"},
        {"_glesLightSource[0].diffuse", "tavix_LightColor0"},
        {"_glesLightSource[2].spotDirection", "tavix_SpotDirection2"},
        {"_glesLightSource[3].atten", "tavix_LightAtten3"},
        {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
        {"hlslcc_zcmp_ShadowMap", "_ShadowMap"},
        {"gl_DepthRange.near", nullptr},
        {"_glesLightSource[4].diffuse", nullptr},
        {"_Color", nullptr},
    };
    for (const auto& c : cases)
    {
        const char* alias = GetBuiltinParamAliasGLES(c.name);
        if (c.alias == nullptr)
            EXPECT_EQ(alias, nullptr) << c.name;
        else
            EXPECT_STREQ(alias, c.alias) << c.name;
    }
}

namespace
{
// A uniform list GLSL ES cannot declare (its "gl_" names are reserved),
// answered by fake entry points.
struct ScriptedUniform
{
    const char* name;
    GLenum type;
    GLint location;
};
// A uniform's place in this table is the index GL would enumerate it by. The locations 3, 7, 5 and
// 9 differ from the indices 0 to 3, so code that confused the two would fail the test.
const ScriptedUniform kScriptedUniforms[] = {
    {"gl_ModelViewProjectionMatrix", GL_FLOAT_MAT4, 3},
    {"gl_DepthRange.near", GL_FLOAT, 7},
    {"_glesLightSource[0].diffuse", GL_FLOAT_VEC4, 5},
    {"hlslcc_zcmp_Shadow", GL_SAMPLER_2D_SHADOW, 9},
};
// Filled by ScriptedUniform1i as "location=value". It outlives a single test, so the test using it
// clears it first.
std::vector<std::string> s_ScriptedCalls;

// Reports four active uniforms and answers 0 to every other query, so the reader finds no uniform
// blocks or other resources to ask about.
void GL_APIENTRY ScriptedGetProgramiv(GLuint, GLenum name, GLint* value)
{
    *value = name == GL_ACTIVE_UNIFORMS ? GLint(sizeof(kScriptedUniforms) / sizeof(kScriptedUniforms[0])) : 0;
}

void GL_APIENTRY ScriptedGetActiveUniform(GLuint, GLuint index, GLsizei bufferSize, GLsizei* length, GLint* size,
                                          GLenum* type, GLchar* name)
{
    const ScriptedUniform& uniform = kScriptedUniforms[index];
    // Cuts the name to the caller's buffer and terminates it. The length is then measured on what
    // was written and leaves out the terminator, as GL does.
    std::snprintf(name, size_t(bufferSize), "%s", uniform.name);
    *length = GLsizei(std::strlen(name));
    *size = 1;
    *type = uniform.type;
}

// Matches the full name and gives -1 for an unknown one, like the real entry point.
GLint GL_APIENTRY ScriptedGetUniformLocation(GLuint, const GLchar* name)
{
    for (const ScriptedUniform& uniform : kScriptedUniforms)
        if (std::strcmp(uniform.name, name) == 0)
            return uniform.location;
    return -1;
}

void GL_APIENTRY ScriptedUniform1i(GLint location, GLint value)
{
    s_ScriptedCalls.push_back(std::to_string(location) + "=" + std::to_string(value));
}
}

TEST(GlslParamsAliases, AReadBackRecordsAliasesUnderTheirEngineNamesAndSkipsOtherGLNames)
{
    GraphicsCaps caps;
    // No context is needed here: the read back runs against the four replaced functions below.
    ApiGLES api(caps);
    api.glGetProgramiv = &ScriptedGetProgramiv;
    api.glGetActiveUniform = &ScriptedGetActiveUniform;
    api.glGetUniformLocation = &ScriptedGetUniformLocation;
    api.glUniform1i = &ScriptedUniform1i;
    s_ScriptedCalls.clear();

    GpuProgramParameters parameters;
    // The program name 1 is arbitrary, as the fakes ignore it. MakeReady() follows the fill and
    // comes before the getters are used.
    FillParamsFromProgramGLES(api, 1, parameters, nullptr);
    parameters.MakeReady();
    // The four uniforms part ways: the matrix becomes a builtin, the light colour a value, the
    // shadow sampler a texture, and the depth range is dropped. Outside blocks, index holds the GL
    // location, here 3.
    EXPECT_EQ(parameters.GetBuiltinMatrixParam(kShaderInstanceMatMVP).index, 3);
    ASSERT_EQ(parameters.GetValueParams().size(), 1u) << "gl_DepthRange.near is GL's own";
    EXPECT_EQ(parameters.GetValueParams()[0].name, Name("tavix_LightColor0"));
    EXPECT_EQ(parameters.GetValueParams()[0].index, 5);
    ASSERT_EQ(parameters.GetTextureParams().size(), 1u);
    EXPECT_EQ(parameters.GetTextureParams()[0].name, Name("_Shadow"));
    EXPECT_EQ(parameters.GetTextureParams()[0].dimension, kTexDim2D);
    // Location 9 receives unit 0, the first one, because it is the only sampler in the list.
    EXPECT_EQ(s_ScriptedCalls, (std::vector<std::string>{"9=0"})) << "the sampler is set to its unit";
}

TEST_F(GlslParamsTest, AnArrayIsRecordedAsItsBaseAndOneParameterPerElement)
{
    ProgramUnderTest test(Program("", kArrayVertex, kPlainFragment));
    ASSERT_TRUE(test.program->IsSupported());
    const GLuint program = test.program->GetProgram();
    const GpuProgramParameters::ValueParameter* value = nullptr;
    ASSERT_GE(test.Position("C", &value), 0);
    // Zero columns mark the entry for the whole array, which shares its location with the first
    // element; the elements themselves have four.
    EXPECT_EQ(value->columnCount, 0);
    EXPECT_EQ(value->index, Api().glGetUniformLocation(program, "C"));
    for (int element = 0; element < 3; ++element)
    {
        // The engine name has no brackets while GL's does: element 1 is recorded as "C1" but
        // looked up as "C[1]".
        const std::string name = "C" + std::to_string(element);
        ASSERT_GE(test.Position(name.c_str(), &value), 0) << name;
        EXPECT_EQ(value->columnCount, 4);
        EXPECT_EQ(value->index, Api().glGetUniformLocation(program, ("C[" + std::to_string(element) + "]").c_str()));
    }
    // One past the last element of C[3], so nothing may be recorded under it.
    EXPECT_EQ(test.Position("C3"), -1);
    EXPECT_TRUE(std::find(test.usedNames.begin(), test.usedNames.end(), Name("C1")) != test.usedNames.end());
}

TEST_F(GlslParamsTest, ArrayElementsOfAUniformBlockSitSixteenBytesApart)
{
    if (level == 1)
        GTEST_SKIP() << "uniform blocks need ES 3";
    // The version line has to open the text, which is why it is passed in the shared part.
    ProgramUnderTest test(Program("#version 300 es\nprecision mediump float;\n"
                                  "layout(std140) uniform Block { vec4 D[3]; };\n",
                                  "in vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0 + D[int(in_POSITION0.x)]; }\n",
                                  "out vec4 color;\nvoid main() { color = vec4(1.0); }\n"));
    ASSERT_TRUE(test.program->IsSupported());
    ASSERT_EQ(test.Parameters().GetConstantBuffers().size(), 1u);
    const GpuProgramParameters::ConstantBuffer& block = test.Parameters().GetConstantBuffers()[0];
    EXPECT_EQ(block.name, Name("Block"));
    // std140 gives each array element 16 bytes, so three vec4 take 3 * 16 = 48.
    EXPECT_EQ(block.size, 48);
    EXPECT_EQ(block.bindPoint, 0);
    const GpuProgramParameters::ValueParameter* value = nullptr;
    ASSERT_GE(test.Position("D", &value), 0);
    EXPECT_EQ(value->columnCount, 0);
    // Inside a block, index is a byte offset and not a location: D starts at 0 and its elements
    // lie at 0, 16 and 32.
    EXPECT_EQ(value->index, 0);
    for (int element = 0; element < 3; ++element)
    {
        ASSERT_GE(test.Position(("D" + std::to_string(element)).c_str(), &value), 0);
        EXPECT_EQ(value->index, 16 * element);
    }
    EXPECT_GE(device->GetConstantBuffers().Find(Name("Block"), -1, 48), 0) << "announced to the device";
}

TEST_F(GlslParamsTest, ArraysOfAHundredOrMoreAreCutTo99Elements)
{
    // Must exist before the program is built, since the message is logged during creation.
    LogCapture log;
    ProgramUnderTest test(Program("", "attribute vec4 _glesVertex;\nuniform vec4 Big[120];\n"
                                      "void main() { gl_Position = _glesVertex + Big[int(_glesVertex.x)]; }\n",
                                  kPlainFragment));
    ASSERT_TRUE(test.program->IsSupported());
    EXPECT_TRUE(log.Contains("GLSL: array sizes larger than 99 not supported"));
    // Ninety-nine elements are numbered 0 to 98. With the entry for the array itself that makes
    // the 100 parameters expected below.
    EXPECT_GE(test.Position("Big98"), 0);
    EXPECT_EQ(test.Position("Big99"), -1);
    EXPECT_EQ(test.Parameters().GetValueParams().size(), 100u);
}

TEST_F(GlslParamsTest, SamplersGetConsecutiveUnitsAndTheDepthComparePrefixIsDropped)
{
    ProgramUnderTest test(Program("precision mediump float;\nuniform sampler2D _MainTex;\nuniform sampler2D hlslcc_zcmp_Shadow;\n"
                                  "uniform samplerCube _Sky;\n",
                                  "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n",
                                  "void main() { gl_FragColor = texture2D(_MainTex, vec2(0.0)) + "
                                  "texture2D(hlslcc_zcmp_Shadow, vec2(0.0)) + textureCube(_Sky, vec3(1.0)); }\n"));
    ASSERT_TRUE(test.program->IsSupported());
    const auto& textures = test.Parameters().GetTextureParams();
    ASSERT_EQ(textures.size(), 3u);
    const GLuint program = test.program->GetProgram();
    for (size_t i = 0; i < textures.size(); ++i)
    {
        EXPECT_EQ(textures[i].index, int32_t(i));
        EXPECT_EQ(textures[i].samplerIndex, -1);
        // The linker may list the samplers in any order, so each entry is identified by its name
        // and its unit compared with its position in the list. GL still knows the shadow sampler
        // by its prefixed name.
        const char* glName = textures[i].name == Name("_MainTex") ? "_MainTex"
                             : textures[i].name == Name("_Shadow") ? "hlslcc_zcmp_Shadow"
                                                                   : "_Sky";
        // Starts at -1 so that a query that writes nothing cannot pass for unit 0.
        GLint unit = -1;
        Api().glGetUniformiv(program, Api().glGetUniformLocation(program, glName), &unit);
        EXPECT_EQ(unit, int32_t(i)) << glName;
        EXPECT_EQ(textures[i].dimension, std::strcmp(glName, "_Sky") == 0 ? kTexDimCube : kTexDim2D);
    }
}

TEST_F(GlslParamsTest, AnUnchangedVectorIsSentOnceAndIntegersAreTruncated)
{
    ProgramUnderTest test(Program("precision mediump float;\nuniform vec4 _V;\nuniform int _I;\nuniform ivec2 _J;\n",
                                  "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex * _V; }\n",
                                  "void main() { gl_FragColor = vec4(float(_I) + float(_J.x + _J.y)); }\n"));
    ASSERT_TRUE(test.program->IsSupported());
    // The layout is a run of pairs, each a parameter position and 16 bytes of value, closed by -1;
    // then a texture count with its bindings; then a buffer list, again closed by -1.
    ValueBuffer buffer;
    buffer.Int(test.Position("_V"));
    buffer.Vector(1.0f, 2.0f, 3.0f, 4.0f);
    buffer.Int(test.Position("_I"));
    buffer.Vector(2.7f);
    buffer.Int(test.Position("_J"));
    // Truncation goes towards zero, so -2.7 becomes -2 and not -3, while 1e20 is beyond the int
    // range and is held at 2147483647.
    buffer.Vector(-2.7f, 1e20f);
    buffer.Int(-1);
    buffer.Int(0);   // no textures
    buffer.Int(-1);  // no buffers

    // Created after the program, so uniform calls made while linking are not counted.
    GLCallRecorderGLES recorder(Api());
    test.program->ApplyGpuProgram(test.Parameters(), buffer.bytes.data());
    // Repeats the same bytes: the cache must recognise the values and send nothing, leaving one
    // call per uniform in total.
    test.program->ApplyGpuProgram(test.Parameters(), buffer.bytes.data());
    EXPECT_EQ(recorder.CallsStartingWith("glUniform4fv(").size(), 1u);
    EXPECT_EQ(recorder.CallsStartingWith("glUniform1iv(").size(), 1u);
    const GLuint program = test.program->GetProgram();
    GLint integers[2] = {};
    Api().glGetUniformiv(program, Api().glGetUniformLocation(program, "_I"), integers);
    EXPECT_EQ(integers[0], 2);
    Api().glGetUniformiv(program, Api().glGetUniformLocation(program, "_J"), integers);
    EXPECT_EQ(integers[0], -2);
    EXPECT_EQ(integers[1], 2147483647) << "a value no integer holds saturates";
}

TEST_F(GlslParamsTest, TheUniformCacheWritesNothingForALocationOutsideIt)
{
    ProgramUnderTest test(Program("precision mediump float;\nuniform vec4 _V;\n",
                                  "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex * _V; }\n",
                                  "void main() { gl_FragColor = _V; }\n"));
    ASSERT_TRUE(test.program->IsSupported());
    UniformCacheGLES& cache = test.program->GetUniformCache();
    // Makes sure the cache has entries, so the locations tried below are refused for being out of
    // range and not because the cache is empty.
    ASSERT_GT(cache.GetCount(), 0);
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    GLCallRecorderGLES recorder(Api());
    // Three ways of being outside: -1, which GL returns for an unknown uniform; the count itself,
    // one past the last entry; and a location so large that multiplying it by a vec4's 16 bytes
    // overflows 32 bits.
    cache.Set4(false, -1, values);
    cache.Set4(false, cache.GetCount(), values);
    cache.Set1(true, 1 << 30, values);
    EXPECT_TRUE(recorder.calls.empty()) << recorder.Text();
}

namespace
{
// A device that keeps the texture bindings handed to it.
class TextureListeningDeviceGLES : public GfxDeviceGLES
{
public:
    // Records instead of binding. The bindings are copied out of the caller's array and replaced
    // on every call, while the stages pile up.
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures) override
    {
        stages.push_back(stage);
        bindings.assign(textures, textures + count);
    }
    std::vector<ShaderType> stages;
    std::vector<GfxTextureBinding> bindings;
};
}

TEST(GlslParamsApply, EveryConstantBufferBlockIsConsumedBeforeTheTextures)
{
    if (GetDeviceTestLevel() == 1)
        GTEST_SKIP() << "uniform blocks need ES 3";
    TextureListeningDeviceGLES* device = TAVIX_NEW(TextureListeningDeviceGLES, kMemGfxDevice)();
    ASSERT_TRUE(device->Init(2));
    SetGfxDevice(device);
    {
        // The inner scope destroys the program while its device is still current; the device is
        // torn down after it.
        ProgramUnderTest test(Program("#version 300 es\nprecision mediump float;\n"
                                      "layout(std140) uniform Lights { vec4 L0; vec4 L1; };\n"
                                      "uniform vec4 _V;\nuniform sampler2D _MainTex;\n",
                                      "in vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0 * _V + L1; }\n",
                                      "out vec4 color;\nvoid main() { color = texture(_MainTex, vec2(0.0)) + L0; }\n"));
        ASSERT_TRUE(test.program->IsSupported());
        // The order is loose values, -1, the block's values, -1, the texture count and binding,
        // then -1 for buffers. If the block's section were skipped, the position of L1 would be
        // taken for the texture count.
        ValueBuffer buffer;
        buffer.Int(test.Position("_V"));
        buffer.Vector(1.0f, 1.0f, 1.0f, 1.0f);
        buffer.Int(-1);
        // This position counts within the list of the Lights block, not the one _V belongs to.
        buffer.Int(test.Position("L1"));
        buffer.Vector(5.0f, 6.0f, 7.0f, 8.0f);
        buffer.Int(-1);
        const GfxTextureBinding texture{0, -1, 77};
        buffer.Int(1);
        buffer.Append(&texture, sizeof(texture));
        buffer.Int(-1);
        test.program->ApplyGpuProgram(test.Parameters(), buffer.bytes.data());

        ASSERT_EQ(device->bindings.size(), 1u);
        EXPECT_EQ(device->stages[0], kShaderFragment);
        EXPECT_EQ(device->bindings[0].texture, 77);
        ConstantBuffersGLES& constantBuffers = device->GetConstantBuffers();
        // The block is looked up by name and size: two vec4 make 32 bytes.
        const int32_t entry = constantBuffers.Find(Name("Lights"), -1, 32);
        ASSERT_GE(entry, 0);
        float written[4] = {};
        // L1 follows the 16 bytes of L0. Its third component was written as 7, so a wrong offset
        // would show in the check.
        std::memcpy(written, constantBuffers.GetEntry(entry).data + 16, sizeof(written));
        EXPECT_EQ(written[2], 7.0f) << "L1 at its offset in the block";
        EXPECT_TRUE(constantBuffers.GetEntry(entry).dirty);
    }
    // The global pointer is cleared before the device it refers to goes away.
    SetGfxDevice(nullptr);
    DestroyGfxDevice(device);
}

TEST(GlslParamsStorage, AStorageBlockTakesTheBindingAndOffsetOfTheCounterNamedAfterIt)
{
    if (GetDeviceTestLevel() == 1)
        GTEST_SKIP() << "storage blocks need ES 3.1";
    GfxDeviceGLES* device = CreateTestDeviceGLES(3);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->GetApi().GetCaps().hasComputeShaders);
    {
        // The counter belongs to the block through its name, "B" followed by "_counter". Its
        // binding and offset differ from each other and from the block's binding, so swapped
        // fields would be noticed.
        ProgramUnderTest test(Program("#version 310 es\n",
                                      "in vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n",
                                      "precision mediump float;\n"
                                      "layout(std430, binding = 2) buffer B { uint values[]; };\n"
                                      "layout(binding = 1, offset = 4) uniform atomic_uint B_counter;\n"
                                      "out vec4 color;\n"
                                      "void main() { values[atomicCounterIncrement(B_counter)] = 1u; color = vec4(1.0); }\n"));
        ASSERT_TRUE(test.program->IsSupported());
        const auto& buffers = test.Parameters().GetBufferParams();
        // The list is indexed by binding, so binding 2 needs three slots even though the shader
        // declares a single storage block.
        ASSERT_EQ(buffers.size(), 3u) << "stored at its binding";
        EXPECT_EQ(buffers[2].name, Name("B"));
        EXPECT_EQ(buffers[2].index, 2);
        EXPECT_EQ(buffers[2].value0, 1) << "counter binding";
        EXPECT_EQ(buffers[2].value1, 4) << "counter offset";
        EXPECT_EQ(test.Parameters().GetAtomicCounterBindings().size(), 1u);
    }
    DestroyTestDeviceGLES(device);
}
