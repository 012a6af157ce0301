#pragma once
// The player loop: one frame of the game per call. Nothing else drives a
// frame; the application shell calls PlayerLoop once per display refresh,
// after start-up has succeeded (PlayerStartup.h).
//
// Order of one frame: the time update; the asynchronous upload step; the
// recursion guard (a call from inside a frame logs and returns); the device
// check; background-job completions; cached downloads; preload integration;
// renderer visibility; temporary render textures; input (while playing);
// delayed calls; application events; the main-thread message loop; the
// fixed-step loop while a fixed step is due (FixedUpdate, physics, delayed
// fixed calls); physics interpolation; GUI events; script mouse events;
// wind; Update; delayed calls; network managers; particles begin;
// LateUpdate; delayed calls; canvas updates; audio; cloth; particles end;
// procedural materials; renderer flush; global illumination; skinning; the
// SendMessage queue; the update manager; audio end of frame; canvas
// preparation; the job-queue step; rendering and presentation; and the
// end-of-frame input, GUI-queue, shader, memory, Game Center, dynamic
// geometry and statistics resets.
//
// Optional modules are reached only through the module interfaces and the
// player-loop hook table (Runtime/Modules); subsystems the loop does not
// link to through PlayerLoopServices.h. An empty hook, an absent interface
// or an empty service entry is skipped silently.
//
// Main thread only. The loop allocates nothing itself.

#include <atomic>
#include <cstdint>

// Host-clock ticks (nanoseconds of the monotonic clock) spent in each phase
// since the record was last cleared. PresentFrame clears it; the rendering
// time of a frame is added after that, so it is reported with the next
// frame's other sums.
// The render thread reads them when it presents: each sum is an atomic.
struct PlayerLoopTimings
{
    std::atomic<uint64_t> fixedBehaviourUpdate{0};  // FixedUpdate and Director stage 0
    std::atomic<uint64_t> fixedPhysicsUpdate{0};    // 3D and 2D physics steps
    std::atomic<uint64_t> behaviourUpdate{0};       // Update and LateUpdate with their stages
    std::atomic<uint64_t> delayedCalls{0};          // every delayed-call pass of the frame
    std::atomic<uint64_t> skinnedMeshes{0};
    std::atomic<uint64_t> directorStages{0};        // hook 10 and Director stages 3 and 4
    std::atomic<uint64_t> renderingAndPresent{0};
    std::atomic<int32_t> fixedStepCount{0};         // fixed steps run in the current frame
};

// Delayed-call mode bits the loop runs.
enum DelayedCallModeBits : int32_t
{
    kDelayedCallRunFixedFrameRate = 1,
    kDelayedCallRunDynamicFrameRate = 2,
    kDelayedCallRunStartupFrame = 4,
    kDelayedCallAfterLoadingCompleted = 16,
    kDelayedCallAfterRendering = 32,
};

void PlayerLoop();

const PlayerLoopTimings& GetPlayerLoopTimings();
// The host clock the timings read (monotonic nanoseconds).
uint64_t GetPlayerLoopTicks();

// The script-settable frame-rate goal; -1 (the start value) means none.
// Setting it tells the shell (PlayerLoopServices::frameRateChanged), which
// adapts its frame timer.
int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t frameRate);

// Rendering of every display (only the main one is drawn), the GUI layer of
// one display, the after-rendering calls and the presentation.
void RenderAllDisplays();
void RenderGUILayer(int32_t displayIndex);
void PostRenderUpdate();
void PresentFrame();

// Tells the screen manager whether the mouse lies inside the screen.
void UpdateMouseInWindow();
// Sleeps the calling thread 0.01 s (the preload manager's wait loop).
void SleepTenMilliseconds();

// True while a frame runs.
bool IsInsidePlayerLoop();
