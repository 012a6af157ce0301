// Program variants: the scored choice, the answer cache, programs the device
// cannot run and the native-shadow variants.
#include <gtest/gtest.h>

#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "ShaderAssetTestSupport.h"

namespace
{
ShaderKeywordSet Keywords(const char* names)
{
    return ShaderKeywordSet::FromString(names);
}

// The vertex program of the first pass of the parsed shader.
Tessary::Program& VertexProgram(const Shader& shader)
{
    // Each step is dereferenced without a check, so the shader must have parsed with a subshader,
    // a pass and a vertex program. The reference is reached through the shader, so callers keep
    // the ShaderAssetPtr in scope while they use it.
    return *shader.GetParsedShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
}

// A shader whose vertex programs are the given variants (indices 1..n) and
// whose fragment program is entry 0.
ShaderAssetPtr VariantShader(const std::vector<TestProgram>& variants)
{
    std::string vertex;
    // Starting the list with this default entry is what moves variants[0] to index 1 and leaves 0
    // for the fragment program.
    std::vector<TestProgram> programs{TestProgram{}};
    for (size_t i = 0; i < variants.size(); ++i)
    {
        std::string keywords;
        // {"KW_A", "KW_B"} becomes ' "KW_A" "KW_B"'; a variant without keywords leaves the braces
        // empty.
        for (const std::string& keyword : variants[i].keywords)
            keywords += " \"" + keyword + "\"";
        // The i + 1 written here has to match the order of the push_back below, or a SubProgram
        // would name another variant's source.
        vertex += "SubProgram \"gles\" { Keywords {" + keywords + " } GpuProgramIndex " + std::to_string(i + 1) + " }\n";
        programs.push_back(variants[i]);
    }
    const std::string pass = "Pass { Program \"vp\" {\n" + vertex +
                             "} Program \"fp\" { SubProgram \"gles\" { GpuProgramIndex 0 } } }";
    return MakeShaderAsset(ShaderText("Test/Variants", {pass}), programs);
}

class ProgramTest : public RecordingDeviceTest
{
};
class FailingProgramTest : public FakeGlslDeviceTest
{
};
}

TEST_F(ProgramTest, TheBestScoringVariantWinsAndTheAnswerIsCached)
{
    ShaderAssetPtr shader = VariantShader({TestProgram{{"KW_A"}}, TestProgram{{"KW_A", "KW_B"}}, TestProgram{{}}});
    Tessary::Program& program = VertexProgram(*shader);
    ASSERT_EQ(program.GetVariantCount(), 3);

    struct Case
    {
        const char* requested;
        const char* chosen;
    };
    // A variant gains 1 for each requested keyword it has and loses 16 for each keyword it has
    // that was not requested. For "KW_B" the scores are -16, 1 - 16 = -15 and 0, so the variant
    // without keywords wins. In the last row KW_C belongs to no variant and costs nothing.
    const Case cases[] = {
        {"KW_A", "KW_A"},           // 1 against 1 - 16
        {"KW_A KW_B", "KW_A KW_B"}, // 2 against 1
        {"", ""},                   // every keyword of a variant costs 16
        {"KW_B", ""},               // {A, B} scores 1 - 16
        {"KW_A KW_C", "KW_A"},
    };
    for (int pass = 0; pass < 2; ++pass) // the second round comes from the cache
    {
        for (const Case& c : cases)
        {
            // Both outputs start afresh for each request, so an answer from the cache has to fill
            // them as well; a status nobody wrote would stay at -1.
            ShaderKeywordSet used;
            int32_t status = -1;
            Tessary::SubProgram* variant = program.FindVariant(Keywords(c.requested), &used, &status);
            ASSERT_NE(variant, nullptr) << c.requested;
            EXPECT_EQ(variant->GetKeywords(), Keywords(c.chosen)) << c.requested;
            // The reported keywords are those of the chosen variant, not of the request: "KW_A
            // KW_C" reports KW_A.
            EXPECT_EQ(used, Keywords(c.chosen)) << c.requested;
            EXPECT_EQ(status, Tessary::kVariantFound);
        }
    }
}

