// The depth pass and the replacement pass on the recording device: which
// material slots they draw, how often each renderer enters the node queue,
// batching, and the packed sort key.
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "tests/Camera/RenderTestSupport.h"

namespace
{
// Counts how often the renderer enters a node queue.
class NodeCountingRecorder : public DrawRecorder
{
public:
    using DrawRecorder::DrawRecorder;
    // Counts and then forwards, so the renderer still enters the queue and draws as usual. The
    // count rises once for each node, however many material slots the renderer has.
    void AddAsRenderNode(RenderNodeQueue& queue, uint32_t value1, uint32_t value2, int32_t tagID,
                         RenderNodeMaterialCache* cache) override
    {
        ++nodes;
        DrawRecorder::AddAsRenderNode(queue, value1, value2, tagID, cache);
    }
    int32_t nodes = 0;
};

class ReplacementPassTest : public CameraRenderTest
{
protected:
    // Returns the default pass context's own set by reference, so a test that compares before and
    // after has to take a copy.
    const ShaderKeywordSet& Keywords() { return GetDefaultPassContext().keywords; }
    void DepthPass(const CullingOutput& output, bool breakBatches = false)
    {
        RenderDepthPass(output.visibleRenderers, nullptr, -1, breakBatches, Keywords());
    }
    // Subshader 0 "Opaque" with one pass, subshader 1 "Transparent" with
    // two: the number of draws tells which one served a material.
    Shader* MakeReplacementShader()
    {
        const std::string opaque = "Tags { \"RenderType\" = \"Opaque\" }" + CompiledPass(0, 1);
        const std::string transparent =
            "Tags { \"RenderType\" = \"Transparent\" }" + CompiledPass(0, 1) + CompiledPass(0, 1);
        shaders.push_back(
            MakeShaderAsset(ShaderText("Test/Replacement", {opaque, transparent}), {TestProgram{}, TestProgram{}}));
        return shaders.back().get();
    }
    Shader* MakeTaggedShader(const std::string& renderType)
    {
        return MakeShader({""}, "Tags { \"RenderType\" = \"" + renderType + "\" }");
    }
};
}

