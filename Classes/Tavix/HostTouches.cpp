/*
 * Turns finger positions into touch objects with phases and tap counts, and delivers each event to
 * an overlay view or to the game. HostFingerDown takes an object from the pool, fixes its view and
 * tap count and enters it in s_Fingers and s_Live; later calls find it by finger id, and Lift
 * takes it out on an up or a cancel. Both arrays share s_FingerCount and must stay in step, index
 * for index. Send routes by the view chosen at the start, so a finger that slides off its view
 * still belongs to it.
 */
#include "Classes/Tavix/HostTouches.h"
#include "Classes/UI/TavixView.h"

#include <cmath>

#include "Runtime/Input/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Objects the engine still holds (up to both tables' worth) plus the live
// fingers: more than enough never to run out.
enum { kPoolSize = 2 * kMaxTouchCount + kHostMaxFingers, kMaxOverlays = 16 };

const double kTapInterval = 0.35;
const float kTapDistance = 10.0f;

struct Finger
{
    int64_t id;
    HostTouch* touch;
    float startX, startY;
};

HostTouch s_Pool[kPoolSize];
// The host's own claim on a slot; the engine's is the object's retainCount, and TakeTouchObject
// needs both to be gone.
bool s_PoolUsed[kPoolSize];
Finger s_Fingers[kHostMaxFingers];
HostTouch* s_Live[kHostMaxFingers];
int32_t s_FingerCount = 0;
float s_MainWidth = 1024.0f, s_MainHeight = 768.0f;
const HostOverlayView* s_Overlays[kMaxOverlays];
int32_t s_OverlayCount = 0;

struct LastTap
{
    bool valid = false;
    float x = 0.0f, y = 0.0f;
    double time = 0.0;
    int32_t count = 0;
};
LastTap s_LastTap;

HostTouch* TakeTouchObject()
{
    for (int32_t i = 0; i < kPoolSize; ++i)
        if (!s_PoolUsed[i] && s_Pool[i].retainCount == 0)
        {
            s_PoolUsed[i] = true;
            s_Pool[i] = HostTouch();
            return &s_Pool[i];
        }
    return nullptr;
}

void ReturnTouchObject(HostTouch* touch)
{
    // The contents stay as they are, so the engine can go on reading an object it retains.
    s_PoolUsed[touch - s_Pool] = false;
}

int32_t FindFinger(int64_t id)
{
    for (int32_t i = 0; i < s_FingerCount; ++i)
        if (s_Fingers[i].id == id)
            return i;
    return -1;
}

const HostOverlayView* HitTest(float x, float y)
{
    // The last registered is the topmost.
    for (int32_t i = s_OverlayCount - 1; i >= 0; --i)
    {
        const HostOverlayView* view = s_Overlays[i];
        // Left and top edges count as inside, right and bottom do not: a view at x 0 with width
        // 100 takes 99.5 but not 100, so of two views side by side just one matches.
        if (!view->hidden && x >= view->x && y >= view->y && x < view->x + view->width && y < view->y + view->height)
            return view;
    }
    return nullptr;
}

void Send(HostTouch* touch)
{
    // A view that handles its own touches keeps them from the game (while
    // it is registered: a view that went away may not be reached).
    for (int32_t i = 0; i < s_OverlayCount; ++i)
        if (s_Overlays[i] == touch->view && s_Overlays[i]->onTouch != nullptr)
        {
            s_Overlays[i]->onTouch(s_Overlays[i]->touchContext, touch->phase);
            return;
        }
    HostTouch* event[] = {touch};
    const HostTouchSet touches = {event, 1};
    const HostTouchSet all = {s_Live, s_FingerCount};
    // The game's view takes the fingers when there is one.
    if (TavixView* view = TavixGetMainView())
    {
        switch (touch->phase)
        {
        case kTouchBegan: view->touchesBegan(touches, all); break;
        case kTouchMoved: view->touchesMoved(touches, all); break;
        case kTouchEnded: view->touchesEnded(touches, all); break;
        default: view->touchesCancelled(touches, all); break;
        }
        return;
    }
    switch (touch->phase)
    {
    case kTouchBegan: TavixSendTouchesBegin(touches, all); break;
    case kTouchMoved: TavixSendTouchesMoved(touches, all); break;
    case kTouchEnded: TavixSendTouchesEnded(touches, all); break;
    default: TavixSendTouchesCancelled(touches, all); break;
    }
}

void Place(HostTouch& touch, float x, float y, double time)
{
    touch.previousX = touch.x;
    touch.previousY = touch.y;
    touch.x = x;
    touch.y = y;
    touch.timestamp = time;
}

