/*
 * Creates, starts, stops, culls, stores and frees particle systems, and keeps those that need
 * updating in one process-wide list. Stored settings come in through Transfer, AwakeFromLoad
 * readies the modules from them, and Play resets the playback state and lists the system. Clear,
 * Cull, Deactivate and the destructor take it out again. The flags in m_State link these steps, so
 * their order matters: stopEmitting, for one, decides what Clear does. InitializeClass must run
 * before a system can be listed. Particle storage and render-time modules are reference counted,
 * because geometry jobs may outlive the system.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The mask bit of transform changes that a re-parenting must not follow.
const uint32_t kParticleReparentIgnoredBit = 0x100;
// The most particles a reservation asks for, whatever the settings estimate.
const uint32_t kParticleReserveLimit = 50000;

// Null before InitializeClass and after CleanupClass. AddToUpdateList and RemoveFromUpdateList
// both test for that, so a system may exist without the list.
ParticleSystemUpdateList* gParticleUpdateList = nullptr;

void OnParticleTransformChanged(void* receiver, int32_t, MessageData& data)
{
    const uint32_t mask = uint32_t(data.GetInt());
    // Plain moves, rotations and scalings end here; a change of parent goes on unless its ignore
    // bit is set.
    if ((mask & kParentingChanged) == 0 || (mask & kParticleReparentIgnoredBit) != 0)
        return;
    // The whole tree takes over the root's flag: a system placed under another follows its new
    // root, while one that was detached is its own root and passes its own value down.
    ParticleSystem* root = static_cast<ParticleSystem*>(receiver)->GetRootSystem();
    root->SetPlayOnAwakeRecursive(root->GetMainSettings().playOnAwake);
}

void OnParticleMeshDeleted(void* receiver, int32_t, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().DidDeleteMesh();
}

void OnParticleMeshModified(void* receiver, int32_t, MessageData&)
{
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().DidModifyMesh();
}

// ceil(value) as an unsigned count: NaN and negatives 0, huge values the
// largest 32-bit count.
uint64_t ParticleCountCeiling(float value)
{
    // Written as a negated test because a comparison with NaN is false, so NaN leaves here
    // together with zero and the negatives.
    if (!(value > 0.0f))
        return 0;
    // As a float this constant is 2^32. The next smaller float is 4294967040, so whatever passes
    // this test fits in 32 bits after rounding up.
    if (value >= 4294967295.0f)
        return 0xFFFFFFFFull;
    return uint64_t(std::ceil(double(value)));
}
} // namespace

// ---- Shared render data ----

void ReleaseParticleRenderData(ParticleSystemParticles* particles, const ParticleSystemRenderModules& modules)
{
    // The holder that drops the last reference frees everything; each earlier one leaves the
    // modules and the storage to those that remain.
    if (!particles->ReleaseReference())
        return;
    // The labels must match those of the constructor: kMemNewDelete for the modules, kMemParticles
    // for the storage.
    TAVIX_DELETE(modules.color, kMemNewDelete);
    TAVIX_DELETE(modules.colorBySpeed, kMemNewDelete);
    TAVIX_DELETE(modules.initial, kMemNewDelete);
    TAVIX_DELETE(modules.rotation, kMemNewDelete);
    TAVIX_DELETE(modules.rotationBySpeed, kMemNewDelete);
    TAVIX_DELETE(modules.size, kMemNewDelete);
    TAVIX_DELETE(modules.sizeBySpeed, kMemNewDelete);
    TAVIX_DELETE(modules.uv, kMemNewDelete);
    TAVIX_DELETE(particles, kMemParticles);
}

ParticleSystemUpdateList* GetParticleSystemUpdateList()
{
    return gParticleUpdateList;
}

// ---- Class registration ----

void ParticleSystem::RegisterClass()
{
    // The parent must be known before this class names it. The lookup avoids registering it twice
    // when another derived class came first.
    if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)
        Super::RegisterClass();
    Object::RegisterClass(GetClassIDStatic(), Super::GetClassIDStatic(), "ParticleSystem", int32_t(sizeof(ParticleSystem)),
                          &ParticleSystem::ProduceInstance, false);
}

// 16-byte aligned under the given label; freed again when the constructor
// throws.
Object* ParticleSystem::ProduceInstance(int32_t memoryLabel, int32_t creationMode)
{
    void* memory = OperatorNewWithLabel(sizeof(ParticleSystem), memoryLabel, 16, "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    try
    {
        return new (memory) ParticleSystem(memoryLabel, creationMode);
    }
    catch (...)
    {
        // Placement new does not give the block back when the constructor throws, so it is freed
        // by hand before the exception goes on.
        FreeMemory(memory, memoryLabel);
        throw;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

void ParticleSystem::InitializeClass()
{
    // A list that already exists is kept, along with the systems in it.
    if (gParticleUpdateList == nullptr)
        gParticleUpdateList = TAVIX_NEW(ParticleSystemUpdateList, kMemParticles)();
    RegisterMessageHandler(GetClassIDStatic(), kTransformChanged, &OnParticleTransformChanged, kMessageIntParameter);
    RegisterMessageHandler(GetClassIDStatic(), kDidDeleteMesh, &OnParticleMeshDeleted, kMessageNoParameter);
    RegisterMessageHandler(GetClassIDStatic(), kDidModifyMesh, &OnParticleMeshModified, kMessageNoParameter);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.ParticlesBeginUpdateAll = &ParticleSystem::BeginUpdateAll;
    hooks.ParticlesEndUpdateAll = &ParticleSystem::EndUpdateAll;
    GlobalCallbacks::Get().didLoadScene.Register(&ParticleSystem::UpdateAll);
    GlobalCallbacks::Get().rendererBecameVisible[ParticleSystemRenderer::kRendererKindParticles].Register(
        &ParticleSystemRenderer::PrepareGeometryJobs);
}

void ParticleSystem::CleanupClass()
{
    // The list doubles as the sign that InitializeClass has run, so a second cleanup does nothing.
    if (gParticleUpdateList == nullptr)
        return;
    // Running jobs may still use the listed systems, so they are finished before the list is taken
    // apart.
    SyncJobs();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // A hook that now points to some other function is left to its new owner.
    if (hooks.ParticlesBeginUpdateAll == &ParticleSystem::BeginUpdateAll)
        hooks.ParticlesBeginUpdateAll = nullptr;
    if (hooks.ParticlesEndUpdateAll == &ParticleSystem::EndUpdateAll)
        hooks.ParticlesEndUpdateAll = nullptr;
    GlobalCallbacks::Get().didLoadScene.Unregister(&ParticleSystem::UpdateAll);
    GlobalCallbacks::Get().rendererBecameVisible[ParticleSystemRenderer::kRendererKindParticles].Unregister(
        &ParticleSystemRenderer::PrepareGeometryJobs);
    // Systems still listed forget their slots: the list goes, they may stay.
    for (ParticleSystem* system : gParticleUpdateList->systems)
        system->m_UpdateListIndex = -1;
    TAVIX_DELETE(gParticleUpdateList, kMemParticles);
    gParticleUpdateList = nullptr;
}

// ---- Construction and destruction ----

ParticleSystem::ParticleSystem(int32_t memoryLabel, int32_t creationMode) : Super(memoryLabel, creationMode), m_Particles(nullptr)
{
    // Each label must match the one used to free the object in DestroyModules or
    // ReleaseParticleRenderData. The shape and emission modules are plain members and need no
    // allocation.
    m_State = TAVIX_NEW(ParticleSystemState, kMemParticles)();
    m_MainSettings = TAVIX_NEW(ParticleSystemMainSettings, kMemParticles)();
    m_InitialModule = TAVIX_NEW(InitialModule, kMemNewDelete)();
    m_SizeModule = TAVIX_NEW(SizeModule, kMemNewDelete)();
    m_RotationModule = TAVIX_NEW(RotationModule, kMemNewDelete)();
    m_ColorModule = TAVIX_NEW(ColorModule, kMemNewDelete)();
    m_UVModule = TAVIX_NEW(UVModule, kMemNewDelete)();
    m_VelocityModule = TAVIX_NEW(VelocityModule, kMemNewDelete)();
    m_InheritVelocityModule = TAVIX_NEW(InheritVelocityModule, kMemNewDelete)();
    m_ForceModule = TAVIX_NEW(ForceModule, kMemNewDelete)();
    m_ExternalForcesModule = TAVIX_NEW(ExternalForcesModule, kMemNewDelete)();
    m_ClampVelocityModule = TAVIX_NEW(ClampVelocityModule, kMemNewDelete)();
    m_SizeBySpeedModule = TAVIX_NEW(SizeBySpeedModule, kMemNewDelete)();
    m_RotationBySpeedModule = TAVIX_NEW(RotationBySpeedModule, kMemNewDelete)();
    m_ColorBySpeedModule = TAVIX_NEW(ColorBySpeedModule, kMemNewDelete)();
    m_CollisionModule = TAVIX_NEW(CollisionModule, kMemNewDelete)();
    m_SubModule = TAVIX_NEW(SubModule, kMemNewDelete)();
    m_Particles = TAVIX_NEW(ParticleSystemParticles, kMemParticles)();
}

ParticleSystem::~ParticleSystem()
{
    // A system destroyed while listed (its game object inactive, so never
    // deactivated) must not stay in the list as a dangling pointer, nor
    // while its job may still run.
    if (m_UpdateListIndex >= 0)
        SyncJobs();
    RemoveFromUpdateList();
    DestroyModules();
}

// Each module allocated by the constructor belongs to exactly one of two groups: those freed here
// at once, and those listed in GetRenderModules, which go with the particle storage. A new module
// must join one of them; in both it would be freed twice, in neither it would leak.
void ParticleSystem::DestroyModules()
{
    TAVIX_DELETE(m_State, kMemParticles);
    TAVIX_DELETE(m_MainSettings, kMemParticles);
    TAVIX_DELETE(m_VelocityModule, kMemNewDelete);
    TAVIX_DELETE(m_InheritVelocityModule, kMemNewDelete);
    TAVIX_DELETE(m_ForceModule, kMemNewDelete);
    TAVIX_DELETE(m_ExternalForcesModule, kMemNewDelete);
    TAVIX_DELETE(m_ClampVelocityModule, kMemNewDelete);
    TAVIX_DELETE(m_CollisionModule, kMemNewDelete);
    TAVIX_DELETE(m_SubModule, kMemNewDelete);
    m_State = nullptr;
    m_MainSettings = nullptr;
    // The storage and the render-time modules go now, or with the last
    // geometry job still holding them.
    ReleaseParticleRenderData(m_Particles, GetRenderModules());
    m_Particles = nullptr;
}

// Copies pointers, not modules. Whoever keeps the result beyond the life of the system must also
// hold a reference on the particles, since that count is what keeps these modules alive.
ParticleSystemRenderModules ParticleSystem::GetRenderModules() const
{
    ParticleSystemRenderModules modules;
    modules.color = m_ColorModule;
    modules.colorBySpeed = m_ColorBySpeedModule;
    modules.initial = m_InitialModule;
    modules.rotation = m_RotationModule;
    modules.rotationBySpeed = m_RotationBySpeedModule;
    modules.size = m_SizeModule;
    modules.sizeBySpeed = m_SizeBySpeedModule;
    modules.uv = m_UVModule;
    return modules;
}

void ParticleSystem::CleanupBeforeDestroy()
{
    // Comes before the base cleanup, while the system is still whole, so that the shape's link to
    // its mesh does not outlast it.
    m_ShapeModule.DetachFromMesh();
    Super::CleanupBeforeDestroy();
}

// ---- Awakening, reset, deactivation ----

void ParticleSystem::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    m_InitialModule->AwakeFromLoad(*m_MainSettings);
    m_EmissionModule.AwakeFromLoad(*m_MainSettings);
    m_ShapeModule.AwakeFromLoad(this, *m_MainSettings);
    m_CollisionModule->AwakeFromLoad(*m_MainSettings);

    GameObject* go = GetGameObjectPtr();
    // The modules above are readied in every case. An inactive object or a default awake stops
    // here, with the emitter matrix, the playback state and the list untouched.
    if (go == nullptr || !go->IsActive() || awakeMode == kDefaultAwakeFromLoad)
        return;
    UpdateEmitterMatrix(m_State->emitterMatrix);
    // A matrix with a zero scale on some axis has no inverse; identity then takes its place, so
    // that no stale or undefined values are used.
    if (!InvertMatrix4x4General3D(m_State->emitterMatrix, m_State->emitterInverseMatrix))
        m_State->emitterInverseMatrix.SetIdentity();
    // Transfer sets this block after reading; it is lifted here, once the modules match the new
    // settings.
    m_State->proceduralBlocked = false;
    // Mode 16 is an animation write of the object's fields, not a start.
    if (IsWorldPlaying() && awakeMode != 16 && m_MainSettings->playOnAwake)
        Play(true);
    // Also covers a system that was not started above but is playing or still has particles, as
    // after an animation write. If Play has listed it already, the second call changes nothing.
    if (GetParticleCount() > 0 || m_State->playing)
        AddToUpdateList();
}

void ParticleSystem::SmartReset()
{
    Super::SmartReset();
    ResetOnAdd();
}

// Puts all settings back to their defaults. Modules are overwritten in place rather than allocated
// anew, so pointers handed out by GetRenderModules stay valid. The playback state and the living
// particles are not touched.
void ParticleSystem::ResetOnAdd()
{
    EnsureRenderer();
    *m_MainSettings = ParticleSystemMainSettings();
    *m_InitialModule = InitialModule();
    m_ShapeModule = ShapeModule();
    m_EmissionModule = EmissionModule();
    *m_SizeModule = SizeModule();
    *m_RotationModule = RotationModule();
    *m_ColorModule = ColorModule();
    *m_UVModule = UVModule();
    *m_VelocityModule = VelocityModule();
    *m_InheritVelocityModule = InheritVelocityModule();
    *m_ForceModule = ForceModule();
    *m_ExternalForcesModule = ExternalForcesModule();
    *m_ClampVelocityModule = ClampVelocityModule();
    *m_SizeBySpeedModule = SizeBySpeedModule();
    *m_RotationBySpeedModule = RotationBySpeedModule();
    *m_ColorBySpeedModule = ColorBySpeedModule();
    *m_CollisionModule = CollisionModule();
    *m_SubModule = SubModule();
}

void ParticleSystem::EnsureRenderer()
{
    GameObject* go = GetGameObjectPtr();
    // An existing renderer is left as it is, so a reset does not lose its materials.
    if (go == nullptr || go->QueryComponentExactClassID(kClassParticleSystemRenderer) != nullptr)
        return;
    std::string refusal;
    Component* added = AddComponent(*go, kClassParticleSystemRenderer, nullptr, &refusal);
    if (added == nullptr)
    {
        // A refused renderer is logged and not fatal: GetRenderer then gives null, and the render
        // mode counts as 0.
        LogMessage(refusal.c_str(), 0, "", __LINE__, kLogError, GetInstanceID());
        return;
    }
    if (Renderer* renderer = dynamic_object_cast<Renderer>(added))
        renderer->SetSharedMaterial(PPtr<Material>());
}

void ParticleSystem::Deactivate(int32_t operation)
{
    // Must come first: a job may still be working on the particles that Clear removes below.
    SyncJobs();
    Super::Deactivate(operation);
    m_State->needsRestart = true;
    // Has to be set before Clear, which resets playing and unlists the system only when emission
    // has stopped.
    m_State->stopEmitting = true;
    m_State->startTime = 0.0;
    Clear(false, false);
    RemoveFromUpdateList();
    m_ShapeModule.DetachFromMesh();
}

// ---- Playback ----

float ParticleSystem::GetStartDelayValue() const
{
    // A new generator on each call, so the same seed gives the same delay every time. The seed is
    // used as it stands, without ChooseParticleSeed, so this holds for 0 as well.
    ParticleRandom random(m_MainSettings->randomSeed);
    return m_MainSettings->startDelay.Evaluate(0.0f, random.GetFloat());
}

void ParticleSystem::Play(bool allowPrewarm)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    ParticleSystemState& state = *m_State;
    // A sub-emitter is merely marked and listed; prewarm, start delay and the resets below do not
    // apply to it. Calling Play again while it is playing has no effect.
    if (state.isSubEmitter)
    {
        if (!state.playing)
        {
            state.playing = true;
            state.needsRestart = true;
            AddToUpdateList();
        }
        return;
    }
    state.stopEmitting = false;
    state.playing = true;
    state.firstUpdate = true;
    // Stop and Deactivate set needsRestart. Without it Play resumes: loop time, loop count and the
    // emission remainders go on from where they were.
    if (state.needsRestart)
    {
        if (m_MainSettings->prewarm)
        {
            // With prewarm set but not allowed by the caller, the system starts unwarmed, and the
            // start delay is not evaluated either.
            if (allowPrewarm)
                Prewarm();
        }
        else
            state.startDelayLeft = GetStartDelayValue();
        // These resets follow Prewarm on purpose: whatever loop time and remainders it leaves
        // behind are dropped, and the visible run begins at zero.
        state.playing = true;
        state.loopTime = 0.0f;
        state.loopCount = 0;
        state.proceduralBlocked = false;
        // Decided anew at each restart, since modules may have been switched on or off since the
        // last one.
        state.proceduralCapable = IsProceduralCapable();
        state.timeAccumulator = 0.0f;
        state.emissionInterval = 0.0f;
        state.emissionFraction = 0.0f;
    }
    // A culled procedural system is not listed. In a playing world Cull empties it and notes the
    // time, and ResumeFromCull later catches up from there.
    if (state.culled && IsProcedural())
    {
        Cull();
        return;
    }
    AddToUpdateList();
}

// Ends emission but leaves the living particles, the playing flag and the list slot alone, so the
// particles can live out their time. The next Play starts from the beginning.
void ParticleSystem::Stop()
{
    m_State->needsRestart = true;
    m_State->stopEmitting = true;
    m_State->startTime = 0.0;
}

// Drops all particles, the staged ones and the recorded procedural emissions included. While
// emission goes on the system stays listed, because it will fill up again.
void ParticleSystem::Clear(bool updateBounds, bool keepPlaying)
{
    m_Particles->Resize(0);
    m_Staging.Resize(0);
    m_State->proceduralEmissions.clear();
    if (m_State->stopEmitting)
    {
        // Cull passes keepPlaying because ResumeFromCull gives up on a system that is not playing.
        if (!keepPlaying)
            m_State->playing = false;
        RemoveFromUpdateList();
    }
    if (updateBounds)
    {
        UpdateBounds();
        PostUpdate();
    }
}

void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    m_State->culled = true;
    Clear(false, true);
    TimeManager* time = GetTimeManagerPtr();
    // While the system is culled, startTime holds the moment of culling. Culled at 12.0 and
    // resumed at 15.5, ResumeFromCull finds 3.5 seconds to make up.
    m_State->startTime = time != nullptr ? time->GetCurTime() : 0.0;
    // Needed in addition to Clear, which leaves a system that is still emitting in the list.
    RemoveFromUpdateList();
}

void ParticleSystem::OnBecameInvisible()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    Renderer* renderer = dynamic_object_cast<Renderer>(go->QueryComponentExactClassID(kClassParticleSystemRenderer));
    // Culling throws the particles away, so it is limited to procedural systems, which
    // ResumeFromCull rebuilds by simulating. One that is already culled must not pass again, or
    // startTime would move forward and the time unseen so far would be lost.
    if (renderer == nullptr || !renderer->IsInScene() || m_State->culled || !IsProcedural() || GetParticleCount() == 0)
        return;
    Cull();
}

void ParticleSystem::ResumeFromCull()
{
    ParticleSystemState& state = *m_State;
    if (!state.culled)
        return;
    // Reset before the Play call below, which would otherwise cull a procedural system straight
    // away again.
    state.culled = false;
    if (!state.playing || !IsWorldPlaying())
        return;
    TimeManager* time = GetTimeManagerPtr();
    const double elapsed = (time != nullptr ? time->GetCurTime() : 0.0) - state.startTime;
    const double duration = m_MainSettings->lengthInSec;
    // Tells whether a one-shot system ended unseen. With a duration of 5, a lifetime of 2 and a
    // loop time of 4 when culled, 3.5 seconds away give 7.5 > 7 and the system stops; 2.5 seconds
    // give 6.5 and it is simulated on.
    if (!m_MainSettings->looping &&
        elapsed + double(state.loopTime) > duration + double(m_InitialModule->startLifetime.GetScalar()))
    {
        state.needsRestart = true;
        state.stopEmitting = true;
        state.startTime = 0.0;
        Clear(true, true);
        return;
    }
    // Counted from the start of the system, not from the culling: two full loops of 5 seconds, a
    // loop time of 1.5 and 3.5 seconds away make 15.
    const float t = float(elapsed + (double(state.loopCount) * duration + double(state.loopTime)));
    Simulate(t, true);
    // Cull took the system off the update list; Play puts it back.
    Play(true);
}

// The collision code fills it.
void ParticleSystem::SendCollisionMessages()
{
    if (GameObject* go = GetGameObjectPtr())
        CollisionModule::SendMessages(*m_Particles, *go);
    else
        m_Particles->FlipCollisionEventLists();
}

// ---- The update list ----

void ParticleSystem::AddToUpdateList()
{
    // A listed system keeps its slot, so callers need not check first and no system is listed
    // twice.
    if (m_UpdateListIndex >= 0 || gParticleUpdateList == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = gParticleUpdateList->systems;
    // The size before the push is the slot the system is about to get.
    m_UpdateListIndex = int32_t(systems.size());
    systems.push_back(this);
    // A negative maximum counts as 0; cast directly, it would turn into a huge unsigned number.
    const uint32_t cap = uint32_t(std::max(m_InitialModule->maxNumParticles, 0));
    const uint32_t estimate = std::min(EstimateMaxParticles(), kParticleReserveLimit);
    // Makes room in advance, without creating particles. At a rate of 10 and a lifetime of 5 with
    // no bursts the estimate is 50, so a maximum of 1000 still reserves 50.
    m_Particles->Reserve(std::min(cap, estimate));
}

// Fills the gap with the last system, which takes constant time but does not keep the order.
// Removing B from A, B, C, D leaves A, D, C, and D now has index 1. A loop that removes systems
// while walking the list must therefore look at the same slot again.
void ParticleSystem::RemoveFromUpdateList()
{
    if (m_UpdateListIndex < 0 || gParticleUpdateList == nullptr)
    {
        m_UpdateListIndex = -1;
        return;
    }
    dynamic_array<ParticleSystem*>& systems = gParticleUpdateList->systems;
    const size_t index = size_t(m_UpdateListIndex);
    ParticleSystem* last = systems.back();
    systems[index] = last;
    last->m_UpdateListIndex = int32_t(index);
    systems.resize_uninitialized(systems.size() - 1);
    // Must stay last: when this system is itself the last entry, the lines above have just given
    // it its old index again.
    m_UpdateListIndex = -1;
}

uint32_t ParticleSystem::EstimateMaxParticles() const
{
    // The lower ends of both ranges land in low and are ignored; the estimate uses the upper ends.
    float low, lifetime, rate;
    m_InitialModule->startLifetime.GetScalarRange(low, lifetime);
    m_EmissionModule.rate.GetScalarRange(low, rate);
    // Counts come from files: ceil(rate x lifetime) saturates, and the burst
    // sums add in 64 bits.
    const uint64_t base = ParticleCountCeiling(rate * lifetime);
    uint64_t largest = 0;
    const EmissionModule& emission = m_EmissionModule;
    const int32_t bursts = emission.GetBurstCount();
    // For each burst, adds up the bursts that follow within one lifetime, as their particles can
    // be alive together, and keeps the largest sum. With bursts of 10, 20 and 25 at times 0, 1 and
    // 4 and a lifetime of 2, the sums are 30, 20 and 25, so 30 counts. The inner loop ends at the
    // first burst that is too late, which relies on ascending burst times.
    for (int32_t i = 0; i < bursts; ++i)
    {
        uint64_t sum = emission.burstMaxCount[i];
        for (int32_t j = i + 1; j < bursts && emission.burstTime[j] <= emission.burstTime[i] + lifetime; ++j)
            sum += emission.burstMaxCount[j];
        largest = std::max(largest, sum);
    }
    // Limited before the cast, which would otherwise keep just the low 32 bits and could turn a
    // huge estimate into a tiny one.
    return uint32_t(std::min<uint64_t>(base + largest, 0xFFFFFFFFull));
}

// ---- Emitter, bounds, queries ----

void ParticleSystem::UpdateEmitterMatrix(Matrix4x4f& matrix)
{
    // Besides filling the caller's matrix, this writes emitterScale and shapeScale to the shared
    // state, so a call has effects even when the matrix is thrown away.
    ParticleSystemState& state = *m_State;
    GameObject* go = GetGameObjectPtr();
    Transform* source = go != nullptr ? go->GetTransformPtr() : nullptr;
    // Mesh-renderer shapes emit in their renderer's frame, so the mesh and
    // the emission agree.
    if (m_ShapeModule.enabled)
        if (Renderer* renderer = m_ShapeModule.GetSourceRenderer())
            source = &renderer->GetEffectiveTransform();
    // Without a transform both scales keep the values of the previous call.
    if (source == nullptr)
    {
        matrix.SetIdentity();
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    source->GetPositionAndRotation(position, rotation);
    // The modes differ in where the scale goes. With a parent scaled by 2 and an own scale of 3,
    // neither rotated, hierarchy mode puts 6 into the matrix, shape mode puts 6 into shapeScale
    // and leaves the matrix unscaled, and local mode puts 3 into the matrix and ignores the
    // parent.
    switch (m_MainSettings->GetScalingMode())
    {
        case kParticleScalingHierarchy:
            state.emitterScale = source->GetWorldScaleLossy();
            state.shapeScale = Vector3f::one;
            source->CalculateTransformMatrix(matrix);
            break;
        case kParticleScalingShape:
            state.emitterScale = Vector3f::one;
            state.shapeScale = source->GetWorldScaleLossy();
            matrix.SetTR(position, rotation);
            break;
        default:
            state.emitterScale = source->GetLocalScale();
            state.shapeScale = Vector3f::one;
            matrix.SetTRS(position, rotation, source->GetLocalScale());
            break;
    }
}

bool ParticleSystem::IsProceduralCapable() const
{
    // In both cases the result depends on the path the emitter has taken, which cannot be worked
    // out afterwards from the settings.
    if (!m_MainSettings->moveWithTransform || m_EmissionModule.GetEmissionType() == kEmissionTypeDistance)
        return false;
    if (m_ExternalForcesModule->enabled || m_ClampVelocityModule->enabled || m_RotationBySpeedModule->enabled ||
        m_CollisionModule->enabled || m_SubModule->enabled)
        return false;
    const RotationModule& rotation = *m_RotationModule;
    // A module that is off does not count, whatever its curves. The main curve must fit in either
    // case, x and y just when the axes are separate.
    if (rotation.enabled && (!rotation.curve.FitsPiecewise() ||
                             (rotation.separateAxes && (!rotation.x.FitsPiecewise() || !rotation.y.FitsPiecewise()))))
        return false;
    const VelocityModule& velocity = *m_VelocityModule;
    if (velocity.enabled && (!velocity.x.FitsPiecewise() || !velocity.y.FitsPiecewise() || !velocity.z.FitsPiecewise()))
        return false;
    const ForceModule& force = *m_ForceModule;
    // Forces drawn anew each frame cannot be reproduced for a later time, even if their curves
    // fit.
    if (force.enabled && (!force.x.FitsPiecewise() || !force.y.FitsPiecewise() || !force.z.FitsPiecewise() ||
                          force.randomizePerFrame))
        return false;
    return true;
}

// Reads the render mode from the live renderer component; the variant below uses the copy in
// m_State and so needs no game object. The two tests must stay in step, or the same system would
// be treated as procedural in one place and not in the other.
bool ParticleSystem::IsProcedural() const
{
    if (GetRendererRenderMode() == kParticleRenderStretched)
        return false;
    return m_State->proceduralCapable && !m_State->proceduralBlocked;
}

bool ParticleSystem::IsProceduralWithCopiedRenderer() const
{
    if (m_State->renderer.renderMode == kParticleRenderStretched)
        return false;
    return m_State->proceduralCapable && !m_State->proceduralBlocked;
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? dynamic_object_cast<ParticleSystemRenderer>(go->QueryComponentExactClassID(kClassParticleSystemRenderer))
                         : nullptr;
}

int32_t ParticleSystem::GetRendererRenderMode() const
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    return renderer != nullptr ? renderer->GetRenderMode() : 0;
}

// Works on its arguments alone, not on members of the system. The output arrays are indexed by
// particle, so they need room for end entries even when first is not 0.
void ParticleSystem::UpdateRenderData(const ParticleSystemRenderModules& modules, const ParticleSystemParticles& particles,
                                      uint32_t* colors, float* sizes, float* frames, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
    {
        // Starts from the stored values on each call and changes the copies, so the effect of the
        // modules does not build up from frame to frame.
        colors[i] = particles.color[i];
        sizes[i] = particles.size[i];
    }
    if (modules.color->enabled)
        modules.color->Update(particles, colors, first, end);
    // Runs after the colour module and on its output, as the speed-based size does after the size
    // module; swapping them can change the result.
    if (modules.colorBySpeed->enabled)
        modules.colorBySpeed->Update(particles, colors, first, end);
    if (modules.size->enabled)
        modules.size->Update(particles, sizes, first, end);
    if (modules.sizeBySpeed->enabled)
        modules.sizeBySpeed->Update(particles, sizes, first, end);
    // A null frames array means the caller wants colours and sizes without texture frames.
    if (frames == nullptr)
        return;
    if (modules.uv->enabled)
        modules.uv->ComputeFrames(particles, frames, first, end);
    else
        for (size_t i = first; i < end; ++i)
            frames[i] = 0.0f;
}

void ParticleSystem::GetTileCounts(int32_t& tilesX, int32_t& tilesY) const
{
    if (m_UVModule->enabled)
    {
        tilesX = m_UVModule->tilesX;
        tilesY = m_UVModule->tilesY;
        return;
    }
    // With the module off, the whole texture counts as a single tile.
    tilesX = tilesY = 1;
}

// ---- Re-parenting ----

ParticleSystem* ParticleSystem::GetRootSystem()
{
    ParticleSystem* root = this;
    for (;;)
    {
        GameObject* go = root->GetGameObjectPtr();
        Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        ParticleSystem* parentSystem =
            parentObject != nullptr ? static_cast<ParticleSystem*>(parentObject->QueryComponentExactClassID(GetClassIDStatic()))
                                    : nullptr;
        // The climb ends at the first parent without a particle system. If a system lies under a
        // plain object that itself lies under another system, the lower one is its own root.
        if (parentSystem == nullptr)
            return root;
        root = parentSystem;
    }
}

// Goes down just through children that have a particle system themselves, so a plain object in
// between cuts off its branch. GetRootSystem draws the same border, and both therefore see the
// same tree.
void ParticleSystem::SetPlayOnAwakeRecursive(bool playOnAwake)
{
    m_MainSettings->playOnAwake = playOnAwake;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    for (Transform* child : transform->GetChildren())
    {
        GameObject* childObject = child->GetGameObjectPtr();
        ParticleSystem* system =
            childObject != nullptr ? static_cast<ParticleSystem*>(childObject->QueryComponentExactClassID(GetClassIDStatic()))
                                   : nullptr;
        if (system != nullptr)
            system->SetPlayOnAwakeRecursive(playOnAwake);
    }
}

// ---- Stored form ----

template<class TransferFunction>
void ParticleSystem::TransferModules(TransferFunction& transfer)
{
    // The names are the keys of the stored data, so renaming one would lose that module's values
    // in existing files. Where a module has a consistency check, it follows the transfer directly,
    // so values from a file are corrected before other code uses them.
    transfer.Transfer(*m_InitialModule, "InitialModule");
    m_InitialModule->CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_InheritVelocityModule, "InheritVelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    ParticleSystemMainSettings& settings = *m_MainSettings;
    // Remembered before reading, so that the end of this method can tell whether the mode has
    // changed.
    const int32_t scalingModeBefore = settings.scalingMode;
    // Version 1 kept the start delay as a plain float and had no scaling mode.
    const bool legacy = transfer.IsStoredVersionAtMost(1);
    transfer.Transfer(settings.lengthInSec, "lengthInSec");
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        if (legacy)
        {
            float delay = 0.0f;
            transfer.Transfer(delay, "startDelay");
            // When the field is missing from the data, the current delay stays instead of becoming
            // 0.
            if (transfer.DidReadLastField())
                MakeConstantCurve(settings.startDelay, delay);
        }
        else
            transfer.Transfer(settings.startDelay, "startDelay");
    }
    else
        transfer.Transfer(settings.startDelay, "startDelay");
    transfer.Transfer(settings.speed, "speed");
    transfer.Transfer(settings.randomSeed, "randomSeed");
    transfer.Transfer(settings.looping, "looping");
    transfer.Transfer(settings.prewarm, "prewarm");
    transfer.Transfer(settings.playOnAwake, "playOnAwake");
    transfer.Transfer(settings.moveWithTransform, "moveWithTransform");
    // Old data has no such field; it is given shape scaling instead of whatever mode the object
    // happens to hold.
    if (legacy)
        settings.scalingMode = kParticleScalingShape;
    else
        transfer.Transfer(settings.scalingMode, "scalingMode");
    settings.CheckConsistency();

    // Cleared before the modules are read: the test further down must see a value from the file,
    // not one left from earlier use of this object.
    if (legacy)
        m_InitialModule->legacyInheritVelocity = 0.0f;
    TransferModules(transfer);

    if constexpr (TransferFunction::kIsReading)
    {
        // Old data kept this value in the initial module. It is moved after TransferModules, which
        // would otherwise overwrite the module it goes to.
        if (legacy && m_InitialModule->legacyInheritVelocity > 0.0f)
        {
            m_InheritVelocityModule->enabled = true;
            MakeConstantCurve(m_InheritVelocityModule->m_Curve, m_InitialModule->legacyInheritVelocity);
        }
        // Has to wait until all modules are read, as it looks at their switches and curves.
        m_State->proceduralCapable = IsProceduralCapable();
        // Holds back procedural mode until AwakeFromLoad or a restart in Play lifts the block.
        m_State->proceduralBlocked = true;
        if (settings.scalingMode != scalingModeBefore)
            m_State->scalingModeChanged = true;
    }
}
