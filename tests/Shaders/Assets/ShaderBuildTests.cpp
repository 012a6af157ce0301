// Building runtime shaders: conversion, fallbacks, UsePass, removal of what
// the device cannot run and the post-load set-up.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Shaders/SubProgramBlob.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "ShaderAssetTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// Both entries are default programs of type 5, enough for the indices of CompiledPass(0, 1).
const std::vector<TestProgram> kBuildTwoPrograms{TestProgram{}, TestProgram{}};

class ShaderBuildTest : public RecordingDeviceTest
{
protected:
    // The whole message must match. Only Build passes this error list on, so messages from shaders
    // made through MakeShaderAsset are looked for in the log instead.
    bool HasMessage(const std::string& text) const
    {
        for (const ShaderError& error : errors.GetErrors())
        {
            if (error.message == text)
                return true;
        }
        return false;
    }
};

// Runs build tests on the OpenGL ES 2 device with the fake factory, so that a test can count the
// programs really created.
class FakeDeviceBuildTest : public FakeGlslDeviceTest
{
};

// A script mapper in its context slot listing shaders by name.
class MapperTest : public ShaderBuildTest
{
protected:
    // The mapper lists the shader under the given name, which is separate from the one inside the
    // text; the tests here pass the same name for both. The fixture keeps ownership, so the result
    // must not be deleted.
    Shader* Add(const std::string& name, const std::string& text, const std::vector<TestProgram>& programs = kBuildTwoPrograms)
    {
        // Made unparsed: the text is parsed when first found.
        std::vector<std::vector<uint8_t>> entries;
        for (const TestProgram& program : programs)
            entries.push_back(MakeGpuProgramBlob(program));
        Shader* shader = MakeUnparsedShaderAsset(text, entries);
        owned.emplace_back(shader);
        mapper->AddShader(shader, name);
        return shader;
    }

    // Fallback and UsePass names are looked up through this context slot. Being declared first,
    // the mapper outlives the shaders it lists.
    ManagerHandle<ScriptMapper> mapper{ManagerContext::kScriptMapper};
    std::vector<ShaderAssetPtr> owned;
};
}

TEST_F(ShaderBuildTest, DefaultPropertiesComeFromTheDeclarations)
{
    const std::string text = "Shader \"Test/Props\" { Properties {\n"
                             " _Color (\"Tint\", Color) = (1, 0.5, 0, 1)\n"
                             " _Amount (\"Amount\", Range(0, 2)) = 1.5\n"
                             " _MainTex (\"Texture\", 2D) = \"white\" {}\n"
                             "}\nSubShader { " + CompiledPass(0, 1) + "} }";
    ShaderAssetPtr shader = MakeShaderAsset(text, kBuildTwoPrograms);
    ASSERT_TRUE(shader->IsSupported());
    const ShaderPropertySheet& defaults = shader->GetParsedShader()->GetDefaultProperties();
    EXPECT_EQ(defaults.GetFloatAt(defaults.FindEntry(kShaderPropertyFloat, InternShaderPropertyName("_Amount"))), 1.5f);
    // The second component of (1, 0.5, 0, 1) tells a stored colour from a vector filled with zeros
    // or ones.
    EXPECT_EQ(defaults.GetVectorAt(defaults.FindEntry(kShaderPropertyVector, InternShaderPropertyName("_Color"))).y, 0.5f);
    EXPECT_GE(defaults.FindPropertyOffset(InternShaderPropertyName("_MainTex")), 0);

    // A new sheet starts with the declared defaults. The caller holds a reference and has to
    // release it, as done below.
    ShaderPropertySheet* sheet = shader->CreatePropertySheet(kMemShader);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetFloatAt(sheet->FindEntry(kShaderPropertyFloat, InternShaderPropertyName("_Amount"))), 1.5f);
    sheet->Release();
}

TEST_F(ShaderBuildTest, APassWithoutAVertexProgramMakesTheShaderUnsupported)
{
    LogCapture log;
    // The pass has a fragment program and nothing else, and a pass cannot run without a vertex
    // program.
    const std::string pass = "Pass { Program \"fp\" { SubProgram \"gles\" { GpuProgramIndex 0 } } }";
    EXPECT_EQ(Build(ShaderText("Test/NoVertex", {pass}, "Fallback Off")), nullptr);
    EXPECT_EQ(log.Count("WARNING: Shader Unsupported: 'Test/NoVertex' - Pass '' has no vertex shader"), 1);
    // "Fallback Off" says that having no substitute is intended, so the general error is left out.
    // The second build has no Fallback line and gets it.
    EXPECT_FALSE(HasMessage("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"));

    errors.Clear();
    EXPECT_EQ(Build(ShaderText("Test/NoVertex", {pass})), nullptr);
    EXPECT_TRUE(HasMessage("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"));
}

