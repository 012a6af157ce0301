#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/SensorInput.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "tests/Support/LogCapture.h"

namespace
{
const float kScreenWidth = 1024.0f, kScreenHeight = 768.0f;

class FixedScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return int32_t(kScreenWidth); }
    int32_t GetHeight() const override { return int32_t(kScreenHeight); }
};

ScreenManager* CreateFixedScreen() { return TAVIX_NEW(FixedScreen, kMemManager)(); }

int s_OverlayA, s_OverlayB;  // their addresses name two host views

// The host's side of a few fingers on a 512 x 384 point main view, twice the
// screen's pixels: every event names the finger's touch and all live ones.
class TouchTable : public testing::Test
{
protected:
    void SetUp() override
    {
        SetScreenManagerFactory(&CreateFixedScreen);
        InitScreenManager();
        Seam<TouchInputSeams>() = TouchInputSeams();
        TavixInputInit();
    }
    void TearDown() override
    {
        TavixResetTouches();
        TavixUnregisterOverlayView(&s_OverlayA);
        TavixUnregisterOverlayView(&s_OverlayB);
        ReleaseScreenManager();
    }

    HostTouch& Finger(size_t index)
    {
        while (fingers.size() <= index)
            fingers.emplace_back();
        HostTouch& touch = fingers[index];
        touch.mainWidth = 512.0f;
        touch.mainHeight = 384.0f;
        return touch;
    }

    // One event of finger index at (x, y) in the given phase.
    void Send(size_t index, int32_t phase, float x, float y, double time = 0.0)
    {
        HostTouch& touch = Finger(index);
        touch.previousX = phase == kTouchBegan ? x : touch.x;
        touch.previousY = phase == kTouchBegan ? y : touch.y;
        touch.x = x;
        touch.y = y;
        touch.phase = phase;
        touch.timestamp = time;
        if (phase == kTouchBegan)
            live.push_back(&touch);
        HostTouch* event[] = {&touch};
        TavixSendTouchesMoved({event, 1}, {live.data(), int32_t(live.size())});
        if (phase == kTouchEnded || phase == kTouchCancelled)
            std::erase(live, &touch);
    }

    TouchRecord Published(int32_t index)
    {
        TouchRecord record = {};
        EXPECT_TRUE(TavixGetTouch(index, &record)) << index;
        return record;
    }

    std::deque<HostTouch> fingers;  // stable addresses: the table holds them
    std::vector<HostTouch*> live;
};

TEST_F(TouchTable, ATapBetweenTwoFramesIsPublishedAsBeganThenEndedThenFreed)
{
    Send(0, kTouchBegan, 10, 10);
    Send(0, kTouchEnded, 10, 10);
    EXPECT_EQ(TavixGetTouchCount(), 0);  // nothing published before the frame

    TavixUpdateTouches();
    ASSERT_EQ(TavixGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchBegan);
    EXPECT_EQ(TavixGetActiveTouchCount(), 1);

    TavixUpdateTouches();
    ASSERT_EQ(TavixGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchEnded);
    EXPECT_EQ(TavixGetActiveTouchCount(), 0);

    TavixUpdateTouches();
    EXPECT_EQ(TavixGetTouchCount(), 0);
    EXPECT_EQ(fingers[0].retainCount, 0);  // both tables let go of it
}

TEST_F(TouchTable, MovesWithinAFrameMergeIntoOneRecordWithTheSummedDelta)
{
    Send(0, kTouchBegan, 100, 100, 1.0);
    TavixUpdateTouches();
    Send(0, kTouchMoved, 110, 100, 1.25);
    Send(0, kTouchMoved, 130, 90, 1.5);
    TavixUpdateTouches();
    ASSERT_EQ(TavixGetTouchCount(), 1);
    TouchRecord moved = Published(0);
    EXPECT_EQ(moved.phase, kTouchMoved);
    EXPECT_FLOAT_EQ(moved.deltaX, 60.0f);  // 30 points, two pixels each
    EXPECT_FLOAT_EQ(moved.deltaY, 20.0f);  // y grows upwards
    EXPECT_FLOAT_EQ(moved.deltaTime, 0.5f);
    EXPECT_FLOAT_EQ(moved.positionX, 260.0f);
    EXPECT_FLOAT_EQ(moved.rawPositionX, 130.0f);

    // A frame without events: stationary, no delta; a move reported after a
    // stationary report in one frame is a move.
    TavixUpdateTouches();
    TouchRecord still = Published(0);
    EXPECT_EQ(still.phase, kTouchStationary);
    EXPECT_EQ(still.deltaX, 0.0f);
    EXPECT_EQ(still.deltaY, 0.0f);
    Send(0, kTouchStationary, 130, 90, 2.0);
    Send(0, kTouchMoved, 131, 90, 2.1);
    TavixUpdateTouches();
    EXPECT_EQ(Published(0).phase, kTouchMoved);
    EXPECT_FLOAT_EQ(Published(0).deltaX, 2.0f);
}

