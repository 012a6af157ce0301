// Graphics::Blit and BlitCopy on the recording device: passes, the quad's
// texture coordinates, when the destination is bound, the copy material,
// and the surfaces a blit inside an image filter binds.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Camera/RenderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Builds the source of a shader with one texture property and two identical passes. Two passes let
// the tests tell "all passes" from "one pass" by counting quads. Callers supply one TestProgram
// for each pass.
std::string TwoPassBlitShader(const std::string& name)
{
    return "Shader \"" + name + "\" {\nProperties {\n _MainTex (\"Texture\", any) = \"\" { }\n}\nSubShader {\n" +
           CompiledPass(0, 1) + CompiledPass(0, 1) + "}\n}\n";
}

// Blits depend on state outside the fixture: the active render texture, the device's
// pending-target flag, the filter chain and the script mapper. SetUp puts the first three in a
// known state, and TearDown clears what a test may have left pointing at its own objects.
class BlitTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        EnableRenderTextures();
        shaders.push_back(MakeShaderAsset(TwoPassBlitShader("Test/Blit"), {TestProgram{}, TestProgram{}}));
        material = MakeMaterial(shaders.back().get());
        RenderTexture::SetActive(nullptr);
        device.SetPendingRenderTarget(false);
        GetImageFilterChainState() = ImageFilterChainState{};
        // Last in SetUp, so the tests see only the calls they cause.
        device.ClearLog();
    }
    void TearDown() override
    {
        // The active target is released first, so it does not point at one of the textures
        // destroyed next.
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : textures)
            Object::DestroySingleObject(texture);
        textures.clear();
        if (mapper != nullptr)
        {
            // The manager slot is emptied before the mapper is destroyed, so nothing can look up a
            // dead object through it.
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            Object::DestroySingleObject(mapper);
        }
        GetImageFilterChainState() = ImageFilterChainState{};
        CameraRenderTest::TearDown();
    }
    // Size and sample count are set before Create, which makes the surfaces from them. The
    // fixture's list owns the texture until TearDown.
    RenderTexture* MakeTexture(int32_t width, int32_t height, int32_t antiAliasing = 1)
    {
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetAntiAliasing(antiAliasing);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->Create());
        textures.push_back(texture);
        return texture;
    }
    // A script mapper listing the copy shader (or none).
    void InstallMapper(bool withCopyShader)
    {
        // Overwrites the member without destroying an earlier mapper. A test that installs a
        // second one first empties the slot and destroys the old one itself.
        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        if (withCopyShader)
        {
            shaders.push_back(MakeShaderAsset(TwoPassBlitShader("Hidden/BlitCopy"), {TestProgram{}, TestProgram{}}));
            mapper->AddShader(shaders.back().get(), "Hidden/BlitCopy");
        }
    }
    // Supplies the fixture's material and an identity scale and offset, leaving the source,
    // destination, pass and target request to the test.
    void Blit(Texture* source, RenderTexture* destination, int32_t pass, bool setTarget = false)
    {
        Graphics::Blit(source, destination, material, pass, setTarget, -1, Vector2f(1, 1), Vector2f(0, 0));
    }
    // The v coordinates of the quads drawn, in vertex order.
    std::vector<float> QuadV() const
    {
        std::vector<float> v;
        for (const std::string& call : DeviceCalls({"ImmediateTexCoordAll("}))
        {
            float x, y, z;
            // Keeps the second coordinate only. The pattern must follow the device's log format
            // exactly, since calls that do not parse are skipped without a word.
            if (std::sscanf(call.c_str(), "ImmediateTexCoordAll(%g, %g, %g)", &x, &y, &z) == 3)
                v.push_back(y);
        }
        return v;
    }

    Material* material = nullptr;
    ScriptMapper* mapper = nullptr;
    std::vector<RenderTexture*> textures;
    LogCapture capture;
};

// Pass -1 draws every pass, 0 and 1 draw one each, and any other number draws nothing and logs an
// error. The number of quads is the number of passes drawn.
TEST_F(BlitTest, DrawsTheChosenPassesAndRefusesOthersOnEveryCall)
{
    const struct
    {
        int32_t pass;
        size_t quads;
    } cases[] = {{-1, 2}, {0, 1}, {1, 1}, {5, 0}, {-2, 0}};
    for (const auto& c : cases)
    {
        device.ClearLog();
        Blit(nullptr, nullptr, c.pass);
        EXPECT_EQ(c.quads, DeviceCalls({"ImmediateBegin("}).size()) << c.pass;
    }
    Blit(nullptr, nullptr, 5);
    const std::string error = "Invalid pass number (5) for Graphics.Blit. Material=" + std::string(material->GetName()) +
                              ", npasses=2";
    // One message comes from the case with pass 5 and one from the extra call above, which shows
    // that the error is not limited to its first occurrence. The -2 case logs another number and
    // is not counted here.
    EXPECT_EQ(2, capture.CountMessages(error.c_str()));
}