TEST_F(ShaderBuildTest, AnAssetWithoutItsProgramsKeepsTheInlineTextWithoutAProgramType)
{
    LogCapture log;
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Missing", {CompiledPass(0, 1)}));
    // Two program kinds, each naming its entry for "gles" and "gles3", make four failed lookups.
    EXPECT_EQ(log.CountMessages("Failed to find expected binary shader data in 'Test/Missing'."), 4);
    const Tessary::Program* vertex =
        shader->GetParsedShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
    ASSERT_NE(vertex, nullptr);
    // The type normally comes from the blob entry. Without one the variant is still kept, but with
    // type 0, and that is what the unrecognised type message reports.
    EXPECT_EQ(vertex->GetVariant(0)->GetProgramType(), 0);
    EXPECT_EQ(log.Count("shader program type is unrecognised"), 2);
}

TEST_F(FakeDeviceBuildTest, APassWithoutAVertexProgramForTheDeviceFallsBackToTheDefaultShader)
{
    // The vertex program exists for Metal only: an ES 2 device keeps none.
    LogCapture log;
    const std::string pass = "Pass { Program \"vp\" { SubProgram \"metal\" { GpuProgramIndex 0 } }\n"
                             "Program \"fp\" { SubProgram \"gles\" { GpuProgramIndex 1 } } }";
    // Entry 0 is the Metal program and entry 1 the default type 5 one, so the fragment program is
    // usable and the vertex program alone is the cause of the failure.
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/NoVertex", {pass}, "Fallback Off"),
                                            {TestProgram{{}, "metal", 23}, TestProgram{}});
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetParsedShader(), Shader::GetDefaultShader());
    // Two warnings are expected, one for the cause and one for the switch to the default shader.
    // With "Fallback Off" the general "not supported" message stays out, as in the build without
    // an asset.
    EXPECT_EQ(log.Count("WARNING: Shader Unsupported: 'Test/NoVertex' - Pass '' has no vertex shader"), 1);
    EXPECT_EQ(log.Count("WARNING: Shader Unsupported: 'Test/NoVertex' - Setting to default shader."), 1);
    EXPECT_EQ(log.Count("not supported"), 0);
}

TEST_F(FakeDeviceBuildTest, ProgramsOfTypesTheDeviceLacksAreLeftOut)
{
    // Type 23 (Metal) cannot run on an OpenGL ES renderer: the pass has no
    // usable vertex program.
    LogCapture log;
    ShaderAssetPtr shader =
        MakeShaderAsset(ShaderText("Test/Metal", {CompiledPass(0, 1)}), {TestProgram{{}, "metal", 23}, TestProgram{}});
    EXPECT_FALSE(shader->IsSupported());
    // The one creation is the fragment program. The Metal entry does not reach the fake factory,
    // which is registered for type 5, and naming the fragment entry for both "gles" and "gles3"
    // does not create it twice.
    EXPECT_EQ(CreatedPrograms(), 1);
}

TEST_F(ShaderBuildTest, TheActiveSubShaderIsTheFirstWithinTheMaximumLOD)
{
    const std::string text = ShaderText("Test/LOD", {"LOD 300 " + CompiledPass(0, 1), "LOD 200 " + CompiledPass(0, 1)});
    ShaderAssetPtr shader = MakeShaderAsset(text, kBuildTwoPrograms);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);

    // With a limit of 250 the LOD 300 subshader is skipped and the LOD 200 one is the first that
    // fits. SetUpAfterLoad makes the choice again, so it is called after each change of a limit.
    SetGlobalMaximumShaderLOD(250);
    shader->GetParsedShader()->SetUpAfterLoad();
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 1);
    // The shader's own limit now applies along with the global 250. Neither 300 nor 200 is within
    // 100, so the choice returns to index 0.
    shader->GetParsedShader()->SetMaximumLOD(100);
    shader->GetParsedShader()->SetUpAfterLoad();
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0); // none qualifies
    // The global limit is not among the things the fixture restores, so leaving 250 here would
    // change which subshader later tests get.
    SetGlobalMaximumShaderLOD(INT32_MAX);
}

