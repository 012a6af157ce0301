#pragma once
// The host's fingers: SDL finger events in a window (the mouse becomes a
// finger too) or the input file's "touch" lines, turned into the touch
// events the engine's touch table takes. The host keeps every touch object
// (a pool; one is reused only once the engine's tables let go of it), hit-
// tests the overlay views registered with it (the on-screen keyboard's),
// and counts taps: a touch that begins within 0.35 s and 10 points of the
// previous tap's end continues its count.
//
// Positions are points in the main view, origin top-left. Main thread only.

#include <cstdint>

// A view of the host's that lies over the game: its frame in main-view
// points. Hidden views take no touches.
// A view with a touch callback takes the touches that begin on it for
// itself: they do not reach the game (phase: kTouchBegan ... kTouchCancelled).
struct HostOverlayView
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool hidden = true;
    void (*onTouch)(void* context, int32_t phase) = nullptr;
    void* touchContext = nullptr;
};

void SetHostMainViewSize(float width, float height);
float GetHostMainViewWidth();
float GetHostMainViewHeight();
void RegisterHostOverlayView(const HostOverlayView* view);
void UnregisterHostOverlayView(const HostOverlayView* view);

// A finger by the host's own number (SDL's finger id, the file's number).
void HostFingerDown(int64_t finger, float x, float y, double time);
void HostFingerMove(int64_t finger, float x, float y, double time);
void HostFingerUp(int64_t finger, float x, float y, double time);
void HostFingerCancel(int64_t finger, double time);
int32_t HostGetFingerCount();

// Lifts every finger without telling the engine (tests, a new run).
void ResetHostTouches();

enum
{
    kHostMaxFingers = 32,
};
