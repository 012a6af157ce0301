// Runtime shaders with real GLSL programs on the OpenGL ES device (Mesa):
// variants become linked programs, the device's parameters replace the
// variant's, programs that do not compile are treated as failing variants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Both stages in one text; the fragment stage writes the named colour.
std::string GlslProgram(const char* colorName)
{
    // The colour name is put in twice, as declaration and as use. The use matters, because a GLSL
    // linker may drop a uniform that nothing reads, and the tests look for this name among the
    // parameters the device reports.
    return std::string("#ifdef VERTEX\n"
                       "attribute vec4 _glesVertex;\n"
                       "uniform highp mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "precision mediump float;\n"
                       "uniform lowp vec4 ") +
           colorName + ";\nvoid main() { gl_FragColor = " + colorName + "; }\n#endif\n";
}

// The vertex stage is not valid GLSL, so the failure comes from compiling and not from a missing
// source.
const char* const kBrokenProgram = "#ifdef VERTEX\nvoid main() { not glsl }\n#endif\n";

int32_t Level()
{
    // An override such as "2.0" gives 1; any other value, or no override at all, gives 2. Only the
    // first two characters are compared.
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    return override != nullptr && std::strncmp(override, "2.", 2) == 0 ? 1 : 2;
}

class MesaShaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        // On failure the assertion leaves SetUp before the device becomes current, and the test
        // body is skipped. TearDown still runs and destroys the device, which was assigned before
        // the check. The services come last, once a working device is current.
        ASSERT_TRUE(device->Init(Level()));
        SetGfxDevice(device);
        InstallShaderServices();
    }
    void TearDown() override
    {
        // The current device is cleared first, so that nothing can reach the destroyed one through
        // the global.
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
    }

    // Vertex programs of the first pass: entries 1..n with the keywords;
    // the fragment program (entry 0) is empty.
    ShaderAssetPtr VariantShader(const std::vector<TestProgram>& variants)
    {
        std::string vertex;
        // The fragment entry can stay empty because a text from GlslProgram carries the fragment
        // stage along with the vertex stage.
        std::vector<TestProgram> programs{TestProgram{{}, ""}};
        for (size_t i = 0; i < variants.size(); ++i)
        {
            std::string keywords;
            for (const std::string& keyword : variants[i].keywords)
                keywords += " \"" + keyword + "\"";
            const std::string index = std::to_string(i + 1);
            // Each variant is written for both platforms with the same program index, so the
            // shader has programs at either level that Level() returns. Two variants give four
            // SubPrograms, yet the tests count two, since only one platform's set joins the
            // program.
            for (const char* platform : {"gles", "gles3"})
                vertex += std::string("SubProgram \"") + platform + "\" { Keywords {" + keywords +
                          " } GpuProgramIndex " + index + " }\n";
            programs.push_back(variants[i]);
        }
        const std::string pass = "Pass { Program \"vp\" {\n" + vertex +
                                 "} Program \"fp\" { SubProgram \"gles\" { GpuProgramIndex 0 }"
                                 " SubProgram \"gles3\" { GpuProgramIndex 0 } } }";
        return MakeShaderAsset(ShaderText("Test/Mesa", {pass}), programs);
    }

    static Tessary::Program& VertexProgram(const Shader& shader)
    {
        return *shader.GetParsedShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
    }

    GfxDeviceGLES* device = nullptr;
};

// Parameters hold interned ids instead of text, so the name is interned as well and the ids are
// compared. Only plain values are searched, not textures or buffers.
bool ReadsName(const Tessary::SubProgram& variant, const char* name)
{
    const int32_t id = InternShaderPropertyName(name);
    for (const GpuProgramParameters::ValueParameter& value : variant.GetParameters().GetValueParams())
    {
        if (value.name == id)
            return true;
    }
    return false;
}
}

