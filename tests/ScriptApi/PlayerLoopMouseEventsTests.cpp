// The managed mouse events in a frame of the player loop once the engine's
// start-up filled its seams: the pointer's messages reach the object a
// camera finds under it, without a script calling SendMouseEvents itself.
#include "Runtime/Player/EngineSeams.h"
#include "Runtime/Settings/BuildSettings.h"
#include "tests/ScriptApi/ScriptFramesTest.h"

namespace
{
std::string CallMouseProbe(const char* method)
{
    ScriptingInvocation call(ManagedTestClass("MouseFrameProbe"), method);
    ScriptingObject* result = call.Invoke();
    return result != nullptr ? ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result)) : std::string();
}

class PlayerLoopMouseEventsTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        ProduceManager<BuildSettings>(ManagerContext::kBuildSettings);
        InstallEngineSeams();
    }
    void TearDown() override
    {
        UninstallEngineSeams();
        DestroyManager(ManagerContext::kBuildSettings);
        ScriptFramesTest::TearDown();
    }
};
}

TEST_F(PlayerLoopMouseEventsTest, AFrameSendsThePointersMessagesToWhatIsUnderIt)
{
    CallMouseProbe("Arrange");
    Frame(0.016);
    EXPECT_EQ(CallMouseProbe("TakeReceived"), "OnMouseEntered Target\nOnMouseHovered Target");
    static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings))->usesOnMouseEvents = false;
    Frame(0.016);
    EXPECT_EQ(CallMouseProbe("TakeReceived"), "") << "a build without mouse-event scripts sends nothing";
}