// A negative vertical texel size marks a flipped source, and the quad answers by replacing each v
// with 1 - v: 0, 1, 1, 0 becomes 1, 0, 0, 1. Pass 0 is chosen so that one quad, and thus four
// values, is logged.
TEST_F(BlitTest, TheQuadFollowsTheSourcesVerticalTexelSign)
{
    RenderTexture* source = MakeTexture(16, 16);
    const int32_t mainTex = ShaderPropertyName("_MainTex").GetID();
    Blit(source, nullptr, 0);
    EXPECT_EQ((std::vector<float>{0, 1, 1, 0}), QuadV());

    source->SetTexelSize(source->GetTexelSizeX(), -source->GetTexelSizeY());
    device.ClearLog();
    Blit(source, nullptr, 0);
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), QuadV());
    // The material lets go of the source afterwards.
    EXPECT_EQ(0, material->GetTextureInstanceID(mainTex));
}

// Starts with the case where no reason to bind applies, then tries each of the three reasons
// alone. The blit otherwise draws into whatever is active, even though a destination was passed.
TEST_F(BlitTest, TheDestinationIsBoundWhenAskedMultisampledOrPending)
{
    RenderTexture* destination = MakeTexture(16, 16);
    RenderTexture* multisampled = MakeTexture(16, 16, 4);

    // Into the active target as it is: nothing bound.
    Blit(nullptr, destination, 0);
    EXPECT_TRUE(DeviceCalls({"SetRenderTargets("}).empty());

    unsigned flags = 0;
    void* color = nullptr;
    // Looks at the first call that either binds targets or begins a quad. If the quad came first,
    // the pattern would not match and the result would be false, so success also proves that the
    // binding precedes the drawing. On success color and flags hold the values that were bound.
    const auto firstBinding = [&]() {
        const std::vector<std::string> calls = DeviceCalls({"SetRenderTargets(", "ImmediateBegin("});
        int count, mip, face;
        void* depth;
        return !calls.empty() && std::sscanf(calls[0].c_str(), "SetRenderTargets(%d, %p, %p, %d, %d, %u)", &count,
                                             &color, &depth, &mip, &face, &flags) == 6;
    };

    // A multisampled active target: bound first, with the device flag.
    RenderTexture::SetActive(multisampled);
    device.ClearLog();
    Blit(nullptr, destination, 0);
    ASSERT_TRUE(firstBinding());
    EXPECT_EQ(destination->GetColorSurface(), color);
    EXPECT_NE(0u, flags & 8u);

    for (const bool pending : {false, true})
    {
        RenderTexture::SetActive(nullptr);
        device.SetPendingRenderTarget(pending);
        device.ClearLog();
        // The two remaining reasons take turns: with nothing pending the caller asks for the
        // target, and with a pending target the caller does not ask.
        Blit(nullptr, destination, 0, !pending);
        ASSERT_TRUE(firstBinding()) << pending;
        EXPECT_EQ(destination->GetColorSurface(), color) << pending;
        EXPECT_EQ(0u, flags & 8u) << pending;
    }
}

// Goes through the outcomes in turn: no copy shader, a copy through the shader, and a grab when
// there is no source.
TEST_F(BlitTest, BlitCopyUsesTheCopyShaderOrGrabsTheActiveTarget)
{
    InstallMapper(false);
    BlitCopy(nullptr, nullptr);
    BlitCopy(nullptr, nullptr);
    // Two failed calls give two messages, so a missing shader is reported on each call. It is also
    // not remembered as a final failure: the copy further down works once a mapper lists the
    // shader.
    EXPECT_EQ(2, capture.CountMessages("Unable to use Blit. Shader is not yet initialized!"));
    EXPECT_TRUE(DeviceCalls({"ImmediateBegin("}).empty());

    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    Object::DestroySingleObject(mapper);
    InstallMapper(true);
    RenderTexture* source = MakeTexture(8, 8);
    RenderTexture* destination = MakeTexture(16, 16);
    device.ClearLog();
    BlitCopy(source, destination);
    // The copy draws all passes of its shader, and the test shader has two.
    EXPECT_EQ(2u, DeviceCalls({"ImmediateBegin("}).size());
    Material* copy = GetBlitCopyMaterial();
    ASSERT_NE(nullptr, copy);
    // Asking twice returns the same material, so it is made once and kept.
    EXPECT_EQ(copy, GetBlitCopyMaterial());
    EXPECT_EQ(61, copy->GetHideFlags());
    // Unlike the grabs, a copy by quad has to bind its destination, and it stays active
    // afterwards.
    EXPECT_EQ(destination, RenderTexture::GetActive());

    // Only a destination: the active target's pixels are grabbed, no quad.
    device.ClearLog();
    BlitCopy(nullptr, destination);
    EXPECT_TRUE(DeviceCalls({"ImmediateBegin("}).empty());
    const std::vector<std::string> grabs = DeviceCalls({"GrabIntoRenderTexture("});
    ASSERT_EQ(1u, grabs.size());
    // The grabbed area takes the destination's size, starting at the origin.
    EXPECT_NE(std::string::npos, grabs[0].find(", 0, 0, 16, 16)"));
    // This material is on none of the fixture's lists, so the test destroys it.
    Object::DestroySingleObject(copy);
}

