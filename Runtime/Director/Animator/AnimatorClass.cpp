// The Animator class's start-up and clean-up beyond its message handlers:
// the field renames of older animation data, the state machine behaviour
// messages in the script method table (slots 21-27) with their look-up
// rule, the scripts-reloaded callback that drops every Animator's clip
// bindings, and the animation module's answers about Animators.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Director/Human/HumanNameLists.h"
#include "Runtime/Director/Human/Skeleton.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
struct BehaviourMessageSlot
{
    const char* name;
    // The parameter count of the form without the controller node.
    int32_t shortForm;
};

const BehaviourMessageSlot kBehaviourMessageSlots[] = {
    {"OnStateEnter", 3}, {"OnStateExit", 3}, {"OnStateUpdate", 3}, {"OnStateMove", 3},
    {"OnStateIK", 3},    {"OnStateMachineEnter", 2}, {"OnStateMachineExit", 2},
};

ScriptingClass* ParameterClassOf(ScriptingMethod* method, int32_t index)
{
    ScriptingType* type = ScriptingMethodGetParamType(method, index);
    return type != nullptr ? ScriptingTypeGetClass(type) : nullptr;
}

// Searches the class and its bases up to (not into) the engine's
// StateMachineBehaviour for the slot's method; a found method of the long or
// short form must take exactly the message's types, one of another length
// is taken as it is.
ScriptingMethodEntry CheckBehaviourMessage(int32_t slot, ScriptingClass* klass)
{
    const BehaviourMessageSlot& message = kBehaviourMessageSlots[slot - kSlotFirstAnimator];
    ScriptingClass* stop = GetCoreScriptingClasses().stateMachineBehaviour;
    ScriptingMethod* found = nullptr;
    std::vector<ScriptingMethod*> methods;
    for (ScriptingClass* current = klass; current != nullptr && current != stop && found == nullptr;
         current = ScriptingClassGetParent(current))
    {
        methods.clear();
        ScriptingClassCollectMethods(current, methods);
        for (ScriptingMethod* method : methods)
        {
            if (ScriptingMethodIsInstance(method) && std::strcmp(ScriptingMethodGetName(method), message.name) == 0)
            {
                found = method;
                break;
            }
        }
    }
    if (found == nullptr)
        return ScriptingMethodEntry();
    const AnimationScriptingClasses* animation = GetAnimationScriptingClasses();
    const ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClass* int32 = manager != nullptr ? manager->GetCommonScriptingClasses().int32 : nullptr;
    ScriptingClass* animator = animation != nullptr ? animation->animator : nullptr;
    ScriptingClass* stateInfo = animation != nullptr ? animation->animatorStateInfo : nullptr;
    ScriptingClass* node = animation != nullptr ? animation->animatorControllerPlayable : nullptr;
    const int32_t count = ScriptingMethodGetParamCount(found);
    std::vector<ScriptingClass*> expected;
    if (message.shortForm == 3)
        expected = {animator, stateInfo, int32, node};
    else
        expected = {animator, int32, node};
    if (count == message.shortForm || count == message.shortForm + 1)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (expected[size_t(i)] == nullptr || ParameterClassOf(found, i) != expected[size_t(i)])
                return ScriptingMethodEntry();
        }
    }
    ScriptingMethodEntry entry;
    entry.method = found;
    return entry;
}

template<int32_t kSlot>
ScriptingMethodEntry CheckBehaviourMessageSlot(const ScriptingMethodEntry&, ScriptingClass* klass, const Object*)
{
    return CheckBehaviourMessage(kSlot, klass);
}

const ScriptMethodChecker kBehaviourCheckers[] = {
    &CheckBehaviourMessageSlot<kSlotFirstAnimator + 0>, &CheckBehaviourMessageSlot<kSlotFirstAnimator + 1>,
    &CheckBehaviourMessageSlot<kSlotFirstAnimator + 2>, &CheckBehaviourMessageSlot<kSlotFirstAnimator + 3>,
    &CheckBehaviourMessageSlot<kSlotFirstAnimator + 4>, &CheckBehaviourMessageSlot<kSlotFirstAnimator + 5>,
    &CheckBehaviourMessageSlot<kSlotFirstAnimator + 6>,
};

// Script classes were reloaded: bindings into script fields are stale.
void DropEveryAnimatorsBindings()
{
    std::vector<Object*> animators;
    Object::FindAllDerivedObjects(kClassAnimator, animators, false);
    for (Object* object : animators)
        static_cast<Animator*>(object)->DropClipBindings();
}

// ---- The animation module's answers ----

bool AnimatorHasTransformHierarchy(Object& animator)
{
    return static_cast<Animator&>(animator).GetHasTransformHierarchy();
}

const void* AnimatorAvatarSkeleton(Object& animator)
{
    return static_cast<Animator&>(animator).GetAvatarConstant();
}

int32_t AvatarSkeletonNode(const void* avatar, uint32_t pathHash)
{
    const kinovar::AvatarConstant* constant = static_cast<const kinovar::AvatarConstant*>(avatar);
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return -1;
    return kinovar::FindSkeletonNode(*constant->m_AvatarSkeleton, pathHash);
}

// No avatar asset class is in the build: an Animator has none.
Object* AnimatorAvatar(Object&)
{
    return nullptr;
}

JobFence* AnimatorFence(Object& animator)
{
    return &static_cast<Animator&>(animator).GetEvaluationFence();
}
}

void RegisterBehaviourMessageSlots()
{
    for (int32_t i = 0; i < 7; ++i)
        RegisterScriptMethodSlot(kSlotFirstAnimator + i, kBehaviourCheckers[i], kBehaviourMessageSlots[i].name);
}

void Animator::InitializeClassServices()
{
    kinovar::RegisterControllerConstantFieldRenames();
    kinovar::RegisterAvatarConstantFieldRenames();
    // The curve-attribute names are built from the same vocabulary at
    // run-time initialisation, ahead of every class.
    kinovar::BuildHumanNameLists();
    RegisterBehaviourMessageSlots();
    GlobalCallbacks::Get().scriptsReloaded.Register(&DropEveryAnimatorsBindings);
    AnimatorSeams& seams = Seam<AnimatorSeams>();
    seams.hasTransformHierarchy = &AnimatorHasTransformHierarchy;
    seams.getAvatarSkeleton = &AnimatorAvatarSkeleton;
    seams.findSkeletonNode = &AvatarSkeletonNode;
    seams.getAvatar = &AnimatorAvatar;
    seams.getAnimatorFence = &AnimatorFence;
}

void Animator::CleanupClass()
{
    kinovar::ReleaseHumanNameLists();
    GlobalCallbacks::Get().scriptsReloaded.Unregister(&DropEveryAnimatorsBindings);
    AnimatorSeams& seams = Seam<AnimatorSeams>();
    seams.hasTransformHierarchy = nullptr;
    seams.getAvatarSkeleton = nullptr;
    seams.findSkeletonNode = nullptr;
    seams.getAvatar = nullptr;
    seams.getAnimatorFence = nullptr;
}

void Animator::DropClipBindings()
{
    m_Clips.clear();
    ReleaseControllerBindings();
}
