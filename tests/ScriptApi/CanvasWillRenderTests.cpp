// The canvases' will-render call into scripts over real player-loop frames:
// once a frame after LateUpdate, and a listener that throws is logged while
// the frame goes on.
#include "tests/ScriptApi/ScriptFramesTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
void CallListeners(const char* method)
{
    ScriptingInvocation call(ManagedTestClass("WillRenderListeners"), method);
    call.Invoke();
}

class CanvasWillRenderTest : public ScriptFramesTest
{
protected:
    void TearDown() override
    {
        CallListeners("DetachAll");
        ScriptFramesTest::TearDown();
    }
};
}

TEST_F(CanvasWillRenderTest, AListenerIsCalledOncePerFrameAfterLateUpdate)
{
    AddBehaviour("LateUpdateRecorder");
    CallListeners("AttachRecorder");
    EXPECT_EQ(Frames(2, 0.02), (std::vector<std::string>{"LateUpdate WillRender Render", "LateUpdate WillRender Render"}));
}

TEST_F(CanvasWillRenderTest, AThrowingListenerIsLoggedAndTheFrameGoesOn)
{
    CallListeners("AttachThrower");
    LogCapture log;
    EXPECT_EQ(Frames(2, 0.02), (std::vector<std::string>{"Throw Render", "Throw Render"}));
    EXPECT_EQ(2, LogCapture::Count("will-render listener failed"));
}
