// Pass state: values read from properties, the state objects made per key
// and the blend capability test.
#include <gtest/gtest.h>

#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "ShaderAssetTestSupport.h"

namespace
{
// Checks how a pass's state text and property values become device state records, without applying
// the pass. Convert builds a shader around a pass body and returns the state of its first pass;
// tests then create records for a key or look up the one stored under key 0. The fixture holds one
// shader at a time, so a state or record from one Convert call has to be read before the next call
// replaces the shader.
class PassStateTest : public RecordingDeviceTest
{
protected:
    // The first pass of the first subshader of a shader with this pass body
    // (no programs: the pass is converted, then removed as unsupported, so
    // the tree is converted by hand).
    Tessary::PassState& Convert(const std::string& body)
    {
        const std::string text = ShaderText("Test/State", {CompiledPass(0, 1, body)});
        shader = MakeShaderAsset(text, {TestProgram{}, TestProgram{}});
        EXPECT_NE(shader->GetParsedShader(), nullptr);
        return shader->GetParsedShader()->GetSubShader(0).GetPass(0)->GetState();
    }

    ShaderAssetPtr shader;
    ShaderPropertySheet material{kMemShader};
};
}

TEST_F(PassStateTest, PropertyValuesGiveOneRecordPerStateKey)
{
    Tessary::PassState& state = Convert("ZWrite [_Write]");
    const int32_t write = InternShaderPropertyName("_Write");
    // With a single referenced name, the keys below can be computed from `&write` and a count of
    // 1.
    ASSERT_EQ(state.GetReferencedNames().size(), 1u);

    material.SetFloat(write, false, 0.0f);
    // The key depends on the values in the sheet at this moment, so it must be computed after
    // SetFloat and before the sheet changes again.
    const uint32_t offKey = Tessary::ComputeStateKey(&write, 1, &material, nullptr);
    const Tessary::StateObjectRecord& off = state.CreateStateObjects(offKey, &material, nullptr);
    material.SetFloat(write, false, 1.0f);
    const uint32_t onKey = Tessary::ComputeStateKey(&write, 1, &material, nullptr);
    const Tessary::StateObjectRecord& on = state.CreateStateObjects(onKey, &material, nullptr);

    EXPECT_NE(offKey, onKey);
    // Found again by key rather than read through `off`, which was taken before the second record
    // was made.
    EXPECT_EQ(state.FindStateObjects(offKey).depth.depthWrite, 0);
    EXPECT_EQ(on.depth.depthWrite, 1);
    EXPECT_NE(state.FindStateObjects(offKey).depthState, on.depthState);
    (void)off;
    // A known key is served from the cache; an unknown one falls back to
    // the first record (key 0).
    EXPECT_EQ(state.GetStateObjectCount(), 3u);
    state.CreateStateObjects(onKey, &material, nullptr);
    EXPECT_EQ(state.GetStateObjectCount(), 3u);
    EXPECT_EQ(state.FindStateObjects(12345).key, 0u);
}

