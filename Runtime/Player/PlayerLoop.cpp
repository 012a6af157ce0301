/*
 * Drives one frame on the main thread by calling, in a fixed order, function pointers from three
 * tables (module hooks, loop services, device hooks) and the managers that exist. PlayerLoop is
 * the entry point; it runs the scripts, physics and canvas steps itself and then calls
 * RenderAllDisplays, PostRenderUpdate, the device's endFrame and PresentFrame, in that order.
 * Scoped timers add each phase's ticks to one shared record, which PresentFrame clears after the
 * device has presented. A shared in-loop flag refuses nested frames, and a lost device ends the
 * frame early or skips the steps that need it.
 */
#include "Runtime/Player/PlayerLoop.h"

#include <cmath>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Threads/MessageLoop.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/MachTime.h"

namespace
{
PlayerLoopTimings s_Timings;
// A plain bool, not a counter or an atomic: it belongs to the main thread and can describe one
// open frame only.
bool s_InsidePlayerLoop = false;
int32_t s_TargetFrameRate = -1;

// Adds the ticks spent in its scope to one timing field.
class PhaseTimer
{
public:
    explicit PhaseTimer(std::atomic<uint64_t>& field) : m_Field(field), m_Start(GetPlayerLoopTicks()) {}
    // Relaxed order is enough for a sum: fetch_add loses no addition, but a reader on another
    // thread may see one field updated before another.
    ~PhaseTimer() { m_Field.fetch_add(GetPlayerLoopTicks() - m_Start, std::memory_order_relaxed); }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    std::atomic<uint64_t>& m_Field;
    uint64_t m_Start;
};

// Clears the in-loop flag on every exit of the frame, early returns and
// unwinding included.
class InLoopFlag
{
public:
    // Construct this only after the recursion test. A second instance inside a running frame would
    // clear the flag in its destructor while the outer frame is still at work.
    InLoopFlag() { s_InsidePlayerLoop = true; }
    ~InLoopFlag() { s_InsidePlayerLoop = false; }
    InLoopFlag(const InLoopFlag&) = delete;
    InLoopFlag& operator=(const InLoopFlag&) = delete;
};

// Serves entries without arguments or result; entries that take or return something are tested for
// null where they are called.
inline void Call(void (*function)())
{
    if (function != nullptr)
        function();
}

// Runs one delayed-call pass for the given mode bits. The null test comes before the timer, so an
// absent manager adds no time to the sum.
void DelayedCalls(int32_t modeMask)
{
    PlayerLoopServices& services = Seam<PlayerLoopServices>();
    if (services.delayedCallUpdate == nullptr)
        return;
    PhaseTimer timer(s_Timings.delayedCalls);
    services.delayedCallUpdate(modeMask);
}

void UpdateNetworkManager(int32_t slot)
{
    // The cast is unchecked, so the slot must be one whose manager derives from GameManager; an
    // empty slot is skipped.
    if (GameManager* manager = static_cast<GameManager*>(GetManagerIfExists(slot)))
        manager->NetworkUpdate();
}
}

uint64_t GetPlayerLoopTicks()
{
    return GetMonotonicNanoseconds();
}

// Returns the live record, not a snapshot: the values go on changing while the reference is held,
// and PresentFrame sets them back to 0.
const PlayerLoopTimings& GetPlayerLoopTimings()
{
    return s_Timings;
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}

int32_t GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int32_t frameRate)
{
    // Stored before the notification, so a callback that asks GetTargetFrameRate already gets the
    // new value. The value is not range-checked, and the callback also runs when it has not
    // changed.
    s_TargetFrameRate = frameRate;
    if (Seam<PlayerLoopServices>().frameRateChanged != nullptr)
        Seam<PlayerLoopServices>().frameRateChanged(frameRate);
}

void SleepTenMilliseconds()
{
    ThreadSleep(0.01);
}

void UpdateMouseInWindow()
{
    PlayerLoopServices& services = Seam<PlayerLoopServices>();
    InputManager* input = GetInputManagerPtr();
    float width = 0.0f, height = 0.0f;
    // Without a screen, an input manager or a receiver nothing is reported, so the last reported
    // state stays in force.
    if (services.setMouseInWindow == nullptr || input == nullptr || services.getScreenSize == nullptr ||
        !services.getScreenSize(width, height))
        return;
    const Vector2f& position = input->m_MousePosition;
    // Both edges count as inside: on a screen 1920 wide, x = 0 and x = 1920 are inside, while x =
    // -1 and x = 1921 are outside.
    services.setMouseInWindow(position.x >= 0.0f && position.y >= 0.0f && position.x <= width &&
                              position.y <= height);
}

