// Script behaviours with "OnRenderImage" as the image filters of the camera
// beside them (ImageFilterFixtures.cs): joining and leaving with the
// behaviour's enabled state, the list their method's attributes choose, and
// a camera frame on the recording device handing them the chain's texture.
#include <cstdlib>
#include <sstream>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/ScriptApi/ScriptFramesTest.h"

namespace
{
// Checks how script behaviours join a camera's image filter lists and what a rendered frame passes
// them. The fixture builds one object with a camera; AddFilter attaches managed behaviours to it,
// and Filters reads the lists back from the camera's render loop, so the tests see the engine's
// own state. The first test needs no rendering. The second swaps in a recording device and altered
// capabilities, both process-wide, renders once, and compares the calls the scripts recorded
// before putting the globals back.
class ImageFilterScriptTest : public ScriptFramesTest
{
protected:
    ImageFilterScriptTest() { m_RecordRender = false; }
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        go = CreateGameObjectWithComponents("FilteredCamera", "Transform", "Camera", nullptr);
        camera = go->QueryComponent<Camera>();
        ASSERT_NE(nullptr, camera);
    }
    MonoBehaviour* AddFilter(const char* className)
    {
        return dynamic_object_cast<MonoBehaviour>(AddComponent(*go, kClassMonoBehaviour, ManagedTestClass(className)));
    }
    const ImageFilters& Filters() const { return camera->GetRenderLoop()->GetImageFilters(); }

    GameObject* go = nullptr;
    Camera* camera = nullptr;
};
}

TEST_F(ImageFilterScriptTest, ABehaviourFiltersWhileEnabledInTheListItsAttributesChoose)
{
    MonoBehaviour* everything = AddFilter("ImageFilterProbe");
    ASSERT_NE(nullptr, everything);
    ASSERT_EQ(1u, Filters().GetAfterEverything().size());
    EXPECT_EQ(everything, Filters().GetAfterEverything()[0].object);
    EXPECT_FALSE(Filters().GetAfterEverything()[0].transformsToLDR);
    EXPECT_TRUE(Filters().GetAfterOpaque().empty());

    everything->SetEnabled(false);
    EXPECT_TRUE(Filters().IsEmpty());
    everything->SetEnabled(true);
    EXPECT_EQ(1u, Filters().GetAfterEverything().size());

    MonoBehaviour* opaque = AddFilter("OpaqueImageFilterProbe");
    ASSERT_EQ(1u, Filters().GetAfterOpaque().size());
    EXPECT_EQ(opaque, Filters().GetAfterOpaque()[0].object);
    AddFilter("LowRangeImageFilterProbe");
    // The first probe is enabled again by now, so the low range one lands behind it at index 1.
    ASSERT_EQ(2u, Filters().GetAfterEverything().size());
    EXPECT_TRUE(Filters().GetAfterEverything()[1].transformsToLDR);

    // Without a camera beside it a behaviour filters nothing.
    GameObject* plain = nullptr;
    AddBehaviour("ImageFilterProbe", &plain);
    // Two after everything plus one after opaque, unchanged by the probe on the plain object.
    EXPECT_EQ(3u, Filters().GetCount());
}

TEST_F(ImageFilterScriptTest, ACameraFrameHandsTheFiltersItsTemporary)
{
    RecordingGfxDevice device;
    // A copy, while caps below refers to the live capabilities, so the changes made through it are
    // undone by assigning the copy back at the end.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderTextures = true;
    caps.maxRenderTextureSize = 4096;
    caps.npotRenderTextures = kNPOTFull;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    SetGfxDevice(&device);
    const bool ownPool = GetTempBufferPool() == nullptr;
    if (ownPool)
        CreateTempBufferPool();

    AddFilter("ImageFilterProbe");
    AddFilter("OpaqueImageFilterProbe");
    // Drops what was recorded while the filters were being added, so the string taken after Render
    // belongs to this frame alone.
    TakeCalls();
    CullingOutput output;
    output.culled = true;
    camera->Render(output, 2);
    // "<list>:<source instance ID>" per call: the names of the sources.
    std::istringstream calls(TakeCalls());
    std::vector<std::string> seen;
    for (std::string call; calls >> call;)
    {
        // For "Opaque:-12" the colon is at 6: atoi reads -12 from position 7, and substr keeps
        // "Opaque:", to which the source's name is joined.
        const size_t colon = call.find(':');
        const Object* source = InstanceIDToObject(std::atoi(call.c_str() + colon + 1));
        seen.push_back(call.substr(0, colon + 1) + (source != nullptr ? source->GetName() : "none"));
    }
    EXPECT_EQ((std::vector<std::string>{"Opaque:ImageEffects Temp", "Everything:ImageEffects Temp"}), seen);
    // Temporaries taken for the frame must be back in the pool once it ends.
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());

    GetTempBufferPool()->ReleaseAll();
    if (ownPool)
        DestroyTempBufferPool();
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = savedCaps;
}