TEST_F(PassStateTest, ShadowCasterUnitOffsetBecomesNoBias)
{
    struct Case
    {
        const char* body;
        int32_t bias;
        float slope;
    };
    // The first number of Offset is the slope factor and the second the constant bias, as the
    // second row shows: 1, 2 gives slope 1 and bias 2. Only the pair 1, 1 in a ShadowCaster pass
    // turns into zero; the same pair without that tag is kept.
    const Case cases[] = {
        {"Tags { \"LightMode\"=\"ShadowCaster\" } Offset 1, 1", 0, 0.0f},
        {"Tags { \"LightMode\"=\"ShadowCaster\" } Offset 1, 2", 2, 1.0f},
        {"Offset 1, 1", 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        // No values come from properties here, so the record of key 0 already holds the final
        // state.
        const Tessary::StateObjectRecord& record = Convert(c.body).FindStateObjects(0);
        EXPECT_EQ(record.raster.depthBias, c.bias) << c.body;
        EXPECT_EQ(record.raster.slopeScaledDepthBias, c.slope) << c.body;
    }
}

TEST_F(PassStateTest, PropertyValuesAreClampedIntoTheDeviceRanges)
{
    Tessary::PassState& state = Convert("BlendOp [_Op] Blend [_Src] [_Dst] ColorMask [_Mask] ZTest [_Test] Cull [_Cull]");
    material.SetFloat(InternShaderPropertyName("_Op"), false, 40.0f);
    material.SetFloat(InternShaderPropertyName("_Src"), false, -3.0f);
    material.SetFloat(InternShaderPropertyName("_Dst"), false, 1e30f);
    // Converting NaN or a number as large as 1e30 to an integer is undefined in C++, so both have
    // to be caught while still floats. NaN ends as 0 and 1e30 as the top factor, 10.
    material.SetFloat(InternShaderPropertyName("_Mask"), false, std::numeric_limits<float>::quiet_NaN());
    // Within range once the fraction is dropped: 8.9 gives 8.
    material.SetFloat(InternShaderPropertyName("_Test"), false, 8.9f);
    material.SetFloat(InternShaderPropertyName("_Cull"), false, 7.0f);
    // The key is picked by hand; it must not be 0, because that record exists already and would be
    // returned without reading the material.
    const Tessary::StateObjectRecord& record = state.CreateStateObjects(1, &material, nullptr);
    EXPECT_EQ(record.blend.blendOp, 35);
    EXPECT_EQ(record.blend.srcBlend, 0);
    EXPECT_EQ(record.blend.dstBlend, 10);
    EXPECT_EQ(record.blend.renderTargetWriteMask, 0u);
    EXPECT_EQ(record.depth.depthFunc, 8);
    EXPECT_EQ(record.raster.cullMode, 2);
}

TEST_F(PassStateTest, StencilFacesFollowTheCullMode)
{
    // Equal (3) for both faces: with back-face culling the front faces use
    // the both-faces set; front-face culling leaves the front set (Always).
    const Tessary::StateObjectRecord& back =
        Convert("Cull Back Stencil { Ref 2 Comp Equal Pass Replace }").FindStateObjects(0);
    EXPECT_EQ(back.stencil.stencilEnable, 1);
    EXPECT_EQ(back.stencil.stencilFuncFront, 3);
    EXPECT_EQ(back.stencil.stencilPassOpFront, 2);
    // With back faces culled, the back set keeps its default of 8 (Always). The front culling case
    // below is the mirror image: 8 in front and 3 at the back.
    EXPECT_EQ(back.stencil.stencilFuncBack, 8);

    const Tessary::StateObjectRecord& front = Convert("Cull Front Stencil { Comp Equal }").FindStateObjects(0);
    EXPECT_EQ(front.stencil.stencilFuncFront, 8);
    EXPECT_EQ(front.stencil.stencilFuncBack, 3);

    const Tessary::StateObjectRecord& none = Convert("").FindStateObjects(0);
    EXPECT_EQ(none.stencil.stencilEnable, 0);
}

TEST_F(PassStateTest, BlendCapabilityTest)
{
    struct Case
    {
        const char* body;
        // A pointer to member lets the loop switch on exactly the capability that the row names.
        bool GraphicsCaps::*capability; // null: supported as it stands
    };
    const Case cases[] = {
        {"Blend SrcColor Zero", &GraphicsCaps::hasBlendOwnColorFactors},
        {"Blend One DstColor", &GraphicsCaps::hasBlendOwnColorFactors},
        {"Blend One Zero, One One", &GraphicsCaps::hasSeparateAlphaBlend},
        {"BlendOp Sub", &GraphicsCaps::hasBlendSubtract},
        {"BlendOp RevSub", &GraphicsCaps::hasBlendReverseSubtract},
        {"BlendOp Max", &GraphicsCaps::hasBlendMinMax},
        {"BlendOp LogicalXor", &GraphicsCaps::hasBlendLogicOps},
        {"BlendOp Multiply", &GraphicsCaps::hasBlendAdvanced},
        {"Blend DstColor Zero", nullptr},
    };
    // The device can do it all, so that every pass is kept.
    GraphicsCaps& current = GetGraphicsCaps();
    // Convert reads the pass back from the finished shader, so a blend mode refused by the current
    // device would leave no pass to ask. The refusals are tested against the separate `caps`
    // below.
    current.hasBlendOwnColorFactors = current.hasSeparateAlphaBlend = current.hasBlendSubtract = true;
    current.hasBlendReverseSubtract = current.hasBlendMinMax = current.hasBlendLogicOps = true;
    current.hasBlendAdvanced = true;
    for (const Case& c : cases)
    {
        const Tessary::PassState& state = Convert(c.body);
        GraphicsCaps caps;
        if (c.capability == nullptr)
        {
            // Asked with default capabilities, none of them switched on: a destination colour as
            // source factor needs no special support.
            EXPECT_TRUE(state.IsBlendSupported(caps)) << c.body;
            continue;
        }
        // Separate alpha is granted unless it is the capability under test, so a refusal cannot
        // come from it by accident. For "BlendOp Sub" this leaves subtraction as the missing one.
        caps.hasSeparateAlphaBlend = c.capability != &GraphicsCaps::hasSeparateAlphaBlend;
        EXPECT_FALSE(state.IsBlendSupported(caps)) << c.body;
        caps.*c.capability = true;
        // Together with the refusal above, this shows that the one named capability makes the
        // difference.
        EXPECT_TRUE(state.IsBlendSupported(caps)) << c.body;
    }
    // An advanced colour operation needs the same alpha operation, whatever
    // the device: the pass goes.
    LogCapture log;
    const std::string text = ShaderText("Test/Advanced", {CompiledPass(0, 1, "BlendOp Multiply, Add")});
    // Multiply for colour with Add for alpha is refused even with the capabilities enabled above.
    // As it is the only pass, the whole shader becomes unsupported.
    EXPECT_FALSE(MakeShaderAsset(text, {TestProgram{}, TestProgram{}})->IsSupported());
}