TEST_F(ShaderBuildTest, TagsGiveQueueBatchingProjectorAndLightModes)
{
    struct Case
    {
        const char* tags;
        int32_t queue;
        int32_t batching;
        bool ignoreProjector;
    };
    // A queue is a named base plus an offset: Transparent+1 is 3000 + 1 and Geometry-10 is 2000 -
    // 10. An unknown name falls back to 2000, the same as no tag. Batching is 0 when allowed, 1
    // when disabled and 2 when disabled during LOD fading.
    const Case cases[] = {
        {"", 2000, 0, false},
        {"Tags { \"Queue\"=\"Transparent+1\" \"DisableBatching\"=\"True\" }", 3001, 1, false},
        {"Tags { \"Queue\"=\"Geometry-10\" \"IgnoreProjector\"=\"True\" \"DisableBatching\"=\"LodFading\" }", 1990, 2,
         true},
        {"Tags { \"Queue\"=\"Later\" }", 2000, 0, false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // The tags stand before the pass, so they belong to the subshader and not to the pass.
        ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Tags", {std::string(c.tags) + CompiledPass(0, 1)}),
                                                kBuildTwoPrograms);
        const Tessary::Shader& parsed = *shader->GetParsedShader();
        EXPECT_EQ(parsed.GetQueue(), c.queue) << c.tags;
        EXPECT_EQ(parsed.GetDisableBatching(), c.batching) << c.tags;
        EXPECT_EQ(parsed.GetIgnoreProjector(), c.ignoreProjector) << c.tags;
        // The argument is the fade amount. "LodFading" (2) leaves batching on at 0 and turns it
        // off at 0.5, while "True" (1) turns it off at both.
        EXPECT_EQ(shader->IsBatchingDisabled(0.0f), c.batching == 1) << c.tags;
        EXPECT_EQ(shader->IsBatchingDisabled(0.5f), c.batching != 0) << c.tags;
        // Queue 2000 with some tag text singles out the unknown queue name; the case without tags
        // also has 2000 but must not be checked for the message.
        if (c.queue == 2000 && c.tags[0] != '\0')
        {
            EXPECT_EQ(log.Count("Undefined Queue: 'Later'"), 2);
        }
    }
}

TEST_F(ShaderBuildTest, LightingWithoutALightModeMakesAVertexLitPass)
{
    // The extra text goes inside the pass, so lighting is switched on there without any LightMode
    // tag. The pass is then treated as a Vertex pass and gives the shader a vertex-lit path.
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Lit", {CompiledPass(0, 1, "Lighting On")}), kBuildTwoPrograms);
    const Tessary::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).GetPass(0);
    EXPECT_EQ(pass.GetLightMode(), kLightModeVertex);
    EXPECT_EQ(shader->GetParsedShader()->GetPathSubShaderIndex(kShaderPathVertexLit), 0);
    EXPECT_TRUE(shader->GetParsedShader()->NeedsLighting());
}

