// The forward loop: pass entries, batching and the render-queue renderables.
#include <cstring>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/RenderLoops/ForwardLoop.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "tests/Camera/RenderTestSupport.h"

namespace
{
// The recording callback has no object to hold results, so the words gather here.
// RecordPassEntries only appends, so a test clears the list before each Run.
std::vector<uint32_t> s_PassWords;
// Stands in for the real forward loop once it is passed to SetForwardRenderLoop. It builds the
// entries for the items it is handed and keeps only their packed words, drawing nothing. The call
// for the other half returns early and leaves the list untouched.
void RecordPassEntries(RenderLoopContext& context, dynamic_array<RenderItem>& items, bool opaqueHalf, bool)
{
    if (!opaqueHalf)
        return;
    dynamic_array<PassEntry> entries(kMemTempAlloc);
    dynamic_array<uint8_t> lightSets(kMemTempAlloc);
    dynamic_array<uint32_t> offsets(kMemTempAlloc);
    ForwardLoop::BuildPassEntries(context, items, nullptr, entries, lightSets, offsets);
    for (const PassEntry& entry : entries)
        s_PassWords.push_back(entry.passWord);
}

// Logs its name instead of drawing. The test passes the same vector the draw recorders write to,
// so the position of a renderable among the draws can be compared directly. The log is held by
// pointer and must outlive the renderable.
class RecordingRenderable : public CustomRenderable
{
public:
    RecordingRenderable(std::vector<std::string>& log, std::string name) : m_Log(&log), m_Name(std::move(name)) {}
    void RenderRenderable(const CullingOutput&, ShaderKeywordSet&) override { m_Log->push_back(m_Name); }

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
};

// A light set whose main light differs for every renderer, counted.
int s_LightSetBuilds = 0;
// Appends one set to the shared byte buffer. Using the renderer's address as the main light makes
// the sets of two renderers differ, while the value-initialised remaining fields stay equal, so
// the main light alone can tell two sets apart.
void BuildDistinctMainLightSet(dynamic_array<uint8_t>& buffer, const ForwardLightEntry*, int32_t, const void*,
                               const VisibleRenderer& visible, const ForwardLightSetup&)
{
    ++s_LightSetBuilds;
    ForwardLightSet set{};
    set.mainLight = visible.renderer;
    set.lastLightFade = set.secondFade = 1.0f;
    // The offset is the old size, read before the buffer grows. The data pointer is fetched after
    // the resize, because growing may move the storage.
    const size_t offset = buffer.size();
    buffer.resize_uninitialized(offset + sizeof(set));
    std::memcpy(buffer.data() + offset, &set, sizeof(set));
}

constexpr uint32_t kFirst = kPassEntryFirstPass;
constexpr uint32_t kMultiple = kPassEntryMultiplePasses;
}

// Each case draws one renderer with a fresh shader and compares the packed words in order. The
// first bit belongs to the first usable pass, and the multiple bit appears on every entry once
// more than one pass is usable. Passes that are filtered out do not count: three passes with one
// usable leave the multiple bit clear.
TEST_F(CameraRenderTest, UsablePassesBecomeEntriesWithTheirIndexLightModeAndFirstAndMultipleBits)
{
    struct Case
    {
        std::vector<std::string> passes;
        int32_t renderingPath;
        std::vector<uint32_t> words;
    };
    // A word holds the pass index in its low bits and the light mode from bit 8 up. For example,
    // 1u | 4u << 8 | kMultiple is pass 1 with light mode 4, not the first entry, in a shader with
    // several usable passes. The shift binds tighter than the or.
    const Case cases[] = {
        // An ALWAYS-only shader: one entry, first set, multiple clear.
        {{"Always"}, kRenderPathForward, {kFirst}},
        {{"Always", "ForwardBase"}, kRenderPathForward, {kFirst | kMultiple, 1u | 4u << 8 | kMultiple}},
        // FORWARDADD needs additional pixel lights; SHADOWCASTER never draws.
        {{"ForwardBase", "ForwardAdd", "ShadowCaster"}, kRenderPathForward, {4u << 8 | kFirst}},
        // Vertex-lit mode: a FORWARDBASE-only shader draws nothing.
        {{"ForwardBase"}, kRenderPathVertexLit, {}},
        {{"Vertex", "VertexLM"}, kRenderPathVertexLit, {1u << 8 | kFirst}},
        // No forward subshader: the vertex-lit one, in forward mode too.
        {{"Vertex"}, kRenderPathForward, {1u << 8 | kFirst}},
    };
    SetForwardRenderLoop(&RecordPassEntries);
    for (const Case& c : cases)
    {
        DrawRecorder& renderer = MakeRecorder("r", MakeMaterial(MakeShader(c.passes)));
        CullingOutput output;
        AddVisible(output, renderer, Vector3f(0, 0, 10));
        // The path is set on the culling output as well as passed to Run, so the two agree for
        // every case.
        output.renderingPath = c.renderingPath;
        s_PassWords.clear();
        camera->GetRenderLoop()->Run(c.renderingPath, output, nullptr, false);
        EXPECT_EQ(c.words, s_PassWords) << c.passes[0] << " path " << c.renderingPath;
    }
}

