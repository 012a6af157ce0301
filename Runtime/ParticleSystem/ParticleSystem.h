#pragma once
// ParticleSystem (class 198, base Component): the particle emitter. It owns
// the top-level settings, the run-time state, seventeen modules and two
// particle storages: `particles`, shared by reference count with pending
// geometry jobs, and `staging`, which collects particles other systems emit
// into this one from outside its own update.
//
// States: new (not playing, needs a restart) -> Play -> playing (listed in
// the update list) -> Stop -> stopped (no emission, particles age on) -> the
// last particle dies -> finished; Clear, Cull / ResumeFromCull, Deactivate
// and Simulate move between them (see each operation).
//
// Ownership with geometry jobs: the storage's reference count is the only
// state a job shares with the system. The job holds the storage and the
// eight modules that shape the drawn particles (ParticleSystemRenderModules);
// whoever drops the last reference frees them (ReleaseParticleRenderData).
//
// Main thread only, except that the update job of this system writes its
// state, storages and module generators while it runs.

#include "Runtime/GameObject/Component.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/ParticleSystem/Modules/ColorModules.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/MotionModules.h"
#include "Runtime/ParticleSystem/Modules/RotationModules.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModules.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemSettings.h"

class Transform;
class ParticleSystemRenderer;

// The modules a geometry job reads; they live as long as the storage.
struct ParticleSystemRenderModules
{
    ColorModule* color = nullptr;
    ColorBySpeedModule* colorBySpeed = nullptr;
    InitialModule* initial = nullptr;
    RotationModule* rotation = nullptr;
    RotationBySpeedModule* rotationBySpeed = nullptr;
    SizeModule* size = nullptr;
    SizeBySpeedModule* sizeBySpeed = nullptr;
    UVModule* uv = nullptr;
};

// Drops one reference of the storage; the holder that brings it to 0
// deletes the storage and the modules. Any thread.
void ReleaseParticleRenderData(ParticleSystemParticles* particles, const ParticleSystemRenderModules& modules);

// The one list of systems the frame updates, with the fences of the frame's
// two job groups (systems with a collision module, finished before
// BeginUpdateAll returns; all others, finished at the next SyncJobs), the
// graphics device's CPU fence the last geometry jobs recorded (0: none) and
// whether jobs or post-updates are pending. Main thread only.
struct ParticleSystemUpdateList
{
    ParticleSystemUpdateList() : systems(kMemDynamicArray) { systems.reserve(32); }
    dynamic_array<ParticleSystem*> systems;
    JobFence collisionJobs;
    JobFence mainJobs;
    uint32_t renderFence = 0;
    bool jobsInFlight = false;
};
// Null outside the class's initialisation and clean-up.
ParticleSystemUpdateList* GetParticleSystemUpdateList();

