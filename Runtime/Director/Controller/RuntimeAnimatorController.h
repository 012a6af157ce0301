#pragma once
// RuntimeAnimatorController (class 93, abstract, base NamedObject): what the
// Animator and the controller playable see of any controller. It keeps two
// link lists: the users (Animators and controller playables link themselves
// here and hear "OnDidModifyAnimatorController") and the clip links (to the
// user lists of the clips of its clip list, through which a clip's
// "OnDidModifyMotion" and "OnDidDeleteMotion" arrive). Stored as its
// NamedObject part. Main thread.

#include <cstdint>
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Controller/StateMachineBehaviourVectorDescription.h"
#include "Runtime/GameObject/NamedObject.h"

class MonoBehaviour;

namespace kinovar
{
struct ControllerConstant;
// A controller's clip and parameter bindings, built when it awakens.
struct AnimationSetBindings;
}

typedef dynamic_array<PPtr<AnimationClip>> AnimationClipVector;
typedef dynamic_array<PPtr<MonoBehaviour>> StateMachineBehaviourVector;

class RuntimeAnimatorController : public NamedObject
{
    DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, kClassRuntimeAnimatorController)
public:
    RuntimeAnimatorController(int32_t memoryLabel, int32_t creationMode);
    ~RuntimeAnimatorController() override;

    // Clears the clip links, then the users.
    void CleanupBeforeDestroy() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The compiled data, null when the controller has none to play.
    virtual const kinovar::ControllerConstant* GetControllerConstant() const = 0;
    virtual const kinovar::AnimationSetBindings* GetAnimationSet() const = 0;
    // Builds the animation set again when a clip of the list changed or went
    // away since it was built (its records point at the clips). Main thread,
    // before binding to GetAnimationSet().
    virtual void RefreshAnimationSet() {}
    virtual const AnimationClipVector& GetAnimationClipList() const = 0;
    // The name behind a hash of the constant, "" when none is stored.
    virtual const std::string& LookupName(uint32_t hash) const = 0;
    virtual const StateMachineBehaviourVector& GetBehaviourList() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetBehaviourDescription() const = 0;
    // What the state machine step gets beside its records: nothing here.
    virtual void* GetEvaluationExtra() const { return nullptr; }
    // Links the clip link list with the clips of the clip list that resolve.
    virtual void RebuildClipLinks();
    // A copy of the clip list (same label).
    virtual AnimationClipVector CopyAnimationClipList() const = 0;

    UserList& GetUserList() { return m_UserList; }
    UserList& GetClipLinks() { return m_ClipLinks; }

protected:
    UserList m_UserList;
    UserList m_ClipLinks;
};