// Two recorders with the same material and lights first merge into one logged draw, "quad x2".
// Changing the kind of one of them, with everything else left alone, must then produce two
// separate draws.
TEST_F(CameraRenderTest, ItemsOfOneMaterialPassAndLightSetDrawAsOneMultiDrawAndAKindChangeSplitsThem)
{
    Material* material = MakeMaterial(MakeShader({"Always"}));
    DrawRecorder& first = MakeRecorder("quad", material);
    DrawRecorder& second = MakeRecorder("quad", material);
    CullingOutput output;
    AddVisible(output, first, Vector3f(0, 0, 10));
    AddVisible(output, second, Vector3f(1, 0, 10));
    camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);
    EXPECT_EQ(std::vector<std::string>{"quad x2"}, draws);

    draws.clear();
    second.SetKind(3);
    camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);
    EXPECT_EQ(2u, draws.size());
    EXPECT_EQ("quad", draws[0]);
    EXPECT_EQ("quad", draws[1]);
}

// Passes that read no lights take no light set of their own: items whose
// lights differ still draw as one. A subshader with a lit pass builds each
// item's set.
TEST_F(CameraRenderTest, UnlitItemsShareALightSetAndBatchWhateverLightsReachThem)
{
    // With this builder no two items have equal light sets, so a merged draw is possible only when
    // the sets were never built for the items.
    GetRenderLoopLighting().buildForwardLightSet = &BuildDistinctMainLightSet;
    struct Case
    {
        std::vector<std::string> passes;
        int builds;
    };
    // Builds are counted per item, not per pass: two items with the Always and ForwardBase passes
    // give 2 builds, not 4.
    const Case cases[] = {{{"Always"}, 0}, {{"ForwardBase"}, 2}, {{"Always", "ForwardBase"}, 2}};
    for (const Case& c : cases)
    {
        Material* material = MakeMaterial(MakeShader(c.passes));
        DrawRecorder& first = MakeRecorder("quad", material);
        DrawRecorder& second = MakeRecorder("quad", material);
        CullingOutput output;
        AddVisible(output, first, Vector3f(0, 0, 10));
        AddVisible(output, second, Vector3f(1, 0, 10));
        // The counter and the draw log outlive a case, so both restart before each Run.
        s_LightSetBuilds = 0;
        draws.clear();
        camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);
        EXPECT_EQ(c.builds, s_LightSetBuilds) << c.passes.size() << " passes, first " << c.passes[0];
        if (c.builds == 0)
        {
            EXPECT_EQ(std::vector<std::string>{"quad x2"}, draws);
        }
    }
}

