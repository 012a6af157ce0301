#pragma once
// The processing system as procedural materials reach it: generation and
// link requests, the animated list and waiting for all work. The system
// itself lives above; GetSubstanceSystem() answers null until one is
// installed (the player installs none), and every caller tests for it.
//
// Main thread.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"

class ProceduralMaterial;
class SubstanceLinkedData;

class SubstanceSystem
{
public:
    virtual ~SubstanceSystem() = default;

    // A generation (finish false) or the release of the material's
    // generation resources (finish true).
    virtual void QueueSubstance(ProceduralMaterial& material, bool finish) = 0;
    virtual void AddToLinkList(ProceduralMaterial& material) = 0;
    // Once per instance ID.
    virtual void AddAnimatedMaterial(ProceduralMaterial& material) = 0;
    virtual void RemoveAnimatedMaterial(InstanceID material) = 0;
    // Forgets the material under the generator handle of its linked data.
    virtual void UnregisterMaterial(void* engineHandle, InstanceID material) = 0;
    // A linked graph's last reference went: forget it, and release its handle.
    virtual void UnregisterLinkedData(SubstanceLinkedData& linkedData) = 0;
    virtual void ReleaseEngineHandle(void* engineHandle) = 0;
    // Runs until nothing is processing.
    virtual void WaitForAll() = 0;
    // Load operations started so far.
    virtual int32_t GetLoadOperationCount() const = 0;
};

SubstanceSystem* GetSubstanceSystem();
// Installs the system (null removes it); the caller keeps ownership.
void SetSubstanceSystem(SubstanceSystem* system);