void RenderGUILayer(int32_t displayIndex)
{
    PlayerGfxDeviceHooks& device = Seam<PlayerGfxDeviceHooks>();
    // The switch is held at 0 while the GUI draws and put back afterwards, so the GUI layer does
    // not change it for later drawing. With a setter but no getter, 0 is what gets restored.
    const int32_t saved = device.getPerDrawStateSwitch != nullptr ? device.getPerDrawStateSwitch() : 0;
    if (device.setPerDrawStateSwitch != nullptr)
        device.setPerDrawStateSwitch(0);
    CallPlayerLoopHook(GetPlayerLoopHooks().IMGUIRenderDisplay, displayIndex);
    if (device.setPerDrawStateSwitch != nullptr)
        device.setPerDrawStateSwitch(saved);
}

void RenderAllDisplays()
{
    PlayerGfxDeviceHooks& device = Seam<PlayerGfxDeviceHooks>();
    PlayerLoopServices& services = Seam<PlayerLoopServices>();
    // A successful recovery is not taken on trust: the state is asked again, and the loop ends
    // only when the device is usable or an attempt fails.
    while (!IsGfxDeviceStateUsable())
    {
        if (device.attemptRecovery == nullptr || !device.attemptRecovery())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "",
                       __LINE__, kLogLog, 0);
            // This abandons the drawing only; PlayerLoop still goes on to the after-rendering
            // calls, endFrame and PresentFrame.
            return;
        }
    }

    Call(services.renderOffscreenCameras);
    Call(device.setBackBufferActive);
    // A frame that is already open is kept rather than begun twice. Without an isInsideFrame
    // entry, no frame is assumed to be open.
    if (device.beginFrame != nullptr && (device.isInsideFrame == nullptr || !device.isInsideFrame()))
        device.beginFrame();

    // With a count of 3, display 0 is drawn and 1 and 2 are passed over; with 0 nothing is drawn,
    // yet the finishing calls below still run.
    const int32_t displayCount = services.getDisplayCount != nullptr ? services.getDisplayCount() : 1;
    for (int32_t display = 0; display < displayCount; ++display)
    {
        // Only the main display is drawn.
        if (display != 0)
            continue;
        if (device.setActiveDisplay != nullptr)
            device.setActiveDisplay(display);
        // Cameras first, then the canvas overlay, then the GUI layer: what is drawn later lies on
        // top.
        if (services.renderCamerasForDisplay != nullptr)
            services.renderCamerasForDisplay(display);
        CallPlayerLoopHook(GetPlayerLoopHooks().CanvasRenderOverlay, display);
        RenderGUILayer(display);
    }

    Call(device.finishRendering);
    Call(device.setBackBufferActive);
}

void PostRenderUpdate()
{
    DelayedCalls(kDelayedCallAfterRendering);
    CallPlayerLoopHook(GetPlayerLoopHooks().reserved41);
}

void PresentFrame()
{
    PlayerGfxDeviceHooks& device = Seam<PlayerGfxDeviceHooks>();
    if (device.setInvertProjection != nullptr)
        device.setInvertProjection(false);
    // Presenting comes before the clearing below, so code that reads the timings during
    // presentation still finds this frame's sums.
    Call(device.presentFrame);
    for (std::atomic<uint64_t>* sum : {&s_Timings.fixedBehaviourUpdate, &s_Timings.fixedPhysicsUpdate,
                                       &s_Timings.behaviourUpdate, &s_Timings.delayedCalls, &s_Timings.skinnedMeshes,
                                       &s_Timings.directorStages, &s_Timings.renderingAndPresent})
        sum->store(0, std::memory_order_relaxed);
    s_Timings.fixedStepCount.store(0, std::memory_order_relaxed);
}

