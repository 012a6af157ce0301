#pragma once
// What the player loop asks of subsystems it does not link to: the graphics
// device, the render side, the application shell, script code, downloads
// and online services, and the object-model passes whose owners install
// them. Each entry is a plain function pointer filled by its subsystem at
// start-up; a null entry means the subsystem is absent and its step is
// skipped (a query falls back to the answer noted beside it).
//
// Written on the main thread during start-up and clean-up; read by the
// player loop on the main thread. No lock.

#include <cstdint>

#include "Runtime/Utilities/Seam.h"

// The graphics device, by role. With no device installed nothing renders,
// and the device state counts as usable (there is nothing to lose).
TAVIX_SEAMS(PlayerGfxDeviceHooks,
    // The device can render now (null: usable).
    bool (*isStateUsable)();
    // One recovery attempt after the device was lost; true when usable again.
    bool (*attemptRecovery)();
    // Frame control: a frame is open, begin one, end it, present it.
    bool (*isInsideFrame)();
    void (*beginFrame)();
    void (*endFrame)();
    void (*presentFrame)();
    // The projection flip (render-texture targets render upside down).
    void (*setInvertProjection)(bool invert);
    void (*setActiveDisplay)(int32_t displayIndex);
    void (*setBackBufferActive)();
    // End-of-rendering housekeeping once every display was drawn.
    void (*finishRendering)();
    // The per-draw state switch saved around the GUI layer (null reads 0).
    int32_t (*getPerDrawStateSwitch)();
    void (*setPerDrawStateSwitch)(int32_t value);
    // The dynamic-geometry buffer learns the new frame number.
    void (*setDynamicGeometryFrame)(uint32_t frame);
    void (*resetFrameStats)();
    // The asynchronous resource upload's time-sliced step.
    void (*asyncUploadTimeSlice)();
    // Forgets the cached render state (after a scene load).
    void (*resetCachedState)();
    // What the shell also calls on an orientation change (before clean-up).
    void (*orientationChanged)();
)

// The render side and the other per-frame steps, by subsystem.
TAVIX_SEAMS(PlayerLoopServices,
    // Object model and scripts.
    void (*fixedBehaviourUpdate)();              // FixedUpdate of behaviours
    void (*behaviourUpdate)();                   // Update
    void (*lateBehaviourUpdate)();               // LateUpdate
    void (*delayedCallUpdate)(int32_t modeMask); // the delayed-call manager
    void (*updateManagerUpdate)();               // the update manager's pass
    void (*sendMouseEvents)(int32_t mode);       // managed SendMouseEvents.DoSendMouseEvents

    // Rendering.
    void (*notifyInvisibleRenderers)();          // visibility marks of the last frame
    void (*collectTempRenderTextures)(int32_t unusedFrames);
    void (*updateProceduralMaterials)();
    void (*flushPendingRendererUpdates)();
    void (*skinMeshRenderers)();
    void (*renderOffscreenCameras)();
    void (*renderCamerasForDisplay)(int32_t displayIndex);
    void (*clearIntermediateRenderers)();
    void (*processDirtyShaders)();
    uint32_t (*advanceDynamicGeometryFrame)();   // null: the frame stays 0

    // Screen manager.
    bool (*getScreenSize)(float& width, float& height); // null: no screen
    void (*setMouseInWindow)(bool inside);
    void (*applyPendingResolution)();

    // Application shell.
    void (*deliverApplicationEvents)();          // display and advertisement events
    void (*deliverSendMessageQueue)();           // messages queued for named objects
    int32_t (*getDisplayCount)();                // null: one display
    void (*frameRateChanged)(int32_t frameRate); // the shell adapts its frame timer

    // Downloads and online services.
    void (*updateCachedDownloads)();
    void (*gameCenterInvokeQueuedCallback)();
)

// The device-state answers the loop and the engine steps use.
bool IsGfxDeviceStateUsable();
