#pragma once
// SubModule: the systems that emit from this system's particles at birth,
// collision and death, two slots per kind. The references resolve anew at
// every update; unresolved slots are skipped (a set second slot behind an
// empty first one is index 0 of its kind).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/TransferPPtr.h"

class ParticleSystem;

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3,
};

class SubModule : public ParticleSystemModule
{
public:
    enum { kSlotsPerKind = 2, kMaxSubEmitters = 6 };

    SubModule() : ParticleSystemModule(false) {}

    // The resolved systems of a kind in slot order (at most two); their count.
    int32_t GetSubEmitters(int32_t kind, ParticleSystem* out[kSlotsPerKind]) const;
    int32_t GetSubEmitterCount(int32_t kind) const;
    // Birth, collision and death in that order (at most six, out zero-filled).
    int32_t GetAllSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const;

    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<ParticleSystem> subEmitters[kMaxSubEmitters]; // birth, birth1, collision, collision1, death, death1
};