// The renderables and the draws write to one log, which makes their interleaving visible. At an
// equal queue the renderable goes first: R2000 comes ahead of the draw at 2000.
TEST_F(CameraRenderTest, QueueRenderablesRunOnceBetweenTheQueuesOfTheirHalf)
{
    // A manager may already exist. The test creates one only when there is none, and destroys only
    // one it created.
    const bool madeManager = GetRenderManagerPtr() == nullptr;
    if (madeManager)
        CreateRenderManager();
    std::vector<std::unique_ptr<RecordingRenderable>> renderables;
    for (int32_t queue : {1000, 2000, 3000, 4500})
    {
        renderables.push_back(std::make_unique<RecordingRenderable>(draws, "R" + std::to_string(queue)));
        // The manager is given a raw pointer while the vector keeps ownership, so each renderable
        // has to be removed again before the vector goes away.
        GetRenderManager().AddCustomRenderable(renderables.back().get(), queue);
    }
    Shader* shader = MakeShader({"Always"});
    DrawRecorder& opaque = MakeRecorder("o", MakeMaterial(shader, 2000));
    DrawRecorder& nearTransparent = MakeRecorder("t2600", MakeMaterial(shader, 2600));
    // This one is farther away than the 2600 item, yet it is expected after it: the queue decides
    // before the distance does.
    DrawRecorder& farTransparent = MakeRecorder("t3500", MakeMaterial(shader, 3500));
    CullingOutput output;
    AddVisible(output, opaque, Vector3f(0, 0, 10));
    AddVisible(output, nearTransparent, Vector3f(0, 0, 10));
    AddVisible(output, farTransparent, Vector3f(0, 0, 20));
    camera->GetRenderLoop()->Run(kRenderPathForward, output, nullptr, false);
    // The renderable at 2000 belongs to the opaque half only; 3000 comes
    // before the first transparent entry above it, 4500 at the end.
    const std::vector<std::string> expected = {"R1000", "R2000", "o", "t2600", "R3000", "t3500", "R4500"};
    EXPECT_EQ(expected, draws);

    // Removal comes before the manager may be destroyed and before the unique pointers free the
    // renderables. A manager that was there before the test would otherwise keep dangling
    // pointers.
    for (auto& renderable : renderables)
        GetRenderManager().RemoveCustomRenderable(renderable.get());
    if (madeManager)
        DestroyRenderManager();
}

// Calls the pass filter directly, without a camera loop, one row per rule. In vertex-lit mode the
// lightmapped and rgbm flags choose between the Vertex, VertexLM and VertexLMRGBM modes, so a pass
// that fits one combination is refused under another.
TEST_F(CameraRenderTest, PassUsabilityFollowsTheModeLightmapsAndRequirements)
{
    struct Case
    {
        // The pass's requirement must be covered by what is on: 1 against 0 is refused and 1
        // against 1 passes. A pass requirement of 0 asks for nothing.
        uint32_t requirement, passRequirement;
        int32_t lightMode;
        bool lightmapped, rgbm, vertexLit, additional, usable;
    };
    const Case cases[] = {
        {0, 1, kLightModeAlways, false, false, false, false, false},  // soft vegetation asked, not on
        {1, 1, kLightModeAlways, false, false, false, false, true},
        {0, 0, kLightModeVertex, false, false, true, false, true},
        {0, 0, kLightModeVertex, true, false, true, false, false},
        {0, 0, kLightModeVertexLM, true, false, true, false, true},
        {0, 0, kLightModeVertexLM, true, true, true, false, false},
        {0, 0, kLightModeVertexLMRGBM, true, true, true, false, true},
        {0, 0, kLightModeForwardBase, false, false, true, false, false},
        {0, 0, kLightModeForwardBase, false, false, false, false, true},
        {0, 0, kLightModeForwardAdd, false, false, false, false, false},
        {0, 0, kLightModeForwardAdd, false, false, false, true, true},
        {0, 0, kLightModeVertex, false, false, false, false, false},
        {0, 0, kLightModeDeferred, false, false, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.usable, ForwardLoop::IsPassUsable(c.requirement, c.passRequirement, c.lightMode, c.lightmapped,
                                                      c.rgbm, c.vertexLit, c.additional))
            << "mode " << c.lightMode << " vertex-lit " << c.vertexLit << " lightmapped " << c.lightmapped;
}
