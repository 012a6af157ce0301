#include "Runtime/ParticleSystem/Modules/SubModule.h"

#include "Runtime/ParticleSystem/ParticleSystem.h"

int32_t SubModule::GetSubEmitters(int32_t kind, ParticleSystem* out[kSlotsPerKind]) const
{
    if (kind < 0 || kind >= kSubEmitterKindCount)
        return 0;
    int32_t count = 0;
    for (int32_t slot = 0; slot < kSlotsPerKind; ++slot)
        if (ParticleSystem* system = subEmitters[kind * kSlotsPerKind + slot])
            out[count++] = system;
    return count;
}

int32_t SubModule::GetSubEmitterCount(int32_t kind) const
{
    ParticleSystem* systems[kSlotsPerKind];
    return GetSubEmitters(kind, systems);
}

int32_t SubModule::GetAllSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const
{
    for (int32_t i = 0; i < kMaxSubEmitters; ++i)
        out[i] = nullptr;
    int32_t count = 0;
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
        count += GetSubEmitters(kind, out + count);
    return count;
}