// Without the copy shader a render texture of the destination's size is
// bound and grabbed into it; any other source is lost, logged.
TEST_F(BlitTest, BlitCopyWithoutTheCopyShaderCopiesARenderTextureOfTheSameSize)
{
    InstallMapper(false);
    RenderTexture* source = MakeTexture(16, 16);
    RenderTexture* destination = MakeTexture(16, 16);
    device.ClearLog();
    BlitCopy(source, destination);
    // A grab reads from the active target, so the source has to be made active first, and it stays
    // so.
    EXPECT_EQ(source, RenderTexture::GetActive());
    const std::vector<std::string> grabs = DeviceCalls({"GrabIntoRenderTexture("});
    ASSERT_EQ(1u, grabs.size());
    EXPECT_NE(std::string::npos, grabs[0].find(", 0, 0, 16, 16)"));
    EXPECT_EQ(0, capture.CountMessages("Unable to use Blit. Shader is not yet initialized!"));

    device.ClearLog();
    // An 8 by 8 source does not match the 16 by 16 destination, so nothing is grabbed and the
    // shader error appears instead.
    BlitCopy(MakeTexture(8, 8), destination);
    EXPECT_TRUE(DeviceCalls({"GrabIntoRenderTexture("}).empty());
    EXPECT_EQ(1, capture.CountMessages("Unable to use Blit. Shader is not yet initialized!"));
}

// The start-up check returns true only when it has nothing to report. The cases take away one
// thing at a time, and the last one has no mapper at all: then the copy shader is not reported
// either, since there is no list to search.
TEST_F(BlitTest, StartUpNamesEachMissingPlayerShader)
{
    struct Case
    {
        bool errorShader, mapper, copyShader;
        int32_t errorMessages, copyMessages;
    };
    // Counts messages that contain the given part, so the test does not depend on the full
    // wording.
    const auto logged = [](const std::string& part) {
        int32_t count = 0;
        for (const std::string& message : LogCapture::Messages())
            count += message.find(part) != std::string::npos ? 1 : 0;
        return count;
    };
    for (const Case& c : {Case{true, true, true, 0, 0}, Case{false, true, true, 1, 0}, Case{true, true, false, 0, 1},
                          Case{true, false, false, 0, 0}})
    {
        // Messages gather over the whole test, so each case starts from an empty log.
        capture.Clear();
        Shader::SetErrorShader(c.errorShader ? shaders.front().get() : nullptr);
        if (c.mapper)
            InstallMapper(c.copyShader);
        EXPECT_EQ(c.errorMessages + c.copyMessages == 0, ReportMissingPlayerShaders());
        EXPECT_EQ(c.errorMessages, logged("Internal-ErrorShader.shader"));
        EXPECT_EQ(c.copyMessages, logged("Hidden/BlitCopy is missing"));
        Shader::SetErrorShader(nullptr);
        if (mapper != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            Object::DestroySingleObject(mapper);
            // Reset so that TearDown, or the next case without a mapper, does not destroy the same
            // object again.
            mapper = nullptr;
        }
    }
}

// The final target borrows the depth surface of the chain's source when a filter is running and
// both have the same size. The test changes one condition at a time and looks at which depth comes
// back.
TEST_F(BlitTest, InsideAFilterTheFinalTargetTakesTheChainSourcesDepth)
{
    RenderTexture* source = MakeTexture(32, 32);
    RenderTexture* target = MakeTexture(32, 32);
    RenderTexture* smaller = MakeTexture(16, 16);
    ImageFilterChainState& chain = GetImageFilterChainState();
    chain.source = source;
    chain.finalTarget = target;

    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    ASSERT_TRUE(GetRenderSurfacesForTarget(target, color, depth));
    EXPECT_EQ(target->GetDepthSurface(), depth);  // not inside a filter

    chain.insideFilter = true;
    ASSERT_TRUE(GetRenderSurfacesForTarget(target, color, depth));
    EXPECT_EQ(target->GetColorSurface(), color);
    // Only the depth is swapped; the colour is still the target's own.
    EXPECT_EQ(source->GetDepthSurface(), depth);

    // The source is 32 by 32 and this target 16 by 16, so their colour and depth would not match
    // in size if the depth were borrowed.
    chain.finalTarget = smaller;  // another size keeps its own depth
    ASSERT_TRUE(GetRenderSurfacesForTarget(smaller, color, depth));
    EXPECT_EQ(smaller->GetDepthSurface(), depth);

    // Without render textures nothing can be made: refused.
    GetGraphicsCaps().hasRenderTextures = false;
    EXPECT_FALSE(GetRenderSurfacesForTarget(target, color, depth));
    // The capabilities are global, so the flag is put back before the fixture destroys its render
    // textures.
    GetGraphicsCaps().hasRenderTextures = true;
}
} // namespace
