#pragma once
// The animation module: registered in the module list (kModuleAnimation),
// created at engine initialisation and destroyed at shutdown. Creation
// publishes KinovarAnimation as the IAnimation interface, which forwards the
// classes' custom bindings to the binding cache (GenericAnimationBinding.h)
// and answers skinned meshes' skeleton and fence questions from the
// Animator (AnimatorSeams.h), and hands the Animator's skinning job to
// skinned meshes (SkinnedMeshRendererFunctions::animatorSkinningJob). The
// module has no player-loop step.
//
// Threads: main thread, start-up and shutdown (the interface's calls too).

#include <cstdint>

#include "Runtime/Modules/ModuleInterfaces.h"

struct ModuleCallbackBlock;

class KinovarAnimation : public IAnimation
{
public:
    bool GetSkeletonBoneIndices(Object& animator, const uint32_t* boneHashes, int32_t count,
                                int16_t* outIndices) override;
    void RegisterAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding) override;
    JobFence& GetAnimatorFence(Object& animator) override;
};

// The module's entry in the module list: an empty per-module callback, then
// creation, then clean-up.
void RegisterAnimationModule(ModuleCallbackBlock& block);
void CreateAnimationModule();
void DestroyAnimationModule();
