// The particle tests' engine side (TavixEngine.Tests.TestParticles): a
// system's state as the engine sees it.
#include <string>

#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "tests/ScriptApi/TestInternalCalls.h"

namespace
{
// False as soon as a stop has been asked for, even while particles already emitted live on and the
// playing flag is still set; also false for a null native system.
ScriptingBool ParticleIsPlaying(ScriptingObject* wrapper)
{
    ParticleSystem* system = GetNativeSelf<ParticleSystem>(wrapper);
    return system != nullptr && system->GetState().playing && !system->GetState().stopEmitting;
}

float ParticleLoopTime(ScriptingObject* wrapper)
{
    ParticleSystem* system = GetNativeSelf<ParticleSystem>(wrapper);
    return system != nullptr ? system->GetState().loopTime : -1.0f;
}

// -1 stands for a wrapper with no native system, so it can't be mistaken for a live system with 0
// particles.
int32_t ParticleCount(ScriptingObject* wrapper)
{
    ParticleSystem* system = GetNativeSelf<ParticleSystem>(wrapper);
    return system != nullptr ? int32_t(system->GetParticleCount()) : -1;
}

// Takes no wrapper because the flag belongs to the update list that the systems share; no list
// counts as no jobs.
ScriptingBool ParticleJobsInFlight()
{
    const ParticleSystemUpdateList* list = GetParticleSystemUpdateList();
    return list != nullptr && list->jobsInFlight;
}

struct ParticleHelper
{
    const char* name;
    // The cast drops the signature, so the managed declaration has to match the function by hand.
    const void* function;
};

const ParticleHelper kParticleHelpers[] = {
    {"IsPlaying", reinterpret_cast<const void*>(&ParticleIsPlaying)},
    {"LoopTime", reinterpret_cast<const void*>(&ParticleLoopTime)},
    {"ParticleCount", reinterpret_cast<const void*>(&ParticleCount)},
    {"JobsInFlight", reinterpret_cast<const void*>(&ParticleJobsInFlight)},
};
} // namespace

void RegisterParticleTestCalls()
{
    // Each entry gets the class prefix here, giving for example
    // "TavixEngine.Tests.TestParticles::LoopTime".
    for (const ParticleHelper& helper : kParticleHelpers)
        ScriptingAddInternalCall((std::string("TavixEngine.Tests.TestParticles::") + helper.name).c_str(),
                                 helper.function);
}
