// A script's Light.color reaches the light's shared data and reads back in
// the next frame through the engine's own natives.
#include "Runtime/Lighting/Light.h"
#include "tests/ScriptApi/ScriptFramesTest.h"

namespace
{
class LightFrameTest : public ScriptFramesTest
{
protected:
    LightFrameTest() { m_RecordRender = false; }
};
}

TEST_F(LightFrameTest, AColourSetInOneFrameReadsBackInTheNext)
{
    GameObject* go = nullptr;
    AddBehaviour("LightTinter", &go);
    Light* light = static_cast<Light*>(AddComponent(*go, kClassLight));
    ASSERT_NE(nullptr, light);
    TakeCalls();

    const std::vector<std::string> frames = Frames(2, 0.016);
    EXPECT_EQ("Set", frames[0]);
    EXPECT_EQ(ColorRGBAf(1.0f, 0.5f, 0.25f, 0.75f), light->GetLightData().color);
    EXPECT_EQ("Read 1 0.5 0.25 0.75", frames[1]);
}