TEST_F(MesaShaderTest, KeywordVariantsBecomeLinkedPrograms)
{
    // The two colour names differ so that the parameters show which source was linked. KW_A alone
    // picks the first variant, 1 against 1 - 16; both keywords pick the second, 2 against 1.
    ShaderAssetPtr shader = VariantShader({TestProgram{{"KW_A"}, GlslProgram("_TintA")},
                                           TestProgram{{"KW_A", "KW_B"}, GlslProgram("_TintAB")}});
    ASSERT_TRUE(shader->IsSupported());
    Tessary::Program& program = VertexProgram(*shader);
    ASSERT_EQ(program.GetVariantCount(), 2);

    struct Case
    {
        const char* requested;
        const char* reads;
    };
    for (const Case& c : {Case{"KW_A", "_TintA"}, Case{"KW_A KW_B", "_TintAB"}})
    {
        int32_t status = -1;
        Tessary::SubProgram* variant =
            program.FindVariant(ShaderKeywordSet::FromString(c.requested), nullptr, &status);
        ASSERT_NE(variant, nullptr) << c.requested;
        EXPECT_EQ(status, Tessary::kVariantFound);
        // The cast gives null both for a missing program and for one of another class, so the
        // assertion below covers both.
        const auto* glsl = dynamic_cast<const GlslGpuProgramGLES*>(variant->GetGpuProgram());
        ASSERT_NE(glsl, nullptr) << c.requested;
        EXPECT_TRUE(glsl->IsSupported());
        EXPECT_NE(glsl->GetProgram(), 0u);
        // The parameters are those the device read back from GL.
        EXPECT_TRUE(ReadsName(*variant, c.reads)) << c.requested;
        // Once the device program exists, the variant no longer holds its source text.
        EXPECT_EQ(variant->GetSourceSize(), 0u);
    }
}

TEST_F(MesaShaderTest, AVariantThatDoesNotCompileFailsAndTheRetryTakesAnother)
{
    // The capture starts before the shader is made, so that it also sees messages logged while
    // loading.
    LogCapture log;
    ShaderAssetPtr shader =
        VariantShader({TestProgram{{}, GlslProgram("_Tint")}, TestProgram{{"KW_A"}, kBrokenProgram}});
    Tessary::Program& program = VertexProgram(*shader);
    ASSERT_EQ(program.GetVariantCount(), 2);
    ShaderKeywordSet used;
    int32_t status = -1;
    // KW_A scores 1 against 0, so the broken program wins and is compiled here for the first time.
    // The returned variant is ignored because the status carries the result.
    program.FindVariant(ShaderKeywordSet::FromString("KW_A"), &used, &status);
    EXPECT_EQ(status, Tessary::kVariantFailed);
    // The same request again: the failed variant no longer competes, and the one without keywords
    // answers.
    EXPECT_EQ(program.FindVariant(ShaderKeywordSet::FromString("KW_A"), &used, &status), program.GetVariant(0));
    EXPECT_EQ(status, Tessary::kVariantFound);
    // At least one message is asked for, since a failing program may log more than one line.
    EXPECT_GE(log.Count("failed compiling"), 1);

    // As the first variant (made at load) it never joins.
    ShaderAssetPtr first = VariantShader({TestProgram{{"KW_A"}, kBrokenProgram}, TestProgram{{}, GlslProgram("_Tint")}});
    // The broken program fails while the asset is being made, so only the variant without keywords
    // is left.
    EXPECT_EQ(VertexProgram(*first).GetVariantCount(), 1);
}

TEST_F(MesaShaderTest, OnlyOtherPlatformsVertexProgramsMakeTheShaderUnsupported)
{
    LogCapture log;
    // The fragment program exists for both GLES platforms, so the vertex stage alone decides the
    // result. Here entry 0 is the metal program and entry 1 the empty fragment program, the
    // reverse of VariantShader's habit of keeping 0 for the fragment stage. With "Fallback Off" no
    // other shader can step in.
    const std::string pass = "Pass { Program \"vp\" { SubProgram \"metal\" { GpuProgramIndex 0 } }\n"
                             "Program \"fp\" { SubProgram \"gles\" { GpuProgramIndex 1 }"
                             " SubProgram \"gles3\" { GpuProgramIndex 1 } } }";
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Metal", {pass}, "Fallback Off"),
                                            {TestProgram{{}, "metal", 23}, TestProgram{{}, ""}});
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(log.Count("WARNING: Shader Unsupported: 'Test/Metal' - Setting to default shader."), 1);
    // The expected warning says "Unsupported", which this text does not match, so a hit here would
    // be a second message about the same shader.
    EXPECT_EQ(log.Count("not supported"), 0);
}

TEST_F(MesaShaderTest, TheMaximumLODChoosesTheSubShader)
{
    const std::string pass = CompiledPass(1, 0);
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/LOD", {"LOD 300 " + pass, "LOD 200 " + pass}),
                                            {TestProgram{{}, ""}, TestProgram{{}, GlslProgram("_Tint")}});
    SetGlobalMaximumShaderLOD(250);
    // The asset was made before the limit changed, so PostParse runs again to repeat the choice.
    // LOD 300 is above 250 and is passed over; LOD 200 fits, which gives index 1.
    shader->PostParse();
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    // The limit is global and outlives the test, so it is raised to the largest value for the
    // tests that follow.
    SetGlobalMaximumShaderLOD(INT32_MAX);
}
