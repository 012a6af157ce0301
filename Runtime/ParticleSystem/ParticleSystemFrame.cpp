// The particle frame on the job system: the two player-loop hooks around
// LateUpdate and the audio update (pre-updates, one job per listed system,
// post-updates), the synchronisation point every main-thread reader calls,
// the world-collision budget, the render fence and the module object that
// publishes the synchronisation to the engine.
//
// No lock is taken: the main thread alone changes the list and runs the pre-
// and post-updates; a job changes only its own system; the fences and
// jobsInFlight order the two.
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/ParticleSystem/ParticlesModule.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Job arrays of up to this many systems, and budget arrays of up to twice
// as many, stay on the stack (each below 2000 bytes).
constexpr size_t kStackJobSystems = 124;
constexpr size_t kStackBudgetSystems = 248;
// Groups of up to this many jobs start with the largest systems.
constexpr uint32_t kSortedJobGroup = 64;

ParticlesModule* gParticlesModule = nullptr;

float ParticleFrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

int32_t ParticleRaycastBudget()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().particleRaycastBudget : QualitySetting().particleRaycastBudget;
}

// A block of count elements: the stack buffer when it is large enough, else
// temporary memory (freed with the scope).
template<class T, size_t N>
class ParticleFrameArray
{
public:
    explicit ParticleFrameArray(size_t count)
    {
        if (count > N)
            m_Heap = static_cast<T*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(T) * count, 16));
    }
    ~ParticleFrameArray()
    {
        if (m_Heap != nullptr)
            TAVIX_FREE(kMemTempAlloc, m_Heap);
    }
    ParticleFrameArray(const ParticleFrameArray&) = delete;
    ParticleFrameArray& operator=(const ParticleFrameArray&) = delete;
    T* data() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    T m_Stack[N];
    T* m_Heap = nullptr;
};

void SortParticleJobsBySize(JobDescription* jobs, uint32_t count)
{
    if (count > kSortedJobGroup)
        return;
    std::sort(jobs, jobs + count, [](const JobDescription& a, const JobDescription& b) {
        return static_cast<ParticleSystem*>(a.userData)->GetParticleCount() >
               static_cast<ParticleSystem*>(b.userData)->GetParticleCount();
    });
}

void NothingForParticlesModule() {}

// Beside the module: the class list links this file with the classes.
struct InstallParticlesModule
{
    InstallParticlesModule() { SetModuleRegistrationFunction(kModuleParticles, &RegisterParticlesModule); }
} s_InstallParticlesModule;
} // namespace

// ---- The module object ----

void ParticlesModule::SyncJobs() { ParticleSystem::SyncJobs(); }

void RegisterParticlesModule(ModuleCallbackBlock& block)
{
    block.AddCreation(&CreateParticlesModule);
    block.AddPerModule(&NothingForParticlesModule);
    block.AddCleanup(&DestroyParticlesModule);
}

void CreateParticlesModule()
{
    if (gParticlesModule == nullptr)
        gParticlesModule = new (OperatorNewWithLabel(sizeof(ParticlesModule), kMemParticles, 16, "", __LINE__)) ParticlesModule();
    SetIParticleSystem(gParticlesModule);
}

void DestroyParticlesModule()
{
    if (GetIParticleSystem() == gParticlesModule)
        SetIParticleSystem(nullptr);
    if (gParticlesModule != nullptr)
        TAVIX_DELETE(gParticlesModule, kMemParticles);
    gParticlesModule = nullptr;
}

// ---- The frame ----

void ParticleSystem::BeginUpdateAll()
{
    ParticleSystemUpdateList* list = GetParticleSystemUpdateList();
    if (list == nullptr)
        return;
    const float dt = ParticleFrameDeltaTime();
    if (dt == 0.0f)
        return;
    // A nested call (a hook run again before the frame's end) finishes the
    // jobs in flight first.
    SyncJobs();
    WaitForRenderFence();
    dynamic_array<ParticleSystem*>& systems = list->systems;
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem* system = systems[i];
        GameObject* go = system->GetGameObjectPtr();
        if (go != nullptr && go->IsActive())
        {
            system->m_State->preUpdated = true;
            system->PreUpdate(false, dt);
            ++i;
        }
        else
            system->RemoveFromUpdateList(); // the last system moved into slot i
    }
    list->jobsInFlight = true;
    DistributeCollisionBudget();

    const size_t count = systems.size();
    ParticleFrameArray<JobDescription, kStackJobSystems> collisionJobs(count);
    ParticleFrameArray<JobDescription, kStackJobSystems> mainJobs(count);
    uint32_t collisionCount = 0, mainCount = 0;
    for (ParticleSystem* system : systems)
    {
        system->frameDeltaTime = dt;
        const JobDescription job{&ParticleSystem::UpdateJob, system};
        if (system->m_CollisionModule->enabled)
            collisionJobs.data()[collisionCount++] = job;
        else
            mainJobs.data()[mainCount++] = job;
    }
    SortParticleJobsBySize(collisionJobs.data(), collisionCount);
    SortParticleJobsBySize(mainJobs.data(), mainCount);
    if (collisionCount > 0)
        ScheduleMultipleJobs(list->collisionJobs, collisionJobs.data(), collisionCount, kJobKindImmediate);
    if (mainCount > 0)
        ScheduleMultipleJobs(list->mainJobs, mainJobs.data(), mainCount, kJobKindQueued);
    // The collision systems finish now; the others run on during LateUpdate.
    SyncJobFence(list->collisionJobs);
}