TEST_F(ShaderBuildTest, ShadowCasterPassesAreFoundInAnyCase)
{
    const std::string caster = CompiledPass(0, 1, "Name \"Caster\" Tags { \"LightMode\"=\"shadowCaster\" }");
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Caster", {CompiledPass(0, 1) + caster}), kBuildTwoPrograms);
    int32_t index = -1;
    // The index starts at -1 to show that the call sets it. It counts passes within the subshader,
    // and the plain pass comes first, so the caster is 1.
    ASSERT_NE(shader->GetShadowCasterPass(0, &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(shader->GetShadowCasterPass(), shader->GetParsedShader()->GetSubShader(0).GetPass(1));
}

TEST_F(ShaderBuildTest, UnsupportedPassesTakeTheirRenderingPathWithThem)
{
    // ForwardBase cannot blend on this device: it goes, and so does the
    // ForwardAdd pass of the same path; the Vertex pass stays.
    GetGraphicsCaps().hasBlendSubtract = false;
    // Of the three passes only ForwardBase uses the subtracting blend. ForwardAdd could run by
    // itself, but is of no use without the base pass of its path.
    const std::string text = ShaderText(
        "Test/Paths", {CompiledPass(0, 1, "Tags { \"LightMode\"=\"Vertex\" }") +
                       CompiledPass(0, 1, "Tags { \"LightMode\"=\"ForwardBase\" } BlendOp Sub") +
                       CompiledPass(0, 1, "Tags { \"LightMode\"=\"ForwardAdd\" }")});
    ShaderAssetPtr shader = MakeShaderAsset(text, kBuildTwoPrograms);
    ASSERT_TRUE(shader->IsSupported());
    const Tessary::SubShader& subShader = shader->GetParsedShader()->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 1);
    EXPECT_EQ(subShader.GetPass(0)->GetLightMode(), kLightModeVertex);
    EXPECT_FALSE(subShader.HasForwardAddPass());

    // An unsupported Vertex pass drops the whole subshader.
    LogCapture log;
    // This pass has no LightMode and no other path to lose, so its subshader goes with it. The
    // second subshader has a plain pass and is the one that remains.
    const std::string vertexOnly = ShaderText("Test/Paths2", {CompiledPass(0, 1, "BlendOp Sub"), CompiledPass(0, 1)});
    ShaderAssetPtr second = MakeShaderAsset(vertexOnly, kBuildTwoPrograms);
    EXPECT_EQ(second->GetParsedShader()->GetSubShaderCount(), 1);
}

TEST_F(ShaderBuildTest, AFallbackToItselfIsRefused)
{
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Self", {CompiledPass(0, 1)}, "Fallback \"Test/Self\""),
                                            kBuildTwoPrograms);
    // Its own subshader is the only one left: it is not appended a second time, and the search
    // does not recurse into the shader being built.
    EXPECT_EQ(shader->GetParsedShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(shader->GetParsedShader()->GetFallbackName(), "");
}

TEST_F(MapperTest, FallbackSubShadersAreAppendedSharingTheirPasses)
{
    Shader* base = Add("Test/Base", ShaderText("Test/Base", {CompiledPass(0, 1, "Name \"Base\"")}));
    ShaderAssetPtr shader = MakeShaderAsset(
        ShaderText("Test/Top", {"LOD 500 " + CompiledPass(0, 1)}, "Fallback \"Test/Base\""), kBuildTwoPrograms);
    // Index 0 is the shader's own subshader and index 1 the one taken from the fallback. The base
    // was added unparsed, so finding it also parsed it.
    ASSERT_EQ(shader->GetParsedShader()->GetSubShaderCount(), 2);
    const Tessary::Pass* shared = shader->GetParsedShader()->GetSubShader(1).GetPass(0);
    EXPECT_EQ(shared, base->GetParsedShader()->GetSubShader(0).GetPass(0));
    // One reference is held by the base shader and one by the shader falling back to it, so the
    // pass lives until both have let it go.
    EXPECT_EQ(shared->GetRefCount(), 2);
    // The fallback joins the dependencies.
    ASSERT_EQ(shader->GetDependencies().size(), 1u);
    EXPECT_EQ(shader->GetDependencies()[0].GetInstanceID(), base->GetInstanceID());
}

TEST_F(MapperTest, UsePassCopiesNamedPassesOrDropsItsSubShader)
{
    Add("Test/Lib", ShaderText("Test/Lib", {CompiledPass(0, 1, "Name \"Outline\"")}));
    struct Case
    {
        const char* usePass;
        int32_t subShaders;
        const char* message;
    };
    // The text is split at its last slash, so "Test/Lib/OUTLINE" means pass OUTLINE of shader
    // "Test/Lib". A count of 2 means that the UsePass subshader was kept and 1 that it was
    // dropped; the plain subshader before it survives in every case. "/LEADING" does have a slash,
    // but no shader name in front of it.
    const Case cases[] = {
        {"UsePass \"Test/Lib/OUTLINE\"", 2, nullptr},
        {"UsePass \"Test/Lib/Outline\"", 1, nullptr}, // names are stored upper-cased
        {"UsePass \"Test/Lib/NONE\"", 1, nullptr},
        {"UsePass \"NoSlash\"", 1, "UsePass: unable to separate shader/passname part in 'NoSlash'"},
        {"UsePass \"/LEADING\"", 1, "UsePass: unable to separate shader/passname part in '/LEADING'"},
    };
    for (const Case& c : cases)
    {
        errors.Clear();
        const std::string text = ShaderText("Test/User", {CompiledPass(0, 1), c.usePass});
        ShaderAssetPtr shader = MakeShaderAsset(text, kBuildTwoPrograms);
        ASSERT_NE(shader->GetParsedShader(), nullptr) << c.usePass;
        EXPECT_EQ(shader->GetParsedShader()->GetSubShaderCount(), c.subShaders) << c.usePass;
    }
    // The separation error is a message of the build.
    Build(ShaderText("Test/User", {CompiledPass(0, 1), "UsePass \"NoSlash\""}));
    EXPECT_TRUE(HasMessage("UsePass: unable to separate shader/passname part in 'NoSlash'"));
}

