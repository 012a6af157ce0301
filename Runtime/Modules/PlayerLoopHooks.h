#pragma once
// The player-loop hook table: one optional function per slot, null until a
// module's start-up stores its function and null again after its clean-up.
// The player loop (and the camera code for the canvas hooks) calls a hook
// only when it is set, at the fixed points noted beside each slot. Reserved
// slots have no provider in this engine; they stay as named extension points.
//
// Written on the main thread during start-up and clean-up only; read by the
// main thread while frames run.

#include <cstdint>

struct PlayerLoopHooks
{
    typedef void (*Hook)();
    typedef void (*DisplayHook)(int32_t displayIndex);

    Hook reserved0;                  // 0   before WindUpdate
    Hook reserved1;                  // 1   after Update's delayed calls
    Hook PhysicsFixedUpdate;         // 2   every fixed step
    Hook PhysicsInterpolation;       // 3   after the fixed steps, while playing
    Hook PhysicsZeroTimeScale;       // 4   when the time scale is (nearly) 0
    Hook PhysicsClothUpdate;         // 5
    Hook PhysicsBeforeFixedSteps;    // 6   first fixed step of a frame only
    Hook Physics2DInterpolation;     // 7
    Hook Physics2DFixedUpdate;       // 8
    Hook reserved9;                  // 9   never called
    Hook reserved10;                 // 10
    Hook CanvasPrepareWorldSpace;    // 11
    Hook CanvasPrepareCameraSpace;   // 12
    DisplayHook CanvasRenderOverlay; // 13  per rendered display
    Hook CanvasUpdate;               // 14  twice per frame
    Hook CanvasCameraSpaceUpdate;    // 15
    Hook CanvasWillRender;           // 16
    Hook reserved17;                 // 17
    Hook reserved18;                 // 18
    Hook TextRenderingFrameUpdate;   // 19
    Hook ParticlesBeginUpdateAll;    // 20
    Hook ParticlesEndUpdateAll;      // 21
    Hook reserved22;                 // 22
    Hook DirectorStage2;             // 23  after Update
    Hook DirectorStage5;             // 24  after LateUpdate
    Hook DirectorStage0;             // 25  after FixedUpdate
    Hook DirectorStage3;             // 26
    Hook DirectorStage4;             // 27
    Hook DirectorStage1;             // 28  after the physics steps
    Hook DirectorStage6;             // 29
    Hook DirectorFrameBegin;         // 30
    Hook DirectorFixedFrameBegin;    // 31  every fixed step
    Hook WindUpdate;                 // 32
    Hook GlobalIlluminationUpdate;   // 33
    Hook reserved34;                 // 34
    Hook reserved35;                 // 35
    Hook reserved36;                 // 36
    Hook reserved37;                 // 37
    Hook reserved38;                 // 38
    Hook reserved39;                 // 39
    Hook reserved40;                 // 40
    Hook reserved41;                 // 41  PostRenderUpdate
    DisplayHook IMGUIRenderDisplay;  // 42  repaint of one display
    Hook IMGUIProcessEvents;         // 43  dispatches the queued GUI events

    enum { kHookCount = 44 };
};
static_assert(sizeof(PlayerLoopHooks) == PlayerLoopHooks::kHookCount * sizeof(void*), "44 hook slots");

// The process-wide table (all null at process start).
PlayerLoopHooks& GetPlayerLoopHooks();

// Calls a hook when it is set; an empty slot is skipped.
inline void CallPlayerLoopHook(PlayerLoopHooks::Hook hook)
{
    if (hook != nullptr)
        hook();
}
inline void CallPlayerLoopHook(PlayerLoopHooks::DisplayHook hook, int32_t displayIndex)
{
    if (hook != nullptr)
        hook(displayIndex);
}