// The finger's touch leaves the host's list after its last event.
void Lift(int32_t index, int32_t phase, float x, float y, double time)
{
    // Copied because the shift below overwrites this entry, while the start position is still
    // needed for the tap test.
    const Finger finger = s_Fingers[index];
    HostTouch* touch = finger.touch;
    Place(*touch, x, y, time);
    touch->phase = phase;
    for (int32_t i = index; i + 1 < s_FingerCount; ++i)
    {
        s_Fingers[i] = s_Fingers[i + 1];
        s_Live[i] = s_Live[i + 1];
    }
    --s_FingerCount;
    Send(touch);
    // Only start and end are compared, so a finger that wandered off and came back still taps,
    // however long it stayed down. An end 6 right of and 8 below the start is exactly 10 points
    // away and counts.
    const bool stayedPut = std::hypot(x - finger.startX, y - finger.startY) <= kTapDistance;
    if (phase == kTouchEnded && stayedPut)
        s_LastTap = {true, x, y, time, touch->tapCount};
    else
        s_LastTap.valid = false;
    ReturnTouchObject(touch);
}
}  // namespace

void SetHostMainViewSize(float width, float height)
{
    s_MainWidth = width;
    s_MainHeight = height;
}

float GetHostMainViewWidth() { return s_MainWidth; }
float GetHostMainViewHeight() { return s_MainHeight; }

void RegisterHostOverlayView(const HostOverlayView* view)
{
    // Removing it first keeps a view from being listed twice and moves one registered again to the
    // top.
    UnregisterHostOverlayView(view);
    if (s_OverlayCount == kMaxOverlays)
    {
        ErrorString("Too many host overlay views");
        return;
    }
    s_Overlays[s_OverlayCount++] = view;
}

void UnregisterHostOverlayView(const HostOverlayView* view)
{
    for (int32_t i = 0; i < s_OverlayCount; ++i)
        if (s_Overlays[i] == view)
        {
            // Closing the gap by shifting, not by moving the last one in, preserves the stacking
            // order HitTest relies on.
            for (int32_t j = i; j + 1 < s_OverlayCount; ++j)
                s_Overlays[j] = s_Overlays[j + 1];
            --s_OverlayCount;
            return;
        }
}

void HostFingerDown(int64_t id, float x, float y, double time)
{
    const int32_t existing = FindFinger(id);
    if (existing >= 0)  // a down without its up: the old touch ends first
        Lift(existing, kTouchCancelled, x, y, time);
    // With 32 fingers down or no free object the finger is refused; its later moves and its up
    // find no entry and are ignored.
    HostTouch* touch = s_FingerCount < kHostMaxFingers ? TakeTouchObject() : nullptr;
    if (touch == nullptr)
    {
        ErrorString("Too many fingers on the host");
        return;
    }
    touch->mainWidth = s_MainWidth;
    touch->mainHeight = s_MainHeight;
    if (const HostOverlayView* view = HitTest(x, y))
    {
        touch->view = view;
        touch->viewX = view->x;
        touch->viewY = view->y;
        touch->viewWidth = view->width;
        touch->viewHeight = view->height;
    }
    touch->x = touch->previousX = x;
    touch->y = touch->previousY = y;
    touch->timestamp = time;
    touch->phase = kTouchBegan;
    // After a tap that ended at 1.00 s with count 1, a touch at 1.30 s within reach gets count 2
    // and one at 1.40 s gets 1. There is one last tap for all fingers, so another finger can
    // continue the count.
    const bool continuesTap = s_LastTap.valid && time - s_LastTap.time <= kTapInterval &&
                              std::hypot(x - s_LastTap.x, y - s_LastTap.y) <= kTapDistance;
    touch->tapCount = continuesTap ? s_LastTap.count + 1 : 1;
    s_Fingers[s_FingerCount] = {id, touch, x, y};
    // Entered before Send, so the new touch is already among the live ones its first event
    // reports.
    s_Live[s_FingerCount++] = touch;
    Send(touch);
}

void HostFingerMove(int64_t id, float x, float y, double time)
{
    const int32_t index = FindFinger(id);
    if (index < 0)
        return;
    HostTouch* touch = s_Fingers[index].touch;
    Place(*touch, x, y, time);
    touch->phase = kTouchMoved;
    Send(touch);
}

void HostFingerUp(int64_t id, float x, float y, double time)
{
    const int32_t index = FindFinger(id);
    if (index >= 0)
        Lift(index, kTouchEnded, x, y, time);
}

void HostFingerCancel(int64_t id, double time)
{
    const int32_t index = FindFinger(id);
    // A cancel brings no position, so the last known one is used.
    if (index >= 0)
        Lift(index, kTouchCancelled, s_Fingers[index].touch->x, s_Fingers[index].touch->y, time);
}

int32_t HostGetFingerCount() { return s_FingerCount; }

void ResetHostTouches()
{
    for (int32_t i = 0; i < s_FingerCount; ++i)
        ReturnTouchObject(s_Fingers[i].touch);
    s_FingerCount = 0;
    s_LastTap = LastTap();
}