TEST_F(MapperTest, AFallbackCycleEndsAtTheShaderBeingParsed)
{
    LogCapture log;
    Shader* a = Add("A", ShaderText("A", {CompiledPass(0, 1)}, "Fallback \"B\""));
    Add("B", ShaderText("B", {CompiledPass(0, 1)}, "Fallback \"A\""));
    a->ParseIfNeeded();
    // Parsing A looks up B, which parses B in turn. B then asks for A, which is still being parsed
    // and counts as not found, so the recursion ends there.
    EXPECT_EQ(log.Count("Shader 'B': fallback shader 'A' not found"), 1);
    ASSERT_NE(a->GetParsedShader(), nullptr);
    // B keeps its own subshader in spite of the failed fallback, and A appends it to its own.
    EXPECT_EQ(a->GetParsedShader()->GetSubShaderCount(), 2);
    // The nested parse of B has to put the name back when it ends, or messages after it would name
    // the wrong shader.
    EXPECT_EQ(Tessary::GetCurrentShaderName(), "A");
}

TEST_F(MapperTest, MissingFallbacksAndDependenciesAreOnlyReported)
{
    LogCapture log;
    const std::string text = "Shader \"Test/Deps\" { Dependency \"Extra\" = \"Test/Nowhere\"\nSubShader { " +
                             CompiledPass(0, 1) + "} Fallback \"Test/Gone\" }";
    // The mapper is empty, so neither name can be found. Each gets one message, and the shader's
    // own subshader keeps it supported.
    ShaderAssetPtr shader = MakeShaderAsset(text, kBuildTwoPrograms);
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(log.Count("Shader 'Test/Deps': fallback shader 'Test/Gone' not found"), 1);
    EXPECT_EQ(log.Count("Shader 'Test/Deps': dependency 'Extra' shader 'Test/Nowhere' not found"), 1);
}

TEST_F(MapperTest, BakedShadersSearchOnlyTheirDependencies)
{
    Shader* base = Add("Test/Base", ShaderText("Test/Base", {CompiledPass(0, 1)}));
    Shader* shader = Add("Test/Baked", ShaderText("Test/Baked", {CompiledPass(0, 1)}, "Fallback \"Test/Base\""));
    // The flag has to be set before the parse, which decides where fallbacks are looked up. The
    // base is in the mapper and would be found there otherwise.
    shader->SetShaderIsBaked(true);
    LogCapture log;
    shader->ParseIfNeeded();
    EXPECT_EQ(shader->GetParsedShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(log.Count("fallback shader 'Test/Base' not found"), 1);

    // A baked shader finds its fallback by name among these references, so the second parse
    // succeeds without the mapper.
    shader->GetDependencies().push_back(PPtr<Shader>(base));
    const std::string text = ShaderText("Test/Baked", {CompiledPass(0, 1)}, "Fallback \"Test/Base\"");
    const std::vector<uint8_t> blob = MakeSubProgramBlob(kBuildTwoPrograms);
    dynamic_array<uint8_t> compressed;
    CompressSubProgramBlob(blob.data(), uint32_t(blob.size()), compressed);
    // The first parse freed the program data, so it is stored again. This has to come before
    // SetScript, which parses the text anew and needs the entries.
    shader->SetCompressedSubProgramData(compressed.data(), uint32_t(compressed.size()), uint32_t(blob.size()));
    shader->SetScript(text, false);
    EXPECT_EQ(shader->GetParsedShader()->GetSubShaderCount(), 2);
    // The fallback was already listed, so finding it must not add it again.
    EXPECT_EQ(shader->GetDependencies().size(), 1u);
}
