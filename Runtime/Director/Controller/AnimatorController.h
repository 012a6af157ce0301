#pragma once
// AnimatorController (class 91, base RuntimeAnimatorController): a stored
// controller. It holds the compiled controller constant
// (Constant/ControllerConstant.h) in its own chained allocator (block size
// 4096, label "Animation"), the clip list its blend-tree leaves index, the
// table of names behind the constant's hashes ("m_TOS"), and the state
// machine behaviours of its states with the ranges that assign them.
//
// Stored as "AnimatorController", version 5: "m_Name", "m_ControllerSize",
// "m_Controller", "m_TOS" (map of hash to string; a key stored twice keeps
// its first string), "m_AnimationClips", "m_StateMachineBehaviourVector
// Description", "m_StateMachineBehaviours", then padding to 4.
//
// Every read checks the constant (Constant/ConstantValidation.h) and the
// behaviour ranges before anything plays them; damaged data is refused
// with "AnimatorController '<name>' has invalid data (<what>) and will not
// play." and the blob released: GetControllerConstant then answers null,
// which every user handles.
//
// Life: read (constant, lists) -> awakened once (clip links, the animation
// set, in the blob's blocks) -> cleaned up (everything dropped, then the users told
// "OnDidModifyAnimatorController", so one asking for the constant then gets
// null) -> destroyed. A change of a clip reaches every user through the
// clip links, and marks the animation set to be built again before the
// next binding to it: its records point at the clips. Reads run on the
// loading thread; afterwards the controller is
// shared read-only on the main thread.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"

class AnimatorController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController, kClassAnimatorController)
public:
    typedef std::map<uint32_t, std::string> NameTable;

    AnimatorController(int32_t memoryLabel, int32_t creationMode);
    ~AnimatorController() override;

    // Registers the clip message handlers (class initialisation).
    static void InitializeClass();

    // The first awakening with a constant links the clips and builds the
    // animation set (Bindings/AnimationSetBindings.h, in the blob's
    // allocator); later ones do nothing.
    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override {}
    void CleanupBeforeDestroy() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    const kinovar::ControllerConstant* GetControllerConstant() const override { return m_Controller; }
    const kinovar::AnimationSetBindings* GetAnimationSet() const override { return m_AnimationSet; }
    void RefreshAnimationSet() override;
    // A clip of the list changed or is going away.
    void MarkAnimationSetStale() { m_AnimationSetStale = true; }
    const AnimationClipVector& GetAnimationClipList() const override { return m_AnimationClips; }
    const std::string& LookupName(uint32_t hash) const override;
    const StateMachineBehaviourVector& GetBehaviourList() const override { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription& GetBehaviourDescription() const override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    AnimationClipVector CopyAnimationClipList() const override;

    // ---- For writers and tests ----
    kinovar::memory::ChainedAllocator& GetControllerAllocator() { return m_Allocator; }
    // Takes a constant laid out in GetControllerAllocator().
    void SetControllerConstant(kinovar::ControllerConstant* constant) { m_Controller = constant; }
    kinovar::ControllerConstant* GetControllerConstantForEditing() { return m_Controller; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    void SetControllerSize(uint32_t size) { m_ControllerSize = size; }
    AnimationClipVector& GetAnimationClips() { return m_AnimationClips; }
    NameTable& GetNameTable() { return m_TOS; }
    StateMachineBehaviourVector& GetStateMachineBehaviours() { return m_StateMachineBehaviours; }
    StateMachineBehaviourVectorDescription& GetBehaviourDescriptionForEditing()
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    // Drops the constant and the animation set and frees every block.
    void ReleaseControllerData();

private:
    // After a read: the constant and the ranges checked, refused whole.
    void ValidateAfterRead(const char* readFailure);
    void SendToUsers();
    // Frees a set RefreshAnimationSet built; one in the blob goes with it.
    void DestroyRebuiltAnimationSet();

    AnimationClipVector m_AnimationClips;
    kinovar::memory::ChainedAllocator m_Allocator;
    kinovar::ControllerConstant* m_Controller;
    uint32_t m_ControllerSize;
    // For a set built again after a clip change (m_AnimationSetRebuilt).
    kinovar::memory::KinovarAllocator m_SetAllocator;
    kinovar::AnimationSetBindings* m_AnimationSet;
    bool m_AnimationSetStale;
    bool m_AnimationSetRebuilt;
    NameTable m_TOS;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    StateMachineBehaviourVector m_StateMachineBehaviours;
};