TEST(PassSortKey, PacksSubshaderSortValueDepthAndMaterial)
{
    struct Case
    {
        int32_t subshader, sortValue;
        float depth;
        int32_t materialID;
        uint32_t key;
    };
    // From the top, the key holds 5 bits of subshader from bit 27, 8 of sort value from bit 19,
    // the upper 10 bits of the depth's float pattern from bit 9 and 5 of material from bit 4. In
    // the first case 5.0f is 0x40A00000, shifted right by 22 gives 0x102 and lands as 0x20400; ID
    // 6 halves to 3 and lands as 0x30. In the last, 64 halves to 32, which does not fit 5 bits and
    // leaves 0.
    const Case cases[] = {
        {1, 0, 5.0f, 6, 0x08020430u},
        // Only the low bits of subshader (5) and sort value (8) take part;
        // bit 0 of the instance ID is dropped.
        {33, 0x1FF, 0.0f, 7, 0x08000000u | 0xFFu << 19 | 3u << 4},
        {0, 0, -5.0f, 64, 0xC0A00000u >> 22 << 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, MakePassSortKey(c.subshader, c.sortValue, c.depth, c.materialID)) << c.subshader;
}

TEST_F(ReplacementPassTest, TheDepthPassDrawsOpaqueSlotsWithAShadowCasterOnly)
{
    // Three of the four renderers share this shader, so only the render queue of 2501 and the cast
    // shadows value of 3 can keep two of them out. The first pass is not drawn either: "opaque"
    // appears once.
    Shader* caster = MakeShader({"", "ShadowCaster"});
    DrawRecorder& opaque = MakeRecorder("opaque", MakeMaterial(caster));
    DrawRecorder& transparent = MakeRecorder("queue2501", MakeMaterial(caster, 2501));
    DrawRecorder& noCaster = MakeRecorder("nocaster", MakeMaterial(MakeShader({""})));
    DrawRecorder& shadowsOnly = MakeRecorder("shadowsonly", MakeMaterial(caster));
    shadowsOnly.SetCastShadows(3);
    CullingOutput output;
    for (DrawRecorder* renderer : {&opaque, &transparent, &noCaster, &shadowsOnly})
        AddVisible(output, *renderer, Vector3f(0, 0, 10));
    DepthPass(output);
    EXPECT_EQ(std::vector<std::string>{"opaque"}, draws);
}

TEST_F(ReplacementPassTest, ARendererWithTwoSlotsIsOneNodeAndTwoRecords)
{
    Shader* caster = MakeShader({"ShadowCaster"});
    // Built by hand because the test needs the counting type. The list owns it, and the cast below
    // is valid since this element was just added.
    recorders.push_back(std::make_unique<NodeCountingRecorder>(draws, "two", false));
    NodeCountingRecorder& renderer = static_cast<NodeCountingRecorder&>(*recorders.back());
    renderer.materials = {PPtr<Material>(MakeMaterial(caster)), PPtr<Material>(MakeMaterial(caster))};
    CullingOutput output;
    AddVisible(output, renderer, Vector3f(0, 0, 10));
    DepthPass(output);
    EXPECT_EQ(1, renderer.nodes);
    EXPECT_EQ((std::vector<std::string>{"two", "two"}), draws);

    renderer.nodes = 0;
    draws.clear();
    // The empty tag selects subshader 0 with its single pass, so two slots give two draws. Nodes
    // and draws were reset above so that the depth pass does not count here.
    RenderReplacementPass(output.visibleRenderers, MakeReplacementShader(), "", Keywords());
    EXPECT_EQ(1, renderer.nodes);
    EXPECT_EQ(2u, draws.size());
}

TEST_F(ReplacementPassTest, BreakBatchesDrawsEachRecordOfOneMaterialOnItsOwn)
{
    Material* material = MakeMaterial(MakeShader({"ShadowCaster"}));
    DrawRecorder& first = MakeRecorder("quad", material);
    DrawRecorder& second = MakeRecorder("quad", material);
    CullingOutput output;
    AddVisible(output, first, Vector3f(0, 0, 10));
    AddVisible(output, second, Vector3f(1, 0, 10));
    // Same material and no forced break: both records merge into one draw, logged as "quad x2".
    DepthPass(output, false);
    EXPECT_EQ(std::vector<std::string>{"quad x2"}, draws);
    draws.clear();
    DepthPass(output, true);
    EXPECT_EQ((std::vector<std::string>{"quad", "quad"}), draws);
}

TEST_F(ReplacementPassTest, TheReplacementSubshaderFollowsTheMaterialsTagValue)
{
    struct Case
    {
        const char* materialType;
        const char* tag;
        size_t draws;
    };
    const Case cases[] = {
        {"Transparent", "RenderType", 2},  // subshader 1: two passes
        {"Opaque", "RenderType", 1},
        {"Transparent", "", 1},            // no tag: subshader 0 for everyone
        {"Cutout", "RenderType", 0},       // no subshader has that value: no record
    };
    Shader* replacement = MakeReplacementShader();
    for (const Case& c : cases)
    {
        DrawRecorder& renderer = MakeRecorder("r", MakeMaterial(MakeTaggedShader(c.materialType)), false);
        // A new output for each case keeps the renderers of earlier cases out of the pass; they
        // still exist but are not visible here.
        CullingOutput output;
        AddVisible(output, renderer, Vector3f(0, 0, 10));
        draws.clear();
        RenderReplacementPass(output.visibleRenderers, replacement, c.tag, Keywords());
        EXPECT_EQ(c.draws, draws.size()) << c.materialType << " / " << c.tag;
    }
}

TEST_F(ReplacementPassTest, MaterialKeywordsJoinThePassForOneApplicationOnly)
{
    Material* material = MakeMaterial(MakeShader({"ShadowCaster"}));
    material->EnableKeyword("TEST_DEPTH_KEYWORD");
    DrawRecorder& renderer = MakeRecorder("r", material);
    CullingOutput output;
    AddVisible(output, renderer, Vector3f(0, 0, 10));
    // Must be a copy: a reference to Keywords() would compare the set with itself and hold even if
    // the material's keyword had stayed behind.
    const ShaderKeywordSet before = Keywords();
    DepthPass(output);
    EXPECT_EQ(1u, draws.size());
    EXPECT_TRUE(before == Keywords());
}