TEST_F(TouchTable, The129thTouchIsDroppedAndTheOthersKeepTheirFingers)
{
    LogCapture log;
    for (size_t i = 0; i < 129; ++i)
        Send(i, kTouchBegan, float(i), 1);
    EXPECT_EQ(LogCapture::CountMessages("Out of free touches!"), 1);
    TavixUpdateTouches();
    ASSERT_EQ(TavixGetTouchCount(), 128);
    for (int32_t i = 0; i < 128; ++i)
        EXPECT_EQ(Published(i).fingerId, i);
    EXPECT_EQ(fingers[128].retainCount, 0);
}

TEST_F(TouchTable, CornersOfTheMainViewMapToTheScreenWithYFlipped)
{
    Send(0, kTouchBegan, 0, 0);
    Send(1, kTouchBegan, 512, 384);
    TavixUpdateTouches();
    EXPECT_EQ(Published(0).positionX, 0.0f);
    EXPECT_EQ(Published(0).positionY, kScreenHeight);
    EXPECT_EQ(Published(1).positionX, kScreenWidth);
    EXPECT_EQ(Published(1).positionY, 0.0f);
}

// An axis whose view size is not positive (or not a number) reads 0, for
// the position and for the previous point its delta is measured from; the
// other axis converts as usual (a 512 x 384 view on the 1024 x 768 screen).
TEST_F(TouchTable, AnAxisWithoutAViewSizeReadsZero)
{
    struct Case
    {
        float width, height;
        bool hasX, hasY;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {512.0f, 384.0f, true, true}, {0.0f, 384.0f, false, true}, {512.0f, -1.0f, true, false},
        {nan, 384.0f, false, true},   {-512.0f, 0.0f, false, false},
    };
    const float x = kScreenWidth * (264.0f / 512.0f), previousX = kScreenWidth * (200.0f / 512.0f);
    const float y = kScreenHeight * (1.0f - 128.0f / 384.0f), previousY = kScreenHeight * (1.0f - 100.0f / 384.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Send(0, kTouchBegan, 200, 100);
        TavixUpdateTouches();
        HostTouch& touch = Finger(0);
        touch.mainWidth = c.width;
        touch.mainHeight = c.height;
        touch.previousX = 200;
        touch.previousY = 100;
        touch.x = 264;
        touch.y = 128;
        touch.phase = kTouchMoved;
        HostTouch* event[] = {&touch};
        TavixSendTouchesMoved({event, 1}, {live.data(), int32_t(live.size())});
        TavixUpdateTouches();
        ASSERT_EQ(TavixGetTouchCount(), 1);
        const TouchRecord record = Published(0);
        EXPECT_EQ(record.positionX, c.hasX ? x : 0.0f);
        EXPECT_EQ(record.positionY, c.hasY ? y : 0.0f);
        EXPECT_EQ(record.deltaX, c.hasX ? x - previousX : 0.0f);
        EXPECT_EQ(record.deltaY, c.hasY ? y - previousY : 0.0f);
        EXPECT_FALSE(std::signbit(record.positionX) || std::signbit(record.positionY));
        Send(0, kTouchEnded, 264, 128);
        TavixUpdateTouches();
        TavixUpdateTouches();
    }
}

