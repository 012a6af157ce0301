// The native side of TavixEngine.ParticleSystem's three bound members: each
// finishes the frame's particle jobs first, then plays, stops or simulates
// the one system. They answer false, which the managed walk over child
// systems reads as "go on". Conventions (receiver rule, raising):
// Runtime/Mono/InternalCallConventions.h. Main thread.
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

ScriptingBool ParticleSystem_Internal_Play(ScriptingObject* self)
{
    ParticleSystem* system = GetNativeSelf<ParticleSystem>(self);
    if (system == nullptr)
        return false;
    ParticleSystem::SyncJobs();
    system->Play(true);
    return false;
}

ScriptingBool ParticleSystem_Internal_Stop(ScriptingObject* self)
{
    ParticleSystem* system = GetNativeSelf<ParticleSystem>(self);
    if (system == nullptr)
        return false;
    ParticleSystem::SyncJobs();
    system->Stop();
    return false;
}

ScriptingBool ParticleSystem_Internal_Simulate(ScriptingObject* self, float t, ScriptingBool restart)
{
    ParticleSystem* system = GetNativeSelf<ParticleSystem>(self);
    if (system == nullptr)
        return false;
    ParticleSystem::SyncJobs();
    system->Simulate(t, restart != 0);
    return false;
}