TEST_F(ProgramTest, EqualScoresKeepTheFirstVariant)
{
    ShaderAssetPtr shader = VariantShader({TestProgram{{"KW_A"}, "first"}, TestProgram{{"KW_A"}, "second"}});
    Tessary::Program& program = VertexProgram(*shader);
    // Both variants score 1 and have the same keywords, so only comparing the pointers tells them
    // apart. The two outputs are optional and may be null.
    EXPECT_EQ(program.FindVariant(Keywords("KW_A"), nullptr, nullptr), program.GetVariant(0));
}

TEST_F(ProgramTest, NativeShadowVariantsAreKeptOnTheNullRendererOnly)
{
    // No capability is set here, unlike in the next test, and the SHADOWS_NATIVE variant is still
    // counted.
    ShaderAssetPtr kept = VariantShader({TestProgram{{"SHADOWS_NATIVE"}}, TestProgram{{}}});
    EXPECT_EQ(VertexProgram(*kept).GetVariantCount(), 2);
}

TEST_F(FailingProgramTest, NativeShadowVariantsNeedNativeShadowMaps)
{
    ShaderAssetPtr skipped = VariantShader({TestProgram{{"SHADOWS_NATIVE"}}, TestProgram{{}}});
    EXPECT_EQ(VertexProgram(*skipped).GetVariantCount(), 1);
    // The capability counts while a shader is being made, so it is set before the second
    // VariantShader call.
    GetGraphicsCaps().hasNativeShadowMap = true;
    ShaderAssetPtr kept = VariantShader({TestProgram{{"SHADOWS_NATIVE"}}, TestProgram{{}}});
    EXPECT_EQ(VertexProgram(*kept).GetVariantCount(), 2);
}

TEST_F(FailingProgramTest, DeviceProgramsAreMadeOnFirstUseAndAFailingWinnerIsReported)
{
    ShaderAssetPtr shader =
        VariantShader({TestProgram{{}, "plain"}, TestProgram{{"KW_A"}, "unsupported"}, TestProgram{{"KW_B"}, "fail"}});
    Tessary::Program& program = VertexProgram(*shader);
    ASSERT_EQ(program.GetVariantCount(), 3);
    // The first variant's program (and the fragment program's) were made at
    // conversion; the others wait for their first use.
    EXPECT_NE(program.GetVariant(0)->GetGpuProgram(), nullptr);
    EXPECT_EQ(program.GetVariant(1)->GetGpuProgram(), nullptr);
    EXPECT_EQ(CreatedPrograms(), 2);

    for (const char* requested : {"KW_A", "KW_B"})
    {
        ShaderKeywordSet used;
        int32_t status = -1;
        // The keyword variant scores 1 against 0 for "plain", so it wins, and its program is first
        // made here and fails. The returned pointer is still not null, so a caller has to look at
        // the status to learn of the failure.
        EXPECT_NE(program.FindVariant(Keywords(requested), &used, &status), nullptr);
        EXPECT_EQ(status, Tessary::kVariantFailed) << requested;
        EXPECT_EQ(used, Keywords(requested));
        // The retry falls back to the variant that runs.
        EXPECT_EQ(program.FindVariant(Keywords(requested), &used, &status), program.GetVariant(0));
        EXPECT_EQ(status, Tessary::kVariantFound);
    }
    // Both can be true at once: two variants have failed while "plain" still runs.
    EXPECT_TRUE(program.HadFailedVariants());
    EXPECT_TRUE(program.HasUsableVariants());
    // One entry for each failed variant, KW_A and KW_B, although four lookups were made.
    EXPECT_EQ(program.GetFailingKeywords().size(), 2u);
}

TEST_F(FailingProgramTest, AFirstVariantTheDeviceCannotRunNeverJoins)
{
    ShaderAssetPtr shader = VariantShader({TestProgram{{"KW_A"}, "unsupported"}, TestProgram{{}, "plain"}});
    Tessary::Program& program = VertexProgram(*shader);
    // The first variant's program is made at conversion, so its failure shows before the variant
    // is added, and "plain" moves up to index 0.
    ASSERT_EQ(program.GetVariantCount(), 1);
    // The keywords of the variant that was left out are still recorded as failing.
    EXPECT_EQ(program.GetFailingKeywords().size(), 1u);
    EXPECT_EQ(program.FindVariant(Keywords("KW_A"), nullptr, nullptr), program.GetVariant(0));
}
