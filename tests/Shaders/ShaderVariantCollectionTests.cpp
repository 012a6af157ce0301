/*
 * Runs the warm-up of shader variant collections against fake shaders and a recording device. The
 * warm-up reaches shaders only through a table of functions, which the fixture fills with fakes
 * that read s_Shaders and write the applied passes to s_Applied. The device's log and draws then
 * show what was drawn and whether frames were opened and closed in pairs. The fakes share
 * file-level state, so SetUp resets it before each test, and TearDown removes both the table and
 * the device.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
// Shaders as the warm-up sees them: sub-shaders with a level of detail and
// passes {pass type, pass kind}.
struct FakePass
{
    int32_t type;
    int32_t kind;
    std::string name;
};
struct FakeSubShader
{
    int32_t lod;
    std::vector<FakePass> passes;
};
struct FakeShader
{
    std::vector<FakeSubShader> subShaders;
};

std::map<InstanceID, FakeShader> s_Shaders;
int32_t s_MaximumLOD;
ShaderKeywordSet s_GlobalKeywords;
// "pass name:keyword count" per applied pass.
std::vector<std::string> s_Applied;

// A missing ID gives null, which is how the tests present a shader that is gone. Map nodes do not
// move, so the pointer holds until the map is changed.
const void* Resolve(InstanceID id)
{
    auto it = s_Shaders.find(id);
    return it == s_Shaders.end() ? nullptr : &it->second;
}
int32_t SubShaderCount(const void* shader)
{
    return int32_t(static_cast<const FakeShader*>(shader)->subShaders.size());
}
int32_t SubShaderLOD(const void* shader, int32_t subShader)
{
    return static_cast<const FakeShader*>(shader)->subShaders[subShader].lod;
}
// The first pass of the type wins, and passKind is written only on a match. The const_cast is
// there because the function table deals in plain void pointers; ApplyPass only reads the name.
void* FindPass(const void* shader, int32_t subShader, int32_t passType, int32_t* passKind)
{
    for (const FakePass& pass : static_cast<const FakeShader*>(shader)->subShaders[subShader].passes)
    {
        if (pass.type == passType)
        {
            *passKind = pass.kind;
            return const_cast<FakePass*>(&pass);
        }
    }
    return nullptr;
}
void ApplyPass(void* pass, VertexChannelBindings* channels)
{
    // The count is taken from the global keywords at this moment, so "normal:2" shows that the
    // variant's two keywords were in place when the pass was applied.
    s_Applied.push_back(static_cast<FakePass*>(pass)->name + ":" + std::to_string(s_GlobalKeywords.Count()));
    channels->Bind(kShaderChannelVertex, 0);
}
int32_t MaximumLOD() { return s_MaximumLOD; }
ShaderKeywordSet GetKeywords() { return s_GlobalKeywords; }
void SetKeywords(const ShaderKeywordSet& keywords) { s_GlobalKeywords = keywords; }

const ShaderWarmUpFunctions kFakeShaders = {&Resolve, &SubShaderCount, &SubShaderLOD, &FindPass,
                                            &ApplyPass, &MaximumLOD, &GetKeywords, &SetKeywords};

ShaderKeywordSet Keywords(std::initializer_list<int32_t> indices)
{
    ShaderKeywordSet set;
    for (int32_t index : indices)
        set.Enable(index);
    return set;
}

class ShaderWarmUpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Shaders.clear();
        s_Applied.clear();
        s_MaximumLOD = 300;
        // A keyword that no variant uses, so a test can tell whether the caller's state was
        // restored, and a merged set would show up as a wrong count.
        s_GlobalKeywords = Keywords({kKeywordFogLinear});
        Seam<ShaderWarmUpFunctions>() = kFakeShaders;
        SetGfxDevice(&device);
        // Cleared last, so that the log holds nothing from installing the device.
        device.ClearLog();
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        Seam<ShaderWarmUpFunctions>() = ShaderWarmUpFunctions{};
    }
    // Counts just the draws made from a dynamic vertex buffer.
    size_t DrawCount() const
    {
        size_t draws = 0;
        for (const RecordedDraw& draw : device.GetDraws())
            draws += draw.dynamicVBO ? 1 : 0;
        return draws;
    }
    size_t LogCount(const std::string& prefix) const
    {
        size_t count = 0;
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        for (const std::string& entry : device.GetLog())
            count += entry.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    RecordingGfxDevice device;
};
}

TEST_F(ShaderWarmUpTest, EachVariantDrawsOnceAndOnlyTheFirstTime)
{
    s_Shaders[2] = FakeShader{{{100, {{0, 0, "normal"}, {12, 0, "type12"}, {4, 0, "four"}}}}};
    ShaderVariantCollection collection;
    collection.AddVariant(2, Keywords({kKeywordSpot, kKeywordShadowsSoft}), 0);
    collection.AddVariant(2, Keywords({}), 4);
    collection.AddVariant(2, Keywords({kKeywordPoint}), 12);  // never drawn
    const Matrix4x4f projection = Matrix4x4f::identity().SetTranslate(Vector3f(1, 2, 3));
    device.SetProjectionMatrix(projection);

    collection.WarmUp();
    collection.WarmUp();
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_EQ(DrawCount(), 2u);
    // The fog keyword set in SetUp is not counted: a variant's keywords replace the global ones,
    // giving 2 and 0 rather than 3 and 1.
    EXPECT_EQ(s_Applied, (std::vector<std::string>{"normal:2", "four:0"}));
    // A zero-filled triangle of the 60-byte layout.
    ASSERT_FALSE(device.GetDraws().empty());
    const RecordedDraw& draw = device.GetDraws()[0];
    EXPECT_EQ(draw.stride, 60u);
    EXPECT_EQ(draw.vertexCount, 3u);
    EXPECT_EQ(draw.indexCount, 0u);
    // Three vertices of 60 bytes make the 180 zero bytes.
    EXPECT_EQ(draw.vertices, std::vector<uint8_t>(180, 0));

    // The frame it began is ended; keyword state and matrices come back.
    EXPECT_EQ(LogCount("BeginFrame"), 1u);
    EXPECT_EQ(LogCount("EndFrame"), 1u);
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(s_GlobalKeywords, Keywords({kKeywordFogLinear}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(device.GetProjectionMatrix().GetPtr()[i], projection.GetPtr()[i]) << i;
}

TEST_F(ShaderWarmUpTest, SubShadersAboveTheLevelOfDetailAreSkippedAndOnlyNormalPassesDraw)
{
    // The maximum is 300, so the sub-shader with 400 is passed over and the one with 200 is the
    // first to be searched. The last one has a type 1 pass of kind 0, which would be drawn if the
    // search went on past the grab pass.
    s_Shaders[2] = FakeShader{{{400, {{0, 0, "too detailed"}}}, {200, {{0, 0, "served"}, {1, 1, "grab"}}},
                               {100, {{1, 0, "later sub-shader"}}}}};
    ShaderVariantCollection collection;
    collection.AddVariant(2, Keywords({}), 0);  // the second sub-shader serves it
    collection.AddVariant(2, Keywords({}), 1);  // a grab pass there: the search stops without a draw
    collection.AddVariant(2, Keywords({}), 7);  // no sub-shader has the type
    collection.AddVariant(6, Keywords({}), 0);  // the shader is gone
    collection.WarmUp();
    EXPECT_EQ(s_Applied, (std::vector<std::string>{"served:0"}));
    EXPECT_EQ(DrawCount(), 1u);
}

TEST_F(ShaderWarmUpTest, DeviceThatCannotDrawEndsTheFrameItBegan)
{
    s_Shaders[2] = FakeShader{{{100, {{0, 0, "normal"}}}}};
    ShaderVariantCollection lost;
    lost.AddVariant(2, Keywords({}), 0);
    device.SetDeviceLost(true, false);
    lost.WarmUp();
    EXPECT_EQ(DrawCount(), 0u);
    // The frame has to be closed even when nothing can be drawn, or the caller would be left
    // inside a frame it never opened.
    EXPECT_EQ(LogCount("EndFrame"), 1u);
    EXPECT_FALSE(device.IsInsideFrame());

    device.SetDeviceLost(false, true);
    device.SetFailDynamicVBOChunks(true);
    // A new collection, so the result does not depend on what the first one remembers of its own
    // warm-up.
    ShaderVariantCollection noChunk;
    noChunk.AddVariant(2, Keywords({}), 0);
    noChunk.WarmUp();
    EXPECT_EQ(DrawCount(), 0u);
    EXPECT_EQ(LogCount("EndFrame"), 2u);
    // Covers both halves of the test: no pass is applied when the device is lost, nor when there
    // is no vertex chunk to draw from.
    EXPECT_TRUE(s_Applied.empty());
}

TEST_F(ShaderWarmUpTest, CallersFrameStaysOpenAndAnEmptyCollectionTouchesNothing)
{
    s_Shaders[2] = FakeShader{{{100, {{0, 0, "normal"}}}}};
    ShaderVariantCollection empty;
    empty.WarmUp();
    // An empty collection counts as warmed up, though its log shows that not even a frame was
    // begun.
    EXPECT_TRUE(empty.IsWarmedUp());
    EXPECT_TRUE(device.GetLog().empty());

    device.BeginFrame();
    ShaderVariantCollection collection;
    collection.AddVariant(2, Keywords({}), 0);
    collection.WarmUp();
    EXPECT_EQ(DrawCount(), 1u);
    // The single BeginFrame is the test's own. The warm-up draws inside the open frame and leaves
    // ending it to the caller, which the last line does.
    EXPECT_EQ(LogCount("BeginFrame"), 1u);
    EXPECT_EQ(LogCount("EndFrame"), 0u);
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
}