void PlayerLoop()
{
    // These are references to the live tables: an entry installed or emptied during the frame
    // counts from its next use.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    PlayerLoopServices& services = Seam<PlayerLoopServices>();
    PlayerGfxDeviceHooks& device = Seam<PlayerGfxDeviceHooks>();

    // 1-3. Time advances before the recursion guard, so even a refused
    // recursive call has moved the clock.
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
    Call(device.asyncUploadTimeSlice);
    CallPlayerLoopHook(hooks.reserved18);
    CallPlayerLoopHook(hooks.reserved17);

    // 4. Recursion guard.
    if (s_InsidePlayerLoop)
    {
        LogMessage("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                   "recursively. Please contact Customer Support with a sample project so that we can reproduce "
                   "the problem and troubleshoot it.",
                   0, "", __LINE__, kLogError, 0);
        return;
    }
    // Placed after the guard so that a refused nested call leaves the outer frame's flag set.
    InLoopFlag inLoop;

    CallPlayerLoopHook(hooks.reserved39);

    // 6. A lost device that cannot recover skips the frame.
    if (!IsGfxDeviceStateUsable() && (device.attemptRecovery == nullptr || !device.attemptRecovery()))
    {
        LogMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, "", __LINE__, kLogLog, 0);
        return;
    }
    CallPlayerLoopHook(hooks.reserved34);
    CallPlayerLoopHook(hooks.reserved35);

    // 8-14. Completions, loading and the render side's housekeeping.
    GetBackgroundJobQueue().RunCompletions();
    UpdateMouseInWindow();
    // Sampled once, so the whole frame keeps one answer even if loading or a script changes the
    // world's state further down.
    const bool playing = IsWorldPlaying();
    Call(services.updateCachedDownloads);
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    Call(services.notifyInvisibleRenderers);
    if (services.collectTempRenderTextures != nullptr)
        services.collectTempRenderTextures(15);
    CallPlayerLoopHook(hooks.TextRenderingFrameUpdate);
    CallPlayerLoopHook(hooks.CanvasUpdate);

    // 16-21. Input, start-up delayed calls, events posted to the main thread.
    TimeManager* time = GetTimeManagerPtr();
    // Fetched after preloading has run and kept until the end of the frame, so the input manager
    // must not be destroyed in between.
    InputManager* input = GetInputManagerPtr();
    if (playing && input != nullptr)
        input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
    DelayedCalls(kDelayedCallRunStartupFrame);
    // Compared against a small tolerance, not exact zero: a scale of 0.0000005 counts as stopped,
    // 0.001 does not.
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 0.000001f)
        CallPlayerLoopHook(hooks.PhysicsZeroTimeScale);
    Call(services.deliverApplicationEvents);
    if (MessageLoop* loop = GetMessageLoop())
        loop->RunAll();
    CallPlayerLoopHook(hooks.DirectorFrameBegin);

    // 22-23. Fixed steps while one is due. When the world is not playing the
    // fixed time still advances step by step, but nothing runs.
    int32_t fixedSteps = 0;
    // StepFixedTime both tests for a due step and advances the clock, so it must be called exactly
    // once per pass. Without a time manager no step runs.
    while (time != nullptr && time->StepFixedTime())
    {
        if (!playing)
        {
            // Steps passed over like this still count towards fixedStepCount.
            ++fixedSteps;
            continue;
        }
        CallPlayerLoopHook(hooks.DirectorFixedFrameBegin);
        // Once per frame, ahead of the first step: with three steps due this hook runs once,
        // FixedUpdate three times, and the stored count is 3.
        if (fixedSteps == 0)
            CallPlayerLoopHook(hooks.PhysicsBeforeFixedSteps);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        {
            PhaseTimer timer(s_Timings.fixedBehaviourUpdate);
            Call(services.fixedBehaviourUpdate);
            CallPlayerLoopHook(hooks.DirectorStage0);
        }
        {
            PhaseTimer timer(s_Timings.directorStages);
            CallPlayerLoopHook(hooks.reserved10);
        }
        CallPlayerLoopHook(hooks.reserved37);
        {
            // Physics follows FixedUpdate within the same step, so what scripts change there is in
            // place before this step's simulation.
            PhaseTimer timer(s_Timings.fixedPhysicsUpdate);
            CallPlayerLoopHook(hooks.PhysicsFixedUpdate);
            CallPlayerLoopHook(hooks.Physics2DFixedUpdate);
        }
        CallPlayerLoopHook(hooks.DirectorStage1);
        DelayedCalls(kDelayedCallRunFixedFrameRate);
        ++fixedSteps;
    }
    s_Timings.fixedStepCount.store(fixedSteps, std::memory_order_relaxed);

    if (playing)
    {
        CallPlayerLoopHook(hooks.PhysicsInterpolation);
        CallPlayerLoopHook(hooks.Physics2DInterpolation);
    }
    // Remembered before the GUI events and script updates, so the end of the frame can tell a
    // reset requested during them from one already standing.
    const bool resetRequestedBefore = input != nullptr && input->IsResetRequested();
    CallPlayerLoopHook(hooks.IMGUIProcessEvents);
    if (playing && services.sendMouseEvents != nullptr)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        if (build != nullptr && build->usesOnMouseEvents)
            services.sendMouseEvents(1);
    }
    CallPlayerLoopHook(hooks.reserved0);
    CallPlayerLoopHook(hooks.WindUpdate);

    // 29-35. Update, network managers, LateUpdate.
    {
        PhaseTimer timer(s_Timings.behaviourUpdate);
        Call(services.behaviourUpdate);
        CallPlayerLoopHook(hooks.DirectorStage2);
    }
    // The same pass runs again after LateUpdate, so calls of this mode get two chances per frame.
    DelayedCalls(kDelayedCallRunDynamicFrameRate);
    CallPlayerLoopHook(hooks.reserved1);
    if (playing)
    {
        {
            PhaseTimer timer(s_Timings.directorStages);
            CallPlayerLoopHook(hooks.DirectorStage3);
            CallPlayerLoopHook(hooks.reserved10);
            CallPlayerLoopHook(hooks.DirectorStage4);
        }
        UpdateNetworkManager(ManagerContext::kNetworkManager);
        UpdateNetworkManager(ManagerContext::kMasterServerInterface);
        CallPlayerLoopHook(hooks.reserved36);
    }
    CallPlayerLoopHook(hooks.ParticlesBeginUpdateAll);
    {
        // Adds to the same sum as Update above: 3 ms there and 1 ms here give 4,000,000 ticks.
        PhaseTimer timer(s_Timings.behaviourUpdate);
        Call(services.lateBehaviourUpdate);
        CallPlayerLoopHook(hooks.reserved38);
        CallPlayerLoopHook(hooks.reserved40);
        CallPlayerLoopHook(hooks.DirectorStage5);
    }
    DelayedCalls(kDelayedCallRunDynamicFrameRate);

    // 36-50. Canvas, audio, the render side's frame work, queued messages.
    CallPlayerLoopHook(hooks.CanvasUpdate);
    CallPlayerLoopHook(hooks.CanvasCameraSpaceUpdate);
    CallPlayerLoopHook(hooks.CanvasWillRender);
    if (IAudio* audio = GetIAudio())
        audio->Update();
    CallPlayerLoopHook(hooks.reserved22);
    // The device state is asked anew before each dependent step, because it may have been lost
    // since the check at the top of the frame.
    if (IsGfxDeviceStateUsable())
        CallPlayerLoopHook(hooks.PhysicsClothUpdate);
    CallPlayerLoopHook(hooks.ParticlesEndUpdateAll);
    Call(services.updateProceduralMaterials);
    Call(services.flushPendingRendererUpdates);
    CallPlayerLoopHook(hooks.GlobalIlluminationUpdate);
    {
        PhaseTimer timer(s_Timings.skinnedMeshes);
        if (IsGfxDeviceStateUsable())
            Call(services.skinMeshRenderers);
    }
    Call(services.deliverSendMessageQueue);
    Call(services.updateManagerUpdate);
    // Audio's end-of-frame step is tied to the device state too, unlike its Update above.
    if (IsGfxDeviceStateUsable())
    {
        if (IAudio* audio = GetIAudio())
            audio->EndOfFrame();
        CallPlayerLoopHook(hooks.DirectorStage6);
    }
    CallPlayerLoopHook(hooks.CanvasPrepareWorldSpace);
    RunOneMainThreadJob();
    CallPlayerLoopHook(hooks.CanvasPrepareCameraSpace);

    // 51. Rendering and presentation; PresentFrame clears the record, so the
    // rendering time goes in afterwards.
    {
        const uint64_t renderStart = GetPlayerLoopTicks();
        RenderAllDisplays();
        PostRenderUpdate();
        Call(device.endFrame);
        PresentFrame();
        // This span includes the after-rendering delayed calls, which DelayedCalls also times into
        // its own sum.
        s_Timings.renderingAndPresent.fetch_add(GetPlayerLoopTicks() - renderStart, std::memory_order_relaxed);
    }

    // 52-58. End of frame.
    Call(services.clearIntermediateRenderers);
    Call(services.applyPendingResolution);
    if (input != nullptr)
        input->InputEndFrame();
    if (GUIEventManager* events = GetGUIEventManagerPtr())
        events->Clear();
    Call(services.processDirtyShaders);
    // Acts only on a request that came up during this frame: false at the sample and true here
    // resets the input, while true at both leaves it alone.
    if (input != nullptr && input->IsResetRequested() && !resetRequestedBefore)
        input->ResetInput();
    GetMemoryManager().FrameMaintenance(false);
    Call(services.gameCenterInvokeQueuedCallback);
    {
        // Without a counter the device is told frame 0 each time.
        const uint32_t frame = services.advanceDynamicGeometryFrame != nullptr ? services.advanceDynamicGeometryFrame() : 0;
        if (device.setDynamicGeometryFrame != nullptr)
            device.setDynamicGeometryFrame(frame);
    }
    Call(device.resetFrameStats);
    // 59. The in-loop flag is cleared by inLoop's destructor.
}