class alignas(16) ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component, kClassParticleSystem)
public:
    ParticleSystem(int32_t memoryLabel, int32_t creationMode);
    ~ParticleSystem() override;

    // ---- Object and Component operations ----
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    // Run after Reset when the component is added: ResetOnAdd.
    void SmartReset() override;
    void Deactivate(int32_t operation) override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // ---- Playback ----
    // Starts (or restarts) the cycle; nothing unless the game object is
    // active. A system used as a sub-emitter is only listed.
    void Play(bool allowPrewarm);
    // Stops emitting; living particles go on.
    void Stop();
    // Empties both storages; a stopped system also stops playing (unless
    // keepPlaying) and leaves the list. updateBounds hands the empty bounds on.
    void Clear(bool updateBounds, bool keepPlaying);
    void Cull();
    void ResumeFromCull();
    void OnBecameInvisible();
    // Moves the system t seconds on at once, in fixed steps, and leaves it
    // paused there (not playing, not listed): with restart from an emptied,
    // re-seeded system over only the last window its particles can live
    // through (the start delay counted once), without restart from where it
    // is. A non-finite t does nothing. Main thread, after SyncJobs.
    void Simulate(float t, bool restart);
    // PreUpdate, Update and PostUpdate in a row on this thread, queueing no
    // sub-emission (they go straight into the sub-systems' staging).
    void SimulateStep(bool fixedStep, bool procedural, int64_t collisionBudget, float dt);
    // The window of a restarted Simulate of t seconds, the loop time it
    // starts at and the emission carry it starts with; false when nothing
    // would be alive (a non-looping system past its duration and lifetime) or
    // when float time cannot step it (logged).
    bool CalculatePrewarm(float t, float& window);
    // The longest chain of lifetimes through the sub-emitters, x added at
    // the first link; a chain returning to a system on it is cut there.
    float LongestSubEmitterLifetime(float x) const;
    // Simulate(0, restart) for a looping system with "prewarm".
    void Prewarm();
    // Procedural mode: one step's emission kept as a record (capped by
    // "maxNumParticles" over all records), and the particles rebuilt from
    // the records in closed form after the step loop.
    void RecordProceduralEmission(int64_t m, int64_t n, float t1, float step);
    void EvaluateProcedural();

    // ---- The frame (main thread) ----
    // Player-loop hook before LateUpdate: every listed system pre-updated
    // (inactive ones leave the list), then one job each (collision systems
    // finished at once, the others running on). Nothing at delta time 0.
    static void BeginUpdateAll();
    // Player-loop hook after the audio update: SyncJobs, collision messages,
    // finished systems leave the list.
    static void EndUpdateAll();
    // Both, for the after-scene-load callback.
    static void UpdateAll();
    // The job of one system (data: the system).
    static void UpdateJob(void* system);
    // Finishes the frame's jobs and runs every post-update (unless delta time
    // is 0), then waits for the render fence. Every main-thread reader or
    // writer of particle data calls it first (IParticleSystem::SyncJobs).
    static void SyncJobs();
    // The world-collision query budget shared by the listed systems.
    static void DistributeCollisionBudget();
    bool CollidesWithWorldThisFrame() const;
    static void SetRenderFence(uint32_t fence);
    static void WaitForRenderFence();

    // ---- The update list ----
    void AddToUpdateList();
    void RemoveFromUpdateList();
    int32_t GetUpdateListIndex() const { return m_UpdateListIndex; }
    // Particles the settings can have alive at once: ceil(rate x lifetime)
    // plus the largest sum of burst maxima within one lifetime (saturated,
    // at most 2^32 - 1).
    uint32_t EstimateMaxParticles() const;

    // ---- Emitter and bounds ----
    // The emitter's matrix by "scalingMode" (also setting the state's
    // emitter and shape scales).
    void UpdateEmitterMatrix(Matrix4x4f& matrix);
    // The simulation-space bounds of the particles into the state (an empty
    // storage gives the far-away box). Main thread: the renderer's settings
    // are read first (the job uses the copy PreUpdate made).
    void UpdateBounds();
    // The renderer settings the update job reads, copied on the main thread:
    // the job never walks the game object's components.
    void CopyRendererSettings();
    // The main-thread end of an update (the simulation step fills it).
    void PostUpdate();

    // ---- One update: PreUpdate (main thread), Update (the job), PostUpdate
    // (main thread). Update touches only this system: its state, storages,
    // queue and module generators; it allocates only when a storage grows.
    void PreUpdate(bool fixedStep, float dt);
    void Update(ParticleSystemParticles& particles, bool fixedStep, bool procedural, int64_t collisionBudget, float dt);
    // Fixed steps take Time.fixedDeltaTime; frame steps at most 0.03 s.
    float GetStepSize(bool fixedStep, float h) const;
    // Steps the accumulated time (after the start delay) in steps of c, or
    // of 1 s / 10 s while more than 100 s / 1000 s are pending.
    void StepLoop(ParticleSystemParticles& particles, size_t first, bool recordOnly, float c);
    void AdvanceTime(float step);
    void ConsumeStartDelay();
    // The emission module's count for the step t0 -> t1 of length h with the
    // given carry (0 while the module is disabled).
    ParticleEmissionCount CalculateEmission(float& interval, float& fraction, float t0, float t1, float h);
    // Emits n particles (m of them continuous) at the end of a step of length
    // h at loop time t, k steps still to come in this call.
    void EmitParticles(ParticleSystemParticles& particles, int64_t m, int64_t n, float t, float h, float k);
    // Grows the storage by n (capped by "maxNumParticles", capacity in steps
    // of 64); the first new index. A refused reservation grows nothing and
    // is logged once per system.
    size_t GrowParticles(ParticleSystemParticles& particles, int64_t n);
    void StartParticles(float interval, float fraction, const Vector3f& emitterVelocity, const Matrix4x4f& frame,
                        ParticleSystemParticles& particles, size_t first, float h, float t, float k, int64_t m);
    void ApplyStartSpeed(ParticleSystemParticles& particles, size_t first, const Vector3f& emitterVelocity, float t);
    void UpdateParticles(ParticleSystemParticles& particles, size_t first, float step);
    void UpdateModules(ParticleSystemParticles& particles, size_t first, size_t end, float step);
    void Integrate(ParticleSystemParticles& particles, size_t first, float step);
    void PostUpdateModules(ParticleSystemParticles& particles, size_t first, float step);
    // Removes particle i (the last moves into its slot; its death
    // sub-emitters fire first); count is the live count, which drops by one.
    void KillParticle(ParticleSystemParticles& particles, size_t i, size_t& count);
    // Switches the storages' optional arrays on (main thread: the renderer's
    // settings read first).
    void UpdateLayout();
    void MergeStaging();

    // ---- Sub-emitters ----
    int32_t PrepareSubEmitters();
    // The copy of sub's emission generator an earlier snapshot of this
    // update holds, or null.
    ParticleRandom* FindSubEmitterGenerator(const ParticleSystem* sub) const;
    // Each snapshot's generator copy back into its sub-system (post-update).
    void WriteBackSubEmitterGenerators();
    void FreeSubEmitterSnapshots();
    uint64_t EstimateSubEmissions(bool fixedStep, float dt);
    // Appends a request when the queue has room (else it is dropped).
    bool QueueSubEmission(const SubEmitterEmission& request);
    void ProcessSubEmitterQueue();
    void EmitFromRecord(const SubEmitterEmission& request, bool intoStaging);
    void ActivateAsSubEmitter();

    // ---- Queries ----
    bool IsProceduralCapable() const;
    bool IsProcedural() const;
    // The same with the renderer's copied render mode (the update job's).
    bool IsProceduralWithCopiedRenderer() const;
    // The texture sheet's tiles while its module is enabled, else 1 and 1.
    void GetTileCounts(int32_t& tilesX, int32_t& tilesY) const;
    // "startDelay" at time 0 with the first draw of a generator seeded with
    // "randomSeed".
    float GetStartDelayValue() const;
    // The render mode of the renderer beside this system (0 without one).
    int32_t GetRendererRenderMode() const;
    // The renderer beside this system, or null.
    ParticleSystemRenderer* GetRenderer() const;

    // The colour, size and frame a geometry job draws for particles
    // [first, end): the stored colour and size modulated by the enabled
    // colour and size modules, the texture-sheet frame (0 without the
    // module; frames may be null when no frame array is wanted). Any thread.
    static void UpdateRenderData(const ParticleSystemRenderModules& modules, const ParticleSystemParticles& particles,
                                 uint32_t* colors, float* sizes, float* frames, size_t first, size_t end);

    ParticleSystemParticles& GetParticles() { return *m_Particles; }
    const ParticleSystemParticles& GetParticles() const { return *m_Particles; }
    size_t GetParticleCount() const { return m_Particles->GetParticleCount(); }
    ParticleSystemParticles& GetStaging() { return m_Staging; }
    ParticleSystemMainSettings& GetMainSettings() { return *m_MainSettings; }
    const ParticleSystemMainSettings& GetMainSettings() const { return *m_MainSettings; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemRenderModules GetRenderModules() const;

    InitialModule& GetInitialModule() { return *m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    InheritVelocityModule& GetInheritVelocityModule() { return *m_InheritVelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

    // The re-parenting rule: the root system's "playOnAwake" for the root
    // and every system below it.
    ParticleSystem* GetRootSystem();
    void SetPlayOnAwakeRecursive(bool playOnAwake);

    // The frame's bookkeeping (the update list and the collision budget).
    float frameDeltaTime = 1.0f;
    int32_t collisionQualityCache = 0;
    int32_t collisionSkipFrames = 0;
    int32_t collisionCountdown = 0;
    int32_t collisionBudgetThisFrame = 0;

private:
    void DestroyModules();
    // The job-side forms of UpdateLayout and UpdateBounds (copied renderer
    // settings only).
    void ApplyLayout();
    void ComputeBounds();
    // "OnParticleCollision" for this system's events of the last update
    // (CollisionModule::SendMessages).
    void SendCollisionMessages();
    void ResetOnAdd();
    void EnsureRenderer();
    template<class TransferFunction> void TransferModules(TransferFunction& transfer);

    ParticleSystemParticles* m_Particles;
    ParticleSystemParticles m_Staging;
    ParticleSystemMainSettings* m_MainSettings;
    ParticleSystemState* m_State;
    InitialModule* m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    InheritVelocityModule* m_InheritVelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    SubModule* m_SubModule;
    int32_t m_UpdateListIndex = -1;
    bool m_LoggedReserveFailure = false;
};

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[kMaxSubEmitters] = {"subEmitterBirth",     "subEmitterBirth1",
                                                        "subEmitterCollision", "subEmitterCollision1",
                                                        "subEmitterDeath",     "subEmitterDeath1"};
    ParticleSystemModule::Transfer(transfer);
    for (int i = 0; i < kMaxSubEmitters; ++i)
        transfer.Transfer(subEmitters[i], kNames[i]);
}