void ParticleSystem::UpdateJob(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    system.Update(*system.m_Particles, false, false, system.collisionBudgetThisFrame, system.frameDeltaTime);
}

void ParticleSystem::SyncJobs()
{
    ParticleSystemUpdateList* list = GetParticleSystemUpdateList();
    if (list == nullptr)
        return;
    if (list->jobsInFlight)
    {
        SyncJobFence(list->mainJobs);
        if (ParticleFrameDeltaTime() == 0.0f)
            return;
        // Cleared first: a post-update that reaches SyncJobs again (through
        // a message) finds nothing left to finish. Systems a post-update
        // lists (sub-emitters starting) had no update this frame.
        list->jobsInFlight = false;
        const size_t count = list->systems.size();
        for (size_t i = 0; i < count && i < list->systems.size(); ++i)
            list->systems[i]->PostUpdate();
    }
    WaitForRenderFence();
}

void ParticleSystem::EndUpdateAll()
{
    ParticleSystemUpdateList* list = GetParticleSystemUpdateList();
    if (list == nullptr)
        return;
    SyncJobs();

    // Collision messages: the systems to message are taken by instance ID
    // first and found again before each dispatch, since a handler may
    // simulate, play, stop or (deferred) destroy any system; destroying at
    // once is refused while the handlers run.
    dynamic_array<ParticleSystem*>& systems = list->systems;
    size_t messaged = 0;
    for (ParticleSystem* system : systems)
        if (system->m_CollisionModule->collisionMessages)
            ++messaged;
    if (messaged > 0)
    {
        ParticleFrameArray<InstanceID, kStackBudgetSystems> ids(messaged);
        size_t n = 0;
        for (ParticleSystem* system : systems)
        {
            GameObject* go = system->GetGameObjectPtr();
            if (system->m_CollisionModule->collisionMessages && go != nullptr && go->IsActive())
                ids.data()[n++] = system->GetInstanceID();
        }
        const bool wasDisabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        for (size_t i = 0; i < n; ++i)
        {
            ParticleSystem* system = dynamic_object_cast<ParticleSystem>(FindLiveObject(ids.data()[i]));
            GameObject* go = system != nullptr ? system->GetGameObjectPtr() : nullptr;
            if (go != nullptr && go->IsActive() && system->m_CollisionModule->collisionMessages)
                system->SendCollisionMessages();
        }
        SetDisableImmediateDestruction(wasDisabled);
    }

    // Finished systems (stopped, every particle dead) leave the list.
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem* system = systems[i];
        ParticleSystemState& state = *system->m_State;
        if (system->GetParticleCount() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            system->RemoveFromUpdateList();
        }
        else
            ++i;
    }
}

void ParticleSystem::UpdateAll()
{
    BeginUpdateAll();
    EndUpdateAll();
}

// ---- The world-collision budget ----

bool ParticleSystem::CollidesWithWorldThisFrame() const
{
    const CollisionModule* collision = m_CollisionModule;
    if (collision == nullptr || !collision->enabled || collision->type != kCollisionTypeWorld || collisionCountdown != 0)
        return false;
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void ParticleSystem::DistributeCollisionBudget()
{
    ParticleSystemUpdateList* list = GetParticleSystemUpdateList();
    if (list == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = list->systems;
    ParticleFrameArray<ParticleSystem*, kStackBudgetSystems> shared(systems.size());
    size_t sharing = 0;
    for (ParticleSystem* system : systems)
    {
        const int32_t quality = system->m_CollisionModule->quality;
        if (quality != system->collisionQualityCache)
        {
            system->collisionSkipFrames = system->collisionCountdown = quality == 2 ? 4 : 0;
            system->collisionQualityCache = quality;
        }
        system->collisionBudgetThisFrame = 0;
        if (system->CollidesWithWorldThisFrame())
        {
            if (quality == 0)
                system->collisionBudgetThisFrame = int32_t(std::min<size_t>(system->GetParticleCount(), INT32_MAX));
            else
                shared.data()[sharing++] = system;
        }
        if (system->collisionCountdown != 0)
            --system->collisionCountdown;
        else
            system->collisionCountdown = system->collisionSkipFrames;
    }
    if (sharing == 0)
        return;
    int64_t budget = ParticleRaycastBudget();
    const int64_t share = std::max<int64_t>(budget / int64_t(sharing), 0);
    for (size_t i = 0; i < sharing; ++i)
    {
        ParticleSystem& system = *shared.data()[i];
        const int64_t given = std::max<int64_t>(std::min<int64_t>(share, int64_t(system.GetParticleCount())), 0);
        system.collisionBudgetThisFrame = int32_t(given);
        budget = std::max<int64_t>(budget - given, 0);
    }
    for (size_t i = 0; i < sharing; ++i)
    {
        ParticleSystem& system = *shared.data()[i];
        const int64_t more =
            std::max<int64_t>(std::min<int64_t>(int64_t(system.GetParticleCount()) - system.collisionBudgetThisFrame, budget), 0);
        system.collisionBudgetThisFrame += int32_t(more);
        budget -= more;
    }
}

// ---- The render fence ----

void ParticleSystem::SetRenderFence(uint32_t fence)
{
    if (ParticleSystemUpdateList* list = GetParticleSystemUpdateList())
        list->renderFence = fence;
}

void ParticleSystem::WaitForRenderFence()
{
    ParticleSystemUpdateList* list = GetParticleSystemUpdateList();
    if (list == nullptr || list->renderFence == 0)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitOnCPUFence(list->renderFence);
    list->renderFence = 0;
}
