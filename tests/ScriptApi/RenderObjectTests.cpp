// "OnRenderObject" of script behaviours through the render manager's list
// (RenderObjectFixtures.cs record their calls).
#include "Runtime/Camera/RenderManager.h"
#include "tests/ScriptApi/ScriptFramesTest.h"

namespace
{
class RenderObjectTest : public ScriptFramesTest
{
protected:
    // The tests compare the whole call log with an exact string, so the fixture switches the base
    // class's m_RecordRender off.
    RenderObjectTest() { m_RecordRender = false; }
};
}

TEST_F(RenderObjectTest, EnabledBehavioursAreCalledOncePerInvocation)
{
    ASSERT_NE(nullptr, GetRenderManagerPtr());
    MonoBehaviour* probe = AddBehaviour("RenderObjectProbe");
    ASSERT_NE(nullptr, probe);
    // Drops whatever was logged while the behaviour was added, so the comparison below starts from
    // an empty log.
    TakeCalls();
    GetRenderManager().InvokeOnRenderObject();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(TakeCalls(), "OnRenderObject OnRenderObject");

    probe->SetEnabled(false);
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(TakeCalls(), "");
    // Enabling again must put the behaviour back exactly once: a double entry would log two calls
    // for the one invocation.
    probe->SetEnabled(true);
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(TakeCalls(), "OnRenderObject");
}

TEST_F(RenderObjectTest, ABehaviourLeavingDuringItsCallIsNotCalledAgainTheOthersOnceEach)
{
    // The quitter stands between two probes, so a walk upset by its leaving would skip the second
    // probe or call it twice.
    AddBehaviour("RenderObjectProbe");
    AddBehaviour("RenderObjectQuitter");
    AddBehaviour("RenderObjectProbe");
    TakeCalls();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(TakeCalls(), "OnRenderObject Quit OnRenderObject");
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(TakeCalls(), "OnRenderObject OnRenderObject");
}