TEST_F(TouchTable, OverlaysIgnoreTheirTouchesOrMeasureThemAgainstTheMainView)
{
    // Two 100 x 50 point views at (412, 334): the bottom-right corner.
    for (size_t i : {0, 1})
    {
        HostTouch& touch = Finger(i);
        touch.view = i == 0 ? &s_OverlayA : &s_OverlayB;
        touch.viewX = 412.0f;
        touch.viewY = 334.0f;
        touch.viewWidth = 100.0f;
        touch.viewHeight = 50.0f;
    }
    TavixRegisterOverlayView(&s_OverlayA, 1);
    TavixRegisterOverlayView(&s_OverlayA, 0);  // moves it to the ignored views
    TavixRegisterOverlayView(&s_OverlayB, 1);
    Send(0, kTouchBegan, 500, 380);
    Send(1, kTouchBegan, 462, 359);
    TavixUpdateTouches();
    ASSERT_EQ(TavixGetTouchCount(), 1);
    EXPECT_FLOAT_EQ(Published(0).positionX, 924.0f);
    EXPECT_FLOAT_EQ(Published(0).positionY, 50.0f);

    // Unregistered, a view measures its touches against itself.
    TavixUnregisterOverlayView(&s_OverlayB);
    Send(1, kTouchMoved, 462, 359);
    TavixUpdateTouches();
    EXPECT_FLOAT_EQ(Published(0).positionX, kScreenWidth / 2);
    EXPECT_FLOAT_EQ(Published(0).positionY, kScreenHeight / 2);
    EXPECT_FLOAT_EQ(Published(0).rawPositionX, 50.0f);
}

TEST_F(TouchTable, ATouchTheHostStoppedReportingIsCancelled)
{
    LogCapture log;
    Send(0, kTouchBegan, 1, 1);
    TavixUpdateTouches();
    live.clear();  // the host lost it without an end
    Send(1, kTouchBegan, 2, 2);
    EXPECT_EQ(LogCapture::CountMessages("Stale touch detected!"), 1);
    TavixUpdateTouches();
    ASSERT_EQ(TavixGetTouchCount(), 2);
    EXPECT_EQ(Published(0).phase, kTouchCancelled);
    EXPECT_EQ(Published(1).phase, kTouchBegan);
    EXPECT_EQ(TavixGetActiveTouchCount(), 1);
}

TEST_F(TouchTable, ResetFreesEverySlotAndTouchesInProgressComeBackAsNew)
{
    Send(0, kTouchBegan, 1, 1);
    Send(1, kTouchBegan, 2, 2);
    TavixUpdateTouches();
    TavixResetTouches();
    EXPECT_EQ(TavixGetTouchCount(), 0);
    EXPECT_EQ(fingers[0].retainCount, 0);
    Send(1, kTouchMoved, 3, 3);
    TavixUpdateTouches();
    ASSERT_EQ(TavixGetTouchCount(), 1);
    EXPECT_EQ(Published(0).fingerId, 0);  // the first free slot
    EXPECT_EQ(Published(0).phase, kTouchMoved);
}

TEST_F(TouchTable, ReadersRefuseIndexesOutsideThePublishedTable)
{
    Send(0, kTouchBegan, 1, 1);
    TavixUpdateTouches();
    TouchRecord record = {};
    record.fingerId = 77;
    for (int32_t index : {-1, -129, 1, 128})
        EXPECT_FALSE(TavixGetTouch(index, &record)) << index;
    EXPECT_EQ(record.fingerId, 77);
    EXPECT_FALSE(TavixIsMousePresent());

    // Indirect touches are published but not active.
    Finger(1).type = 1;
    Send(1, kTouchBegan, 2, 2);
    TavixUpdateTouches();
    EXPECT_EQ(TavixGetTouchCount(), 2);
    EXPECT_EQ(TavixGetActiveTouchCount(), 1);
}

int s_MouseUpdates = 0, s_ControllerPolls = 0;

TEST_F(TouchTable, EveryUpdateEndsWithTheMouseEmulationAndTheControllerPoll)
{
    s_MouseUpdates = s_ControllerPolls = 0;
    Seam<TouchInputSeams>().updateMouseFromTouches = [](int32_t display) { s_MouseUpdates += display == 0; };
    Seam<TouchInputSeams>().updateGameControllers = [] { ++s_ControllerPolls; };
    const uint32_t frame = TavixGetInputFrame();
    TavixUpdateTouches();  // no touches at all
    Send(0, kTouchBegan, 1, 1);
    TavixUpdateTouches();
    EXPECT_EQ(s_MouseUpdates, 2);
    EXPECT_EQ(s_ControllerPolls, 2);
    EXPECT_EQ(TavixGetInputFrame(), frame + 2);
    Seam<TouchInputSeams>() = TouchInputSeams();
}
}  // namespace
