#pragma once
// ParticlesModule: the particle module's interface object, published as the
// engine's IParticleSystem from the module's creation callback (label
// "Particles", 16-byte aligned) and freed, with null published, at clean-up.
// The registration function is installed beside the particle classes, so
// the module is present whenever they are. Main thread.

#include "Runtime/Modules/ModuleInterfaces.h"

struct ModuleCallbackBlock;

class ParticlesModule : public IParticleSystem
{
public:
    // ParticleSystem::SyncJobs: the frame's jobs finished and post-updated.
    void SyncJobs() override;
};

// Appends the module's creation, empty per-module and clean-up callbacks.
void RegisterParticlesModule(ModuleCallbackBlock& block);
void CreateParticlesModule();
void DestroyParticlesModule();
