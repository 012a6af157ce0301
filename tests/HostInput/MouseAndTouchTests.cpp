#include <cfloat>
#include <vector>

#include "tests/HostInput/HostInputFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
class MouseFromTouches : public HostInputTest
{
protected:
    std::vector<InputEvent> TakeEvents()
    {
        std::vector<InputEvent> events;
        InputEvent event;
        while (GetGUIEventManager().GetNextEvent(event))
            events.push_back(event);
        return events;
    }
};

TEST_F(MouseFromTouches, OneFingerDownThenUpPressesAndReleasesButtonZero)
{
    HostFingerDown(1, 100.0f, 100.0f, 1.0);
    Frame();
    std::vector<InputEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseMove);
    EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].clickCount, 1);
    // GUI positions count from the top edge, as the host's points do.
    EXPECT_FLOAT_EQ(events[1].mousePositionX, 100.0f);
    EXPECT_FLOAT_EQ(events[1].mousePositionY, 100.0f);
    EXPECT_TRUE(input->GetKeyDown(323));
    EXPECT_FLOAT_EQ(input->m_MousePosition.y, 668.0f);
    EndFrame();

    HostFingerMove(1, 110.0f, 100.0f, 1.1);
    Frame();
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseDrag);
    EXPECT_FLOAT_EQ(events[0].deltaX, 10.0f);
    EndFrame();

    HostFingerUp(1, 110.0f, 100.0f, 1.2);
    Frame();
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseUp);
    EXPECT_FLOAT_EQ(events[0].mousePositionX, 110.0f);
    EXPECT_EQ(events[1].type, InputEvent::kMouseUp);
    EXPECT_EQ(events[1].mousePositionX, FLT_MAX);
    EXPECT_EQ(events[1].mousePositionY, FLT_MAX);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_TRUE(input->GetKeyUp(323));
    EndFrame();

    Frame();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(MouseFromTouches, TwoFingersHoldButtonsZeroAndOneAtTheirMeanPosition)
{
    HostFingerDown(1, 100.0f, 100.0f, 1.0);
    HostFingerDown(2, 300.0f, 300.0f, 1.0);
    Frame();
    EXPECT_TRUE(input->GetKey(323));
    EXPECT_TRUE(input->GetKey(324));
    EXPECT_FALSE(input->GetKey(325));
    EXPECT_FLOAT_EQ(input->m_MousePosition.x, 200.0f);
    EXPECT_FLOAT_EQ(input->m_MousePosition.y, 568.0f);
    std::vector<InputEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[2].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[2].button, 1);
}

TEST_F(MouseFromTouches, WithoutMouseSimulationOnlyTheKeysStayAlone)
{
    input->m_SimulateMouseWithTouches = false;
    HostFingerDown(1, 100.0f, 100.0f, 1.0);
    Frame();
    EXPECT_FALSE(input->GetKey(323));
    EXPECT_FLOAT_EQ(input->m_MousePosition.x, 100.0f);
    EXPECT_EQ(TakeEvents().size(), 2u);
}

// The host's side of the touch table's cases: frame by frame as the engine
// sees them.
TEST_F(HostInputTest, HostTouchesReachTheTableFrameByFrame)
{
    TouchRecord touch;
    HostFingerDown(7, 0.0f, 0.0f, 2.0);  // the view's top-left
    HostFingerUp(7, 0.0f, 0.0f, 2.01);
    Frame();
    ASSERT_TRUE(TavixGetTouch(0, &touch));
    EXPECT_EQ(touch.phase, kTouchBegan);
    EXPECT_EQ(touch.positionX, 0.0f);
    EXPECT_EQ(touch.positionY, 768.0f);
    Frame();
    ASSERT_TRUE(TavixGetTouch(0, &touch));
    EXPECT_EQ(touch.phase, kTouchEnded);
    Frame();
    EXPECT_EQ(TavixGetTouchCount(), 0);

    // A second tap close by and soon after counts two; far away, one.
    HostFingerDown(8, 4.0f, 3.0f, 2.2);
    Frame();
    ASSERT_TRUE(TavixGetTouch(0, &touch));
    EXPECT_EQ(touch.tapCount, 2);
    HostFingerUp(8, 4.0f, 3.0f, 2.25);
    HostFingerDown(9, 200.0f, 3.0f, 2.3);
    Frame();
    ASSERT_TRUE(TavixGetTouch(1, &touch));
    EXPECT_EQ(touch.tapCount, 1);
}

TEST_F(HostInputTest, TheHostReusesATouchObjectOnlyOnceTheTablesLetGo)
{
    // 100 quick taps between two frames: every one keeps its own object
    // until published, so no tap merges with another.
    for (int32_t i = 0; i < 100; ++i)
    {
        HostFingerDown(i, float(i), 10.0f, 3.0);
        HostFingerUp(i, float(i), 10.0f, 3.0);
    }
    Frame();
    EXPECT_EQ(TavixGetTouchCount(), 100);
    Frame();
    EXPECT_EQ(TavixGetTouchCount(), 100);
    TouchRecord touch;
    ASSERT_TRUE(TavixGetTouch(99, &touch));
    EXPECT_EQ(touch.phase, kTouchEnded);
    EXPECT_FLOAT_EQ(touch.positionX, 99.0f);
}
}  // namespace
