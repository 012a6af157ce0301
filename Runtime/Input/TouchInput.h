#pragma once
// The touch table: what the host's touch events become for the engine.
//
// The host delivers touch events at any time between frames; the table
// follows each host touch across its events in one of 128 slots, collapses
// the events of one frame into one state per touch, converts positions into
// engine screen pixels (origin bottom-left) and, once per frame
// (TavixUpdateTouches), publishes a stable copy that the engine's readers
// return until the next frame. Views of the host that lie over the game are
// registered as overlays: touches on an ignored overlay never arrive, those
// on a main-view overlay are measured against the main view.
//
// Main thread only, no lock; nothing here allocates.

#include <cstdint>

#include "Runtime/Utilities/Seam.h"

// The host's view of one finger (the platform touch object). The host owns
// it and may reuse it only while retainCount is 0: the table retains every
// touch it holds in a slot, so an object still referenced is never mistaken
// for a new finger.
struct HostTouch
{
    // The view it landed on; null means the main view. Positions are points
    // in the main view, origin top-left; the view's frame is in main-view
    // points too, so a location in the view is (x - viewX, y - viewY).
    const void* view = nullptr;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float mainWidth = 0.0f, mainHeight = 0.0f;
    float x = 0.0f, y = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    double timestamp = 0.0;  // seconds
    int32_t phase = 0;       // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t tapCount = 0;
    int32_t type = 0;        // 0 direct, 1 indirect, 2 stylus
    float majorRadius = 0.0f;
    float majorRadiusTolerance = 0.0f;
    int32_t retainCount = 0;
    // The table's mark of the last event that listed this touch among all
    // touches (finds stale touches in one pass).
    uint32_t listedInEvent = 0;
    // The live slot that last followed it: looked at first.
    int32_t tableSlot = -1;
};

// A set of host touches (the touches of one event, or every touch the host
// knows of at that event).
struct HostTouchSet
{
    HostTouch* const* touches;
    int32_t count;
};

// The record scripts receive: 68 bytes, the managed Touch's layout.
struct TouchRecord
{
    int32_t fingerId;
    float positionX, positionY;
    float rawPositionX, rawPositionY;
    float deltaX, deltaY;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure, maximumPossiblePressure;
    float radius, radiusVariance;
    float altitudeAngle, azimuthAngle;
};
static_assert(sizeof(TouchRecord) == 68, "scripts read the touch record as 68 bytes");

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

enum { kMaxTouchCount = 128 };

// Steps of the frame's touch update that the shell owns: the mouse emulated
// from the published touches, then the game-controller poll. Null: skipped.
TAVIX_SEAMS(TouchInputSeams,
    void (*updateMouseFromTouches)(int32_t displayIndex);
    void (*updateGameControllers)();
)

// Touch events: all four behave alike (each touch's own phase decides);
// touches not in allTouches that the table still holds as live are cancelled.
void TavixSendTouchesBegin(HostTouchSet touches, HostTouchSet allTouches);
void TavixSendTouchesEnded(HostTouchSet touches, HostTouchSet allTouches);
void TavixSendTouchesCancelled(HostTouchSet touches, HostTouchSet allTouches);
void TavixSendTouchesMoved(HostTouchSet touches, HostTouchSet allTouches);

// Overlay modes: 0 its touches are ignored, 1 they are measured against the
// main view; any other mode only unregisters.
void TavixRegisterOverlayView(const void* view, int32_t mode);
void TavixUnregisterOverlayView(const void* view);

// Frame counter 1, tables reset, acceleration queue emptied.
void TavixInputInit();
// Every slot free (fingerId = index, phase cancelled), both counts 0.
void TavixResetTouches();
// Once per frame: deferred ends, stationary touches, publish, free the ended
// slots, then the shell's mouse emulation and controller poll.
void TavixUpdateTouches();
// Engine clean-up: tables reset, acceleration queue emptied.
void TavixInputShutdown();

// Readers of the published table.
int32_t TavixGetTouchCount();
// Copies published touch index; false for an index outside 0..count-1.
bool TavixGetTouch(int32_t index, TouchRecord* touch);
// The published record itself (no copy), null for an index outside
// 0..count-1; it changes at the next TavixUpdateTouches.
const TouchRecord* TavixGetTouchRecord(int32_t index);
// Published touches still on the screen and not indirect.
int32_t TavixGetActiveTouchCount();
bool TavixIsMousePresent();

// The input frame counter (stamped on touches and acceleration samples).
uint32_t TavixGetInputFrame();
